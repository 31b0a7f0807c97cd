// Files that matter: whole-file reads, replacing a file's contents without
// ever leaving it truncated, and moves postponed to the next start of the
// program (the substitute for a boot-time rename list).
//
// Paths are native (UTF-8). Results are Windows error numbers.
// Threads: any; the postponed-move list is shared by all processes through
// the registry store.
#pragma once
#include <string>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Files {

enum class PathKind { Missing, File, Directory, Other };
PathKind GetPathKind(const std::string& path);

LSTATUS ReadWholeFile(const std::string& path, std::string* bytes);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so
// that a crash or a full disk leaves the old contents whole. An existing
// file keeps its owner, group and mode; a new one gets mode 0644.
LSTATUS ReplaceFileContents(const std::string& path, const std::string& bytes);

LSTATUS DeleteFile(const std::string& path);
// Lets whoever may read the file also run it (a verified installer that is
// to be started by its own name).
LSTATUS MakeExecutable(const std::string& path);
// Renames `from` to `to`, replacing `to` when it is a file.
LSTATUS RenameFile(const std::string& from, const std::string& to);

// Records that `from` is to be renamed to `to` (deleted when `to` is empty)
// the next time the program starts; ApplyPendingMoves does it then.
LSTATUS ScheduleMoveAtNextStart(const std::string& from, const std::string& to);
// Carries out and forgets the recorded moves in the order recorded; moves
// that fail again are dropped, as a boot-time rename list drops them.
// Returns how many succeeded. Called once, early at program start.
int ApplyPendingMoves();
// The recorded moves as (from, to) pairs, oldest first.
std::vector<std::pair<std::string, std::string>> PendingMoves();

}  // namespace Vantrel::Files
