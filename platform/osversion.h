// The version of the running operating system, as the system itself reports
// it. A Windows system fills the Windows fields; any other system names
// itself and its kernel, and fills no Windows field.
//
// Threads: any.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Vantrel::Platform {

struct WindowsVersion {
  uint32_t platformId = 0;    // 2: NT
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  std::wstring servicePack;   // szCSDVersion, "Service Pack 1"
  uint16_t suiteMask = 0;
  uint8_t productType = 0;    // 1: workstation
  bool serverR2 = false;      // the SM_SERVERR2 system metric
  std::optional<uint32_t> productInfo;  // GetProductInfo's type, when the system has it
};

struct OsVersion {
  std::optional<WindowsVersion> windows;  // set on Windows only
  std::wstring systemName;     // elsewhere: the system's own pretty name
  std::wstring kernelRelease;  // elsewhere: the running kernel's release
  uint16_t architecture = 0xFFFF;  // Windows processor architecture numbers (platform/sysinfo.h)
};

// False when the system's version cannot be read at all.
bool QueryOsVersion(OsVersion* version);

}  // namespace Vantrel::Platform
