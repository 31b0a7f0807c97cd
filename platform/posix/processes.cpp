// POSIX backend of platform/processes.h: /proc for the processes, the
// interfaces of /sys/class/net (moved under the sysroot) for the network.
#include "platform/processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/paths.h"
#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The process id a /proc entry names, 0 for the other entries.
int64_t ProcessIdOf(const char* name) {
  char* end = nullptr;
  long long id = std::strtoll(name, &end, 10);
  return (end != name && *end == '\0' && id > 0) ? id : 0;
}

std::wstring ProgramOf(int64_t id) {
  const std::string link = "/proc/" + std::to_string(id) + "/exe";
  std::string target(4096, '\0');
  ssize_t length = readlink(link.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return L"<unknown>";
  target.resize(static_cast<size_t>(length));
  return Text::FromUtf8(target);
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

std::map<int64_t, std::wstring> RunningProcessImages() {
  std::map<int64_t, std::wstring> images;
  DirHandle proc(opendir("/proc"));
  if (!proc) return images;
  while (const dirent* entry = readdir(proc.get())) {
    if (int64_t id = ProcessIdOf(entry->d_name)) images[id] = ProgramOf(id);
  }
  return images;
}

bool IsNetworkConnected() {
  const std::string folder = Paths::SystemPath("/sys/class/net");
  DirHandle net(opendir(folder.c_str()));
  if (!net) return false;
  while (const dirent* entry = readdir(net.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "lo") continue;
    // "unknown" is what drivers without carrier detection report while up.
    const std::string state = ReadFirstLine(folder + "/" + name + "/operstate");
    if (state == "up" || state == "unknown") return true;
  }
  return false;
}

}  // namespace Vantrel::Platform
