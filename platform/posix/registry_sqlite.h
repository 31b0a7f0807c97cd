// POSIX backend only: a prepared SQLite statement that finalises itself, and
// the translation of SQLite results into Windows error numbers.
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winerror.h"

namespace Vantrel::Reg::Store {

// `writing` tells whether the failed operation was a write, which decides
// between ERROR_CANTREAD and ERROR_CANTWRITE for an I/O error.
LSTATUS StatusFromSqlite(int rc, bool writing);

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, int64_t value) {
    if (rc_ == SQLITE_OK) rc_ = sqlite3_bind_int64(statement_, index, value);
    return *this;
  }
  Statement& Bind(int index, const std::string& text) {
    if (rc_ == SQLITE_OK)
      rc_ = sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(int index, const uint8_t* data, uint32_t size) {
    static const uint8_t kEmpty = 0;
    if (rc_ == SQLITE_OK)
      rc_ = sqlite3_bind_blob(statement_, index, data ? data : &kEmpty, static_cast<int>(size),
                              SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or the first error met since preparing.
  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(statement_) : rc_; }

  int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text),
                              static_cast<size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }
  std::vector<uint8_t> Blob(int column) {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, column));
    size_t size = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
    return data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int rc_;
};

}  // namespace Vantrel::Reg::Store
