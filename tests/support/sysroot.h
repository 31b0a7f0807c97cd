// A private sysroot for one test: a fresh temporary folder that
// VANTREL_SYSROOT points at while the object lives, removed afterwards.
#pragma once
#include <string>

namespace Vantrel::Testing {

class TempSysroot {
 public:
  TempSysroot();
  ~TempSysroot();
  TempSysroot(const TempSysroot&) = delete;
  TempSysroot& operator=(const TempSysroot&) = delete;

  const std::string& path() const { return path_; }
  // `relative` joined to the sysroot ("etc/hosts" -> <root>/etc/hosts).
  std::string operator/(const std::string& relative) const;
  // Writes a file below the sysroot, creating its folders.
  void WriteFile(const std::string& relative, const std::string& content) const;
  std::string ReadFile(const std::string& relative) const;

 private:
  std::string path_;
  std::string previous_;
  bool hadPrevious_ = false;
};

}  // namespace Vantrel::Testing
