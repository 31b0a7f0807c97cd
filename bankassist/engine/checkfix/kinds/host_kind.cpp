#include "bankassist/engine/checkfix/kinds/host_kind.h"

#include <re2/re2.h>

#include "bankassist/engine/checkfix/kinds/entry_reading.h"
#include "bankassist/engine/config/file_helpers.h"
#include "platform/files.h"
#include "platform/filestream.h"
#include "platform/paths.h"

namespace Vantrel::Assistant {

using namespace CheckFixCode;

namespace {

// The pattern's own parts, written so that they mean what they mean in an
// ECMAScript pattern: \s is [\t\n\v\f\r ] and "." matches anything but the
// line terminators.
constexpr char kLineStartAndAddress[] = "\\n[\\t\\n\\v\\f\\r \\d.]+";
constexpr char kLineEndOrComment[] = "[\\t\\n\\v\\f\\r ]*(\\n|#[^\\n\\r]+[\\t\\n\\v\\f\\r ]\\n)";
// The engine's state for one pattern stays small; this bounds it for any input.
constexpr int64_t kPatternMemory = 2 << 20;

std::string HostPatternText(std::string_view host) {
  std::string pattern = kLineStartAndAddress;
  for (char c : host) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern + kLineEndOrComment;
}

}  // namespace

std::unique_ptr<re2::RE2> CompileHostPattern(std::string_view host) {
  RE2::Options options;
  options.set_case_sensitive(false);
  options.set_encoding(RE2::Options::EncodingLatin1);   // the file's bytes, whatever their code page
  options.set_log_errors(false);
  options.set_max_mem(kPatternMemory);
  auto pattern = std::make_unique<re2::RE2>(HostPatternText(host), options);
  if (!pattern->ok()) return nullptr;
  return pattern;
}

std::string HostsFilePath() { return Paths::SystemPath("/etc/hosts"); }

CheckFixHost::CheckFixHost() = default;
CheckFixHost::~CheckFixHost() = default;

int32_t CheckFixHost::BeginCheck() {
  loaded_ = false;
  text_.clear();
  std::string bytes;
  FsRedirectionOff redirection(true);
  if (Vantrel::Failed(ReadWholeFile(HostsFilePath(), &bytes, Files::FILE_ATTRIBUTE_NORMAL))) return CheckFixCode::Failed;
  crlf_ = bytes.find("\r\n") != std::string::npos;
  text_.reserve(bytes.size() + 2);
  text_.push_back('\n');
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text_.push_back(bytes[i]);
  }
  text_.push_back('\n');
  loaded_ = true;
  return Satisfied;
}

int32_t CheckFixHost::Check(const ConfigEntry& entry) {
  std::unique_ptr<re2::RE2> pattern = CompileHostPattern(entry.text);
  if (!loaded_ || !pattern) return CheckFixCode::Failed;
  return RE2::PartialMatch(text_, *pattern) ? CheckFixCode::Failed : Satisfied;
}

int32_t CheckFixHost::Fix(const ConfigEntry& entry) {
  std::unique_ptr<re2::RE2> pattern = CompileHostPattern(entry.text);
  if (!loaded_ || !pattern) return CheckFixCode::Failed;
  RE2::GlobalReplace(&text_, *pattern, "\n");
  return Satisfied;
}

int32_t CheckFixHost::EndFix() {
  // Without a text that was read there is nothing to write: an empty hosts
  // file would lose every line the user had.
  if (!loaded_) return CheckFixCode::Failed;
  std::string text = text_;
  if (text.size() > 1) {
    if (text.front() == '\n') text.erase(0, 1);
    if (!text.empty() && text.back() == '\n') text.pop_back();
  }
  if (crlf_) {
    std::string withCr;
    withCr.reserve(text.size() + text.size() / 16);
    for (char c : text) {
      if (c == '\n') withCr.push_back('\r');
      withCr.push_back(c);
    }
    text.swap(withCr);
  }
  FsRedirectionOff redirection(true);
  return Files::ReplaceFileContents(HostsFilePath(), text) == ERROR_SUCCESS ? Satisfied : CheckFixCode::Failed;
}

}  // namespace Vantrel::Assistant
