// POSIX backend only: one registry hive as an SQLite database file, its
// connection in this process, and the SQL of keys and values. Portable code
// never sees this header.
//
// Threads: any; each hive serialises its own transactions.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

struct sqlite3;

namespace Vantrel::Reg::Store {

inline constexpr int64_t kRootKeyId = 1;

enum class HiveKind { CurrentUser, LocalMachine };

// The statements of one transaction. Names are compared folded; keys and
// values keep the case they were created with.
class Session {
 public:
  explicit Session(sqlite3* db) : db_(db) {}

  // ERROR_FILE_NOT_FOUND when there is no such child.
  LSTATUS FindChild(int64_t parent, std::wstring_view name, int64_t* id);
  LSTATUS AddChild(int64_t parent, std::wstring_view name, int64_t* id);
  LSTATUS KeyExists(int64_t id, bool* exists);
  LSTATUS HasChildren(int64_t id, bool* hasChildren);
  // Removes the key's subkeys and every value below it; the key itself too
  // when `includeSelf`.
  LSTATUS RemoveTree(int64_t id, bool includeSelf);

  LSTATUS GetValue(int64_t key, std::wstring_view name, uint32_t* type,
                   std::vector<uint8_t>* data);
  LSTATUS PutValue(int64_t key, std::wstring_view name, uint32_t type, const uint8_t* data,
                   uint32_t size);
  LSTATUS RemoveValue(int64_t key, std::wstring_view name);

  // ERROR_NO_MORE_ITEMS past the end; creation order.
  LSTATUS ChildAt(int64_t key, uint32_t index, std::wstring* name);
  LSTATUS ValueAt(int64_t key, uint32_t index, std::wstring* name, uint32_t* type,
                  std::vector<uint8_t>* data);

 private:
  sqlite3* db_;
};

class Hive {
 public:
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Runs `work` in one transaction: committed when it answers ERROR_SUCCESS,
  // rolled back otherwise. Writers take the write lock up front so that two
  // processes never deadlock upgrading a read.
  LSTATUS Read(const std::function<LSTATUS(Session&)>& work);
  LSTATUS Write(const std::function<LSTATUS(Session&)>& work);

  const std::string& path() const { return path_; }

 private:
  friend LSTATUS AcquireHive(HiveKind kind, bool create, std::shared_ptr<Hive>* result);
  Hive(std::string path, sqlite3* db, bool readOnly)
      : path_(std::move(path)), db_(db), readOnly_(readOnly) {}
  LSTATUS Run(bool write, const std::function<LSTATUS(Session&)>& work);

  std::string path_;
  sqlite3* db_;
  bool readOnly_;
  std::mutex mutex_;
};

// The hive of `kind` at its current location (which follows VANTREL_SYSROOT).
// Without a hive file: ERROR_FILE_NOT_FOUND, unless `create`, which makes a
// new empty hive. An unreadable hive answers ERROR_BADDB and is left as it is;
// the first time a process meets it a one-line message goes to stderr.
LSTATUS AcquireHive(HiveKind kind, bool create, std::shared_ptr<Hive>* result);

}  // namespace Vantrel::Reg::Store
