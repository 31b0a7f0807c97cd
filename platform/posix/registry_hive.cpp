// POSIX backend of the registry store: hive files (created whole, never
// overwritten), their SQLite connections and transactions.
#include "platform/posix/registry_hive.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/posix/paths_posix.h"
#include "platform/posix/registry_sqlite.h"

namespace Vantrel::Reg::Store {
namespace {

// Marks a database as a hive of this store ("VREG"), and its layout.
constexpr int kApplicationId = 0x56524547;
constexpr int kSchemaVersion = 1;
// A writer waits up to about 15 s for another process's transaction, polling
// often at first: the other program's transactions last well under a
// millisecond, and SQLite's own timeout sleeps in steps of up to 100 ms.
int WaitWhileBusy(void*, int attempt) {
  using std::chrono::microseconds;
  if (attempt < 20) {
    std::this_thread::sleep_for(microseconds(100));
  } else if (attempt < 200) {
    std::this_thread::sleep_for(microseconds(500));
  } else if (attempt < 200 + 7500) {
    std::this_thread::sleep_for(microseconds(2000));
  } else {
    return 0;
  }
  return 1;
}

constexpr const char* kSchema =
    "CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL, UNIQUE(parent, folded));"
    "CREATE TABLE vals(id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL,"
    " name TEXT NOT NULL, folded TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL,"
    " UNIQUE(key, folded));"
    "INSERT INTO keys(id, parent, name, folded) VALUES(1, 0, '', '');";

// Identity of a file, so that a hive replaced on disk is opened anew.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct HiveSlot {
  std::string path;
  FileIdentity identity;
  std::shared_ptr<Hive> hive;
  LSTATUS failure = ERROR_SUCCESS;  // remembered for an unreadable file
};

// The open hives: made on first use and never destroyed, so that registry
// calls from other static objects' destructors at exit still find them.
struct OpenHives {
  std::mutex mutex;
  HiveSlot slots[2];
  std::mutex reportedMutex;
  std::set<std::string> reported;  // unreadable files already reported
};

OpenHives& Hives();

// At exit the hives no handle holds are closed, which folds their journal
// into the file; a later call opens them again.
void ReleaseHivesAtExit() {
  std::lock_guard lock(Hives().mutex);
  for (auto& slot : Hives().slots) slot = HiveSlot();
}

OpenHives& Hives() {
  static OpenHives* hives = [] {
    std::atexit(&ReleaseHivesAtExit);
    return new OpenHives;
  }();
  return *hives;
}

void ReportUnreadable(const std::string& path, const FileIdentity& identity,
                      const std::string& reason) {
  std::lock_guard lock(Hives().reportedMutex);
  std::string id = path + "#" + std::to_string(identity.device) + ":" +
                   std::to_string(identity.inode);
  if (!Hives().reported.insert(id).second) return;
  std::fprintf(stderr,
               "vantrel: registry hive %s cannot be read (%s); its values read as defaults "
               "and writes to it are refused until it is repaired or removed\n",
               path.c_str(), reason.c_str());
}

int ExecSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

int QueryInt(sqlite3* db, const char* sql, int64_t* value) {
  Statement statement(db, sql);
  int rc = statement.Step();
  if (rc == SQLITE_ROW) {
    *value = statement.Int(0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;
}

// Creates the folders of a hive; a user hive created by an elevated process
// is handed to the desktop user, who shares it with the tray companion.
LSTATUS MakeHiveFolders(const std::string& folder, bool forUser) {
  if (folder.empty() || folder == "/" || folder == ".") return ERROR_SUCCESS;
  struct stat info{};
  if (stat(folder.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
  LSTATUS parent = MakeHiveFolders(Paths::DirName(folder), forUser);
  if (parent != ERROR_SUCCESS) return parent;
  if (mkdir(folder.c_str(), forUser ? 0700 : 0755) != 0 && errno != EEXIST)
    return Platform::ErrorFromErrno(errno);
  long owner = forUser ? Paths::InvokingUid() : -1;
  if (owner > 0 && chown(folder.c_str(), static_cast<uid_t>(owner), static_cast<gid_t>(-1)) != 0)
    return Platform::ErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

// Builds a complete empty hive in a temporary file beside `path` and links it
// into place, so the hive file is either absent or whole. A hive that another
// process created meanwhile wins; ours is discarded.
LSTATUS CreateHiveFile(const std::string& path, bool forUser) {
  LSTATUS status = MakeHiveFolders(Paths::DirName(path), forUser);
  if (status != ERROR_SUCCESS) return status;
  std::string temp = path + ".new-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return Platform::ErrorFromErrno(errno);
  fchmod(fd, forUser ? 0600 : 0644);
  long owner = forUser ? Paths::InvokingUid() : -1;
  if (owner > 0) (void)fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(-1));
  close(fd);

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  std::string pragmas = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                        "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
  if (rc == SQLITE_OK) rc = ExecSql(db, "PRAGMA journal_mode=DELETE");
  if (rc == SQLITE_OK) rc = ExecSql(db, "BEGIN");
  if (rc == SQLITE_OK) rc = ExecSql(db, pragmas.c_str());
  if (rc == SQLITE_OK) rc = ExecSql(db, kSchema);
  if (rc == SQLITE_OK) rc = ExecSql(db, "COMMIT");
  // WAL lets readers go on while the other program writes; the mode is kept
  // in the file.
  if (rc == SQLITE_OK) rc = ExecSql(db, "PRAGMA journal_mode=WAL");
  status = StatusFromSqlite(rc, true);
  sqlite3_close(db);

  if (status == ERROR_SUCCESS && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST)
    status = Platform::ErrorFromErrno(errno);
  unlink(temp.c_str());
  if (status == ERROR_SUCCESS) {
    int folder = open(Paths::DirName(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
      fsync(folder);
      close(folder);
    }
  }
  return status;
}

// Opens an existing hive and checks that it is one of ours; `reason` says
// what is wrong when it is not.
LSTATUS OpenHiveFile(const std::string& path, sqlite3** result, bool* readOnly,
                     std::string* reason) {
  sqlite3* db = nullptr;
  *readOnly = false;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM) {
    sqlite3_close(db);
    db = nullptr;
    *readOnly = true;
    rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  }
  if (rc != SQLITE_OK) {
    *reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return StatusFromSqlite(rc, false);
  }
  sqlite3_busy_handler(db, &WaitWhileBusy, nullptr);
  sqlite3_extended_result_codes(db, 0);
  int64_t applicationId = 0, version = 0, root = 0;
  rc = QueryInt(db, "PRAGMA application_id", &applicationId);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", &version);
  if (rc == SQLITE_OK && applicationId != kApplicationId) {
    *reason = "not a registry hive";
    rc = SQLITE_NOTADB;
  } else if (rc == SQLITE_OK && version != kSchemaVersion) {
    *reason = "hive format " + std::to_string(version) + " is not known here";
    rc = SQLITE_NOTADB;
  } else if (rc == SQLITE_OK) {
    rc = QueryInt(db, "SELECT count(*) FROM keys WHERE id=1", &root);
    if (rc == SQLITE_OK && root != 1) rc = SQLITE_CORRUPT;
    if (rc != SQLITE_OK) *reason = sqlite3_errstr(rc);
  } else {
    *reason = sqlite3_errmsg(db);
  }
  // A committed write survives a killed process with NORMAL; only a power
  // loss may take the last commits back, and never leaves a broken file.
  if (rc == SQLITE_OK && !*readOnly) rc = ExecSql(db, "PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return StatusFromSqlite(rc, false);
  }
  *result = db;
  return ERROR_SUCCESS;
}

}  // namespace

Hive::~Hive() { sqlite3_close(db_); }

LSTATUS Hive::Read(const std::function<LSTATUS(Session&)>& work) { return Run(false, work); }

LSTATUS Hive::Write(const std::function<LSTATUS(Session&)>& work) {
  if (readOnly_) return ERROR_ACCESS_DENIED;
  return Run(true, work);
}

LSTATUS Hive::Run(bool write, const std::function<LSTATUS(Session&)>& work) {
  std::lock_guard lock(mutex_);
  int rc = ExecSql(db_, write ? "BEGIN IMMEDIATE" : "BEGIN");
  if (rc != SQLITE_OK) return StatusFromSqlite(rc, write);
  Session session(db_);
  LSTATUS status = work(session);
  if (status == ERROR_SUCCESS) {
    rc = ExecSql(db_, "COMMIT");
    if (rc != SQLITE_OK) status = StatusFromSqlite(rc, write);
  }
  if (status != ERROR_SUCCESS && sqlite3_get_autocommit(db_) == 0) ExecSql(db_, "ROLLBACK");
  if (status == ERROR_BADDB) ReportUnreadable(path_, {}, "the database is damaged");
  return status;
}

LSTATUS AcquireHive(HiveKind kind, bool create, std::shared_ptr<Hive>* result) {
  bool forUser = kind == HiveKind::CurrentUser;
  std::string path = forUser ? Paths::UserHivePath() : Paths::MachineHivePath();
  std::lock_guard lock(Hives().mutex);
  HiveSlot& slot = Hives().slots[forUser ? 0 : 1];

  struct stat info{};
  if (stat(path.c_str(), &info) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return Platform::ErrorFromErrno(errno);
    if (!create) return ERROR_FILE_NOT_FOUND;
    LSTATUS status = CreateHiveFile(path, forUser);
    if (status != ERROR_SUCCESS) return status;
    if (stat(path.c_str(), &info) != 0) return Platform::ErrorFromErrno(errno);
  }
  FileIdentity identity{static_cast<unsigned long long>(info.st_dev),
                        static_cast<unsigned long long>(info.st_ino)};
  if (slot.path == path && slot.identity == identity && (slot.hive || slot.failure)) {
    *result = slot.hive;
    return slot.hive ? ERROR_SUCCESS : slot.failure;
  }

  sqlite3* db = nullptr;
  bool readOnly = false;
  std::string reason;
  LSTATUS status = OpenHiveFile(path, &db, &readOnly, &reason);
  slot.path = path;
  slot.identity = identity;
  slot.hive.reset();
  // Only a damaged file is remembered; a hive that was busy or briefly
  // inaccessible is tried again next time.
  slot.failure = status == ERROR_BADDB ? status : ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) {
    if (status != ERROR_SHARING_VIOLATION) ReportUnreadable(path, identity, reason);
    return status;
  }
  slot.hive.reset(new Hive(path, db, readOnly));
  *result = slot.hive;
  return ERROR_SUCCESS;
}

}  // namespace Vantrel::Reg::Store
