/*
 * Creates a uniquely named temporary folder and points VANTREL_SYSROOT at it for the object's
 * lifetime. The destructor restores the previous value and deletes the folder. Paths passed to the
 * helpers are relative to that folder.
 */
#include "tests/support/sysroot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Vantrel::Testing {

TempSysroot::TempSysroot() {
  std::string pattern = (fs::temp_directory_path() / "vantrel-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place, which is why it gets the string's writable
  // buffer.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  // The old value is kept so the destructor can restore a variable that was set outside the test,
  // rather than unsetting it.
  if (const char* old = std::getenv("VANTREL_SYSROOT")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("VANTREL_SYSROOT", path_.c_str(), 1);
}

TempSysroot::~TempSysroot() {
  if (hadPrevious_)
    setenv("VANTREL_SYSROOT", previous_.c_str(), 1);
  else
    unsetenv("VANTREL_SYSROOT");
  // Removal errors go to an error_code, so the destructor does not throw.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string TempSysroot::operator/(const std::string& relative) const {
  return (fs::path(path_) / relative).string();
}

void TempSysroot::WriteFile(const std::string& relative, const std::string& content) const {
  fs::path file = fs::path(path_) / relative;
  fs::create_directories(file.parent_path());
  // An existing file is overwritten.
  std::ofstream out(file, std::ios::binary);
  out << content;
}

std::string TempSysroot::ReadFile(const std::string& relative) const {
  std::ifstream in(fs::path(path_) / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace Vantrel::Testing
