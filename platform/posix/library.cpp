// POSIX backend of platform/library.h: may use dlopen, dlsym and dlclose.
#include "platform/library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/posix/folder_list.h"
#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

#if defined(__x86_64__)
// The target's multiarch subfolder; when empty, only the base folders are searched.
constexpr const char* kMultiarch = "x86_64-linux-gnu";
#elif defined(__aarch64__)
constexpr const char* kMultiarch = "aarch64-linux-gnu";
#elif defined(__i386__)
constexpr const char* kMultiarch = "i386-linux-gnu";
#else
constexpr const char* kMultiarch = "";
#endif

// The folders the dynamic loader searches, in its order, absolute ones only.
std::vector<std::string> LibraryFolders() {
  std::vector<std::string> folders;
  // LD_LIBRARY_PATH comes first, with its relative entries dropped.
  if (const char* extra = std::getenv("LD_LIBRARY_PATH")) folders = AbsoluteFoldersOf(extra);
  std::string multiarch = kMultiarch;
  // Each base is preceded by its multiarch subfolder, e.g. /usr/local/lib/x86_64-linux-gnu then
  // /usr/local/lib, then /lib/x86_64-linux-gnu, and so on.
  for (const char* base : {"/usr/local/lib", "/lib", "/usr/lib"}) {
    if (!multiarch.empty()) folders.push_back(std::string(base) + "/" + multiarch);
    folders.push_back(base);
  }
  return folders;
}

// RTLD_NOW makes a missing symbol fail the load rather than the first call; RTLD_LOCAL keeps the
// symbols out of the global namespace.
void* Open(const std::string& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

}  // namespace

std::unique_ptr<Library> Library::Load(std::wstring_view path) {
  std::string file = Text::ToUtf8(path);
  for (char& c : file)
    if (c == '\\') c = '/';
  if (file.empty()) return nullptr;
  void* handle = nullptr;
  // Absolute paths and bare names go straight to dlopen, which does its own search for bare names;
  // a relative path with a slash is tried under each folder, and the first one that loads wins.
  if (file.front() == '/' || file.find('/') == std::string::npos) {
    handle = Open(file);
  } else {
    for (const std::string& folder : LibraryFolders()) {
      handle = Open(folder + "/" + file);
      if (handle) break;
    }
  }
  if (!handle) return nullptr;
  return std::unique_ptr<Library>(new Library(handle));
}

Library::~Library() { dlclose(handle_); }

void* Library::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace Vantrel::Platform
