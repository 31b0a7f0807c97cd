// Streams of chunks to and from files, with the Windows error numbers the
// callers' rules are written in: downloads written as they arrive, digests
// computed while a file is read, whole files read with a size check first.
//
// Threads: any; one FileStream object is used by one thread at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/winerror.h"

namespace Vantrel::Files {

// File attributes as Windows numbers them. Hidden and system have no
// counterpart on POSIX file systems, where a leading dot in the name hides a
// file; callers name such files accordingly and the backend ignores the bits.
inline constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

enum class OpenMode {
  ReadExisting,  // read; the file must exist
  CreateAlways,  // write; created, or emptied when it exists
};

// An open file, closed when the object goes. Paths are UTF-8.
class FileStream {
 public:
  FileStream() = default;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  ~FileStream();

  // Opening a folder answers ERROR_ACCESS_DENIED, as Windows does.
  LSTATUS Open(const std::string& path, OpenMode mode, uint32_t attributes);
  bool IsOpen() const { return handle_ >= 0; }

  LSTATUS Size(uint64_t* size) const;
  // Reads up to `capacity` bytes; `*got` is 0 at the end of the file.
  LSTATUS Read(void* buffer, size_t capacity, size_t* got);
  // Writes every byte or fails.
  LSTATUS Write(const void* data, size_t size);
  // Closes the file; a write error the system reports only now is returned.
  LSTATUS Close();

 private:
  intptr_t handle_ = -1;
};

}  // namespace Vantrel::Files
