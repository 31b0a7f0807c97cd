// Reads the fixed version information (VS_FIXEDFILEINFO) of a Windows
// executable or library from its version resource, on any operating system.
// Only the bytes of the file are read; nothing is loaded or run.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace Vantrel::System {

struct FixedFileVersion {
  uint32_t fileVersionMS = 0;     // major << 16 | minor
  uint32_t fileVersionLS = 0;     // build << 16 | revision
  uint32_t productVersionMS = 0;
  uint32_t productVersionLS = 0;
};

// Copies `size` bytes at `offset` into `out`; false when they are not all there.
using ReadAtFunction = std::function<bool(uint64_t offset, size_t size, uint8_t* out)>;

// The fixed version of the image that `readAt` reads, or nothing when it has
// no well-formed PE header, no version resource or no fixed information.
std::optional<FixedFileVersion> ReadFixedVersion(const ReadAtFunction& readAt);
std::optional<FixedFileVersion> ReadFixedVersion(std::span<const uint8_t> image);
// `path` is a native (UTF-8) path.
std::optional<FixedFileVersion> ReadFileFixedVersion(const std::string& path);

}  // namespace Vantrel::System
