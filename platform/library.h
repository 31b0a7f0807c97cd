// Loading shared libraries (modules) by path or by name.
//
// Threads: any.
#pragma once
#include <memory>
#include <string_view>

namespace Vantrel::Platform {

class Library {
 public:
  // Loads a library and keeps it loaded while the object lives. Paths may be
  // written with either separator. An absolute path loads that file only; a
  // bare file name goes through the system's normal library search; a
  // relative path with a folder is looked for in the system's library
  // folders, never in the current folder. Null when not found or not
  // loadable.
  static std::unique_ptr<Library> Load(std::wstring_view path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The address of an exported symbol, null when there is none.
  void* Symbol(const char* name) const;

 private:
  explicit Library(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace Vantrel::Platform
