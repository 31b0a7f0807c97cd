// Linux backend of platform/osversion.h: may use uname and os-release only.
#include "platform/osversion.h"

#include <sys/utsname.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/paths.h"
#include "platform/sysinfo.h"
#include "platform/text.h"

namespace Vantrel::Platform {
namespace {

// KEY=value lines of os-release; values may be quoted.
std::map<std::string, std::string> ReadOsRelease() {
  // Only the first file that opens is read, because of the break below; a repeated key overwrites
  // the earlier one.
  std::map<std::string, std::string> fields;
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(Paths::SystemPath(file));
    if (!in) continue;
    for (std::string line; std::getline(in, line);) {
      size_t equals = line.find('=');
      if (equals == std::string::npos || line.starts_with('#')) continue;
      std::string value = line.substr(equals + 1);
      // A matching pair of quotes is stripped: NAME="Example Linux" gives Example Linux, while an
      // unmatched quote is kept.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
          value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      fields[line.substr(0, equals)] = value;
    }
    break;
  }
  return fields;
}

}  // namespace

bool QueryOsVersion(OsVersion* version) {
  utsname names{};
  if (uname(&names) != 0) return false;
  auto release = ReadOsRelease();
  // Falls back from PRETTY_NAME to NAME to the kernel's sysname; operator[] only adds empty
  // entries to the local map.
  std::string name = release["PRETTY_NAME"];
  if (name.empty()) name = release["NAME"];
  if (name.empty()) name = names.sysname;
  version->windows.reset();
  version->systemName = Text::FromUtf8(name);
  version->kernelRelease = Text::FromUtf8(names.release);
  version->architecture = NativeProcessorArchitecture();
  return true;
}

}  // namespace Vantrel::Platform
