// Locations that follow from the sysroot rule alone; the backend answers
// where the desktop user's folders and the program's own file are.
#include "platform/paths.h"

#include <cstdlib>

namespace Vantrel::Paths {

std::string SysRoot() {
  const char* root = std::getenv("VANTREL_SYSROOT");
  if (!root || !*root) return {};
  std::string result = root;
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  // A sysroot of "/" is the real machine.
  if (result == "/") return {};
  return result;
}

std::string SystemPath(std::string_view absolutePath) {
  std::string root = SysRoot();
  if (root.empty()) return std::string(absolutePath);
  if (!absolutePath.empty() && absolutePath.front() != '/') root += '/';
  return root + std::string(absolutePath);
}

std::string MachineHivePath() { return SystemPath("/var/lib/vantrel/registry/HKLM.db"); }

std::string UserHivePath() { return UserDataDir() + "/vantrel/registry/HKCU.db"; }

}  // namespace Vantrel::Paths
