// POSIX backend of the registry store: the SQL of keys and values inside one
// transaction. Names are stored as UTF-8 with a case-folded twin for lookups.
#include "platform/posix/registry_hive.h"
#include "platform/posix/registry_sqlite.h"
#include "platform/text.h"

namespace Vantrel::Reg::Store {
namespace {

// The folded UTF-8 form is what lookups and the UNIQUE(parent, folded) and UNIQUE(key, folded)
// constraints compare. Names that differ only in case therefore meet as one key or value.
std::string Folded(std::wstring_view name) { return Text::ToUtf8(Text::FoldCase(name)); }

// A step that must finish the statement (INSERT, UPDATE, DELETE).
LSTATUS Done(Statement& statement) {
  int rc = statement.Step();
  // Passes writing=true, so an I/O failure here maps to ERROR_CANTWRITE.
  return rc == SQLITE_DONE ? ERROR_SUCCESS : StatusFromSqlite(rc, true);
}

}  // namespace

LSTATUS StatusFromSqlite(int rc, bool writing) {
  // Masks extended result codes down to their primary code. For example, SQLITE_IOERR_READ (266) &
  // 0xFF gives 10, which is SQLITE_IOERR.
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ERROR_SHARING_VIOLATION;
    case SQLITE_NOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return ERROR_ACCESS_DENIED;
    case SQLITE_FULL: return ERROR_DISK_FULL;
    case SQLITE_CANTOPEN: return ERROR_CANTOPEN;
    case SQLITE_IOERR: return writing ? ERROR_CANTWRITE : ERROR_CANTREAD;
    case SQLITE_TOOBIG: return ERROR_INVALID_PARAMETER;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:
    // Any code not listed lands here. Hive::Run reports ERROR_BADDB on stderr as a damaged
    // database, and AcquireHive remembers it for the file.
    default: return ERROR_BADDB;
  }
}

LSTATUS Session::FindChild(int64_t parent, std::wstring_view name, int64_t* id) {
  Statement statement(db_, "SELECT id FROM keys WHERE parent=?1 AND folded=?2");
  statement.Bind(1, parent).Bind(2, Folded(name));
  int rc = statement.Step();
  if (rc == SQLITE_ROW) {
    *id = statement.Int(0);
    return ERROR_SUCCESS;
  }
  // SQLITE_DONE without a row means no child by that folded name. The UNIQUE constraint allows at
  // most one.
  return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : StatusFromSqlite(rc, false);
}

LSTATUS Session::AddChild(int64_t parent, std::wstring_view name, int64_t* id) {
  Statement statement(db_, "INSERT INTO keys(parent, name, folded) VALUES(?1, ?2, ?3)");
  statement.Bind(1, parent).Bind(2, Text::ToUtf8(name)).Bind(3, Folded(name));
  LSTATUS status = Done(statement);
  // AUTOINCREMENT ids only grow, so ordering by id in ChildAt and ValueAt gives creation order.
  if (status == ERROR_SUCCESS) *id = sqlite3_last_insert_rowid(db_);
  return status;
}

LSTATUS Session::KeyExists(int64_t id, bool* exists) {
  Statement statement(db_, "SELECT 1 FROM keys WHERE id=?1");
  statement.Bind(1, id);
  int rc = statement.Step();
  *exists = rc == SQLITE_ROW;
  // Both "found" and "not found" are successes. On an error, exists is left false and the status
  // carries the failure.
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? ERROR_SUCCESS : StatusFromSqlite(rc, false);
}

LSTATUS Session::HasChildren(int64_t id, bool* hasChildren) {
  Statement statement(db_, "SELECT 1 FROM keys WHERE parent=?1 LIMIT 1");
  statement.Bind(1, id);
  int rc = statement.Step();
  *hasChildren = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE ? ERROR_SUCCESS : StatusFromSqlite(rc, false);
}

LSTATUS Session::RemoveTree(int64_t id, bool includeSelf) {
  // The key's subtree, the key itself first.
  static constexpr const char* kSubtree =
      "WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL"
      " SELECT keys.id FROM keys JOIN tree ON keys.parent=tree.id) ";
  // Values go first, while the keys of the subtree are still there for the recursive query to
  // reach. Deleting the keys first would leave their values unreachable.
  std::string values = std::string(kSubtree) + "DELETE FROM vals WHERE key IN (SELECT id FROM tree)";
  std::string keys = std::string(kSubtree) +
                     "DELETE FROM keys WHERE id IN (SELECT id FROM tree) AND (?2 OR id<>?1)";
  Statement removeValues(db_, values.c_str());
  removeValues.Bind(1, id);
  LSTATUS status = Done(removeValues);
  if (status != ERROR_SUCCESS) return status;
  Statement removeKeys(db_, keys.c_str());
  // For example, RemoveTree(7, false) deletes every value of key 7 and below, and every key below
  // 7, but keeps row 7.
  removeKeys.Bind(1, id).Bind(2, includeSelf ? 1 : 0);
  return Done(removeKeys);
}

LSTATUS Session::GetValue(int64_t key, std::wstring_view name, uint32_t* type,
                          std::vector<uint8_t>* data) {
  Statement statement(db_, "SELECT type, data FROM vals WHERE key=?1 AND folded=?2");
  statement.Bind(1, key).Bind(2, Folded(name));
  int rc = statement.Step();
  // No row means the key has no value of that folded name.
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return StatusFromSqlite(rc, false);
  *type = static_cast<uint32_t>(statement.Int(0));
  *data = statement.Blob(1);
  return ERROR_SUCCESS;
}

LSTATUS Session::PutValue(int64_t key, std::wstring_view name, uint32_t type,
                          const uint8_t* data, uint32_t size) {
  // An existing value keeps its name's case and its place in the order.
  Statement statement(db_,
                      "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                      " ON CONFLICT(key, folded) DO UPDATE SET type=excluded.type,"
                      " data=excluded.data");
  statement.Bind(1, key).Bind(2, Text::ToUtf8(name)).Bind(3, Folded(name));
  // The type is bound as int64, so the full uint32 range is stored without sign wrap. A null data
  // with size 0 is accepted by SetValue and stores an empty blob.
  statement.Bind(4, static_cast<int64_t>(type)).BindBlob(5, data, size);
  return Done(statement);
}

LSTATUS Session::RemoveValue(int64_t key, std::wstring_view name) {
  Statement statement(db_, "DELETE FROM vals WHERE key=?1 AND folded=?2");
  statement.Bind(1, key).Bind(2, Folded(name));
  LSTATUS status = Done(statement);
  if (status != ERROR_SUCCESS) return status;
  // A DELETE that matches nothing still finishes with SQLITE_DONE. The change count separates a
  // removed value from an absent one.
  return sqlite3_changes(db_) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS Session::ChildAt(int64_t key, uint32_t index, std::wstring* name) {
  // Each call runs the query again and skips `index` rows. Removing child 0 between calls shifts
  // the others down, so a loop that deletes as it enumerates skips entries.
  Statement statement(db_, "SELECT name FROM keys WHERE parent=?1 ORDER BY id LIMIT 1 OFFSET ?2");
  statement.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  int rc = statement.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return StatusFromSqlite(rc, false);
  *name = Text::FromUtf8(statement.Text(0));
  return ERROR_SUCCESS;
}

LSTATUS Session::ValueAt(int64_t key, uint32_t index, std::wstring* name, uint32_t* type,
                         std::vector<uint8_t>* data) {
  // Same OFFSET walk as ChildAt, over the key's values in creation order.
  Statement statement(
      db_, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY id LIMIT 1 OFFSET ?2");
  statement.Bind(1, key).Bind(2, static_cast<int64_t>(index));
  int rc = statement.Step();
  if (rc == SQLITE_DONE) return ERROR_NO_MORE_ITEMS;
  if (rc != SQLITE_ROW) return StatusFromSqlite(rc, false);
  *name = Text::FromUtf8(statement.Text(0));
  *type = static_cast<uint32_t>(statement.Int(1));
  *data = statement.Blob(2);
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::Reg::Store
