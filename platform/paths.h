// Where the system's files live. When VANTREL_SYSROOT is set every system
// location moves under it, so that tests never touch the real machine; the
// user's home then is <sysroot>/home/user and the XDG variables are ignored.
//
// Threads: any.
#pragma once
#include <string>
#include <string_view>

namespace Vantrel::Paths {

// VANTREL_SYSROOT without a trailing slash, or empty.
std::string SysRoot();
// An absolute system path ("/etc/hosts", "/sys/bus/usb/devices", "/dev")
// moved under the sysroot when one is set.
std::string SystemPath(std::string_view absolutePath);

// The desktop user's home: <sysroot>/home/user under a sysroot; else the
// home of the invoking user when running as root through sudo or pkexec,
// else $HOME.
std::string UserHome();
std::string UserCacheDir();     // ~/.cache (XDG_CACHE_HOME)
std::string UserConfigDir();    // ~/.config (XDG_CONFIG_HOME)
std::string UserDataDir();      // ~/.local/share (XDG_DATA_HOME)
std::string UserRuntimeDir();   // XDG_RUNTIME_DIR, <sysroot>/run/user, or a private folder in /tmp

// The registry hives' database files.
std::string MachineHivePath();  // <sysroot>/var/lib/vantrel/registry/HKLM.db
std::string UserHivePath();     // <user data>/vantrel/registry/HKCU.db

// The running program's own file, and a path's folder and last component.
std::string ExecutablePath();
std::string DirName(std::string_view path);
std::string BaseName(std::string_view path);

// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirs(const std::string& path, unsigned mode = 0755);

}  // namespace Vantrel::Paths
