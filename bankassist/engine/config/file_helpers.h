// Whole-file reading and writing and MD5/SHA-1 digests in lowercase
// hexadecimal, shared by the configuration retrieval and the check-fix kinds.
// Paths are UTF-8.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "platform/filestream.h"
#include "platform/winerror.h"

namespace Vantrel::Assistant {

inline constexpr int kDigestMd5 = 0;
inline constexpr int kDigestSha1 = 1;

// Files larger than this cannot be read whole.
inline constexpr uint64_t kMaxWholeFileBytes = std::numeric_limits<uint32_t>::max();

// Reads a whole file into `bytes`. Failures give the result made from the
// system's error; a file that ends before its size gives 0x80070026; a file
// larger than `maxBytes` gives the result of ERROR_FILE_TOO_LARGE without
// reading it.
HRESULT ReadWholeFile(const std::string& path, std::string* bytes, uint32_t attributes,
                      uint64_t maxBytes = kMaxWholeFileBytes);

// Replaces the file's content with `bytes` in one step: a new file written
// beside it and renamed over it, so the old content survives a failure.
HRESULT WriteWholeFile(uint32_t attributes, std::string_view bytes, const std::string& path);

// MD5 (kind 0, 32 digits) or SHA-1 (kind 1, 40 digits) of `bytes`; any other
// kind gives the empty string.
std::string DigestHex(std::string_view bytes, int kind);

// DigestHex of a file's content, digested while it is read; empty when the
// file cannot be read or the kind is unknown.
std::string FileDigestHex(const std::string& path, int kind);

}  // namespace Vantrel::Assistant
