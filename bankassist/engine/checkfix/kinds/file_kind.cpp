/*
 * Implements the file kind. Check expands the entry's path and tests the file against the optional
 * version rule and the entry's digests. Fix downloads the remote copy beside the target and moves
 * it into place. VersionRule turns a "version" attribute into a relation and two 32-bit halves
 * laid out like the file's fixed version fields. ReplaceFileWithDownload falls back from one
 * rename to moving the old file aside, or to a move at the next start.
 */
#include "bankassist/engine/checkfix/kinds/file_kind.h"

#include "bankassist/engine/checkfix/kinds/entry_reading.h"
#include "bankassist/engine/checkfix/kinds/verified_download.h"
#include "bankassist/engine/config/file_helpers.h"
#include "bankassist/system/pe_version.h"
#include "platform/files.h"
#include "platform/text.h"

namespace Vantrel::Assistant {
using namespace CheckFixCode;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int Compare(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

VersionRule VersionRule::Parse(std::string_view text) {
  VersionRule rule;
  size_t i = 0;
  // Only the first one or two characters set the relation; any other first character leaves Equal.
  if (!text.empty() && (text[0] == '>' || text[0] == '<')) {
    bool orEqual = text.size() > 1 && text[1] == '=';
    if (text[0] == '>') rule.relation = orEqual ? Relation::NewerOrEqual : Relation::Newer;
    if (text[0] == '<') rule.relation = orEqual ? Relation::OlderOrEqual : Relation::Older;
  }
  while (i < text.size() && !IsDigit(text[i])) ++i;
  // Example: ">=1.2" skips ">=" and reads parts 1, 2, 0, 0, so ms is 0x00010002 and ls 0. A part
  // above 65535 keeps its low 16 bits: 70000 becomes 4464.
  uint16_t parts[4] = {0, 0, 0, 0};
  // Reading stops after four parts or where no dot follows a number, so "1.2.3.4.5" reads as
  // 1.2.3.4.
  for (int part = 0; part < 4 && i < text.size(); ++part) {
    uint32_t number = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) number = number * 10 + uint32_t(text[i] - '0');
    parts[part] = uint16_t(number);
    if (i >= text.size() || text[i] != '.') break;
    ++i;
  }
  rule.ms = uint32_t(parts[0]) << 16 | parts[1];
  rule.ls = uint32_t(parts[2]) << 16 | parts[3];
  return rule;
}

bool VersionRule::SatisfiedBy(uint32_t fileMs, uint32_t fileLs) const {
  int order = Compare(fileMs, ms);
  if (order == 0) order = Compare(fileLs, ls);
  switch (relation) {
    case Relation::Equal: return order == 0;
    case Relation::Newer: return order > 0;
    case Relation::NewerOrEqual: return order >= 0;
    case Relation::Older: return order < 0;
    case Relation::OlderOrEqual: return order <= 0;
  }
  return false;
}

HRESULT ReplaceFileWithDownload(const std::string& target, const std::string& download) {
  if (Files::GetPathKind(download) != Files::PathKind::File) return E_FAIL;
  // A folder in the file's place is not ours to move aside.
  if (Files::GetPathKind(target) == Files::PathKind::Directory) return E_FAIL;
  // One rename replaces the target whole; a crash never leaves it missing.
  if (Files::RenameFile(download, target) == ERROR_SUCCESS) return S_OK;
  // When the target exists and cannot be deleted, it is renamed to ".old", after any earlier
  // ".old" is removed, so that its name is free.
  if (Files::GetPathKind(target) != Files::PathKind::Missing && Files::DeleteFile(target) != ERROR_SUCCESS) {
    std::string old = target + ".old";
    Files::DeleteFile(old);
    if (Files::RenameFile(target, old) != ERROR_SUCCESS) {
      // With neither delete nor rename possible, the download is scheduled to replace the target
      // at the next start, and S_FALSE reports the deferral.
      LSTATUS scheduled = Files::ScheduleMoveAtNextStart(download, target);
      return scheduled == ERROR_SUCCESS ? S_FALSE : HresultFromWin32(scheduled);
    }
    // An empty destination schedules the ".old" file for deletion at the next start.
    Files::ScheduleMoveAtNextStart(old, "");
  }
  // Reached when the target was missing, was deleted or was moved aside.
  return HresultFromWin32(Files::RenameFile(download, target));
}

int32_t CheckFixFile::Check(const ConfigEntry& entry) {
  FsRedirectionOff redirection(Wants64BitView(entry));
  std::optional<std::string> path = ExpandFilePath(entry.text);
  // A missing file, a folder, or a path too long to expand fails here; only an existing file goes
  // on to the version and digest tests.
  if (!path || Files::GetPathKind(*path) != Files::PathKind::File) return Failed;
  std::string version = GetAttribute(entry, "version");
  if (!version.empty()) {
    std::optional<System::FixedFileVersion> fixed = System::ReadFileFixedVersion(*path);
    // A version resource that cannot be read counts as outdated, not as failed.
    if (!fixed) return Outdated;
    if (!VersionRule::Parse(version).SatisfiedBy(fixed->fileVersionMS, fixed->fileVersionLS)) return Outdated;
  }
  return FileMatchesDigests(*path, entry) ? Satisfied : Outdated;
}

int32_t CheckFixFile::Fix(const ConfigEntry& entry) {
  std::string remote = GetAttribute(entry, "remote");
  // Without a "remote" attribute there is nothing to download, so the entry is not this kind's to
  // fix.
  if (remote.empty()) return CannotHandle;
  std::optional<std::string> target = ExpandFilePath(entry.text);
  if (!target) return Failed;
  FsRedirectionOff redirection(Wants64BitView(entry));
  std::string download = *target + ".download";
  if (!DownloadVerified(Text::FromUtf8(remote), download, 0, entry)) return Failed;
  // Succeeded also accepts S_FALSE, so a replacement deferred to the next start still reports
  // Satisfied.
  return Succeeded(ReplaceFileWithDownload(*target, download)) ? Satisfied : Failed;
}

}  // namespace Vantrel::Assistant
