// The "host" kind: no line of the hosts file may send one of the bank's host
// names elsewhere. The file is read once per check of a group, lines that
// match are removed by the repair, and the file is written once at its end.
//
// Threads: the job thread; the hosts text is kept from BeginCheck to EndFix.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "bankassist/engine/checkfix/icheckfix.h"

namespace re2 {
class RE2;
}

namespace Vantrel::Assistant {

// The pattern of a hosts line that maps `host`: a line start, an address of
// white space, digits and dots, the host name (its dots literal, its other
// characters pattern syntax), then white space up to the line end or to a
// comment that ends in white space. Matched without regard to case, with the
// meaning of an ECMAScript pattern, by an engine that needs no backtracking.
// Null when the host text does not make a valid pattern.
std::unique_ptr<re2::RE2> CompileHostPattern(std::string_view host);

class CheckFixHost : public ICheckFix {
 public:
  CheckFixHost();
  ~CheckFixHost() override;

  int32_t BeginCheck() override;
  int32_t Check(const ConfigEntry& entry) override;
  int32_t Fix(const ConfigEntry& entry) override;
  int32_t EndFix() override;

 private:
  std::string text_;          // with a line feed added at each end, bare line feeds
  bool crlf_ = false;         // the file used carriage return and line feed
  bool loaded_ = false;       // text_ holds a file that was read
};

// Where the hosts file is.
std::string HostsFilePath();

}  // namespace Vantrel::Assistant
