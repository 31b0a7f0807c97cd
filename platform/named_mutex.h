// A named mutex shared by every process of the desktop user: held by one
// process at a time, released when its holder lets go or ends in any way
// (a killed holder leaves nothing behind that blocks the next one).
//
// Threads: any; one NamedMutex object is used from one thread at a time.
#pragma once
#include <memory>
#include <string_view>

namespace Vantrel::Platform {

class NamedMutex {
 public:
  enum class Status { Created, AlreadyExists, Failed };

  // Creates the mutex owned by the caller. Null with AlreadyExists when
  // another process (or another object of this one) holds it, null with
  // Failed when it cannot be made.
  static std::unique_ptr<NamedMutex> Create(std::wstring_view name, Status* status);
  ~NamedMutex();  // releases it
  NamedMutex(const NamedMutex&) = delete;
  NamedMutex& operator=(const NamedMutex&) = delete;

 private:
  explicit NamedMutex(int handle) : handle_(handle) {}
  int handle_;
};

}  // namespace Vantrel::Platform
