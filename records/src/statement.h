// One prepared SQLite statement, finalised when it goes.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace records {

// Owns one prepared statement, and its destructor finalises it. Copies are deleted so the
// statement is never finalised twice.
class CStatement {
 public:
  CStatement(sqlite3* db, const char* sql) {
    // With a null db, statement_ stays null and code_ stays SQLITE_MISUSE. Then ok() is false, and
    // step returns that code without running anything.
    if (db != nullptr) code_ = sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
  }
  ~CStatement() { sqlite3_finalize(statement_); }
  CStatement(const CStatement&) = delete;
  CStatement& operator=(const CStatement&) = delete;

  bool ok() const { return statement_ != nullptr; }
  int code() const { return code_; }
  void bind(int at, std::int64_t value) { sqlite3_bind_int64(statement_, at, value); }
  void bind(int at, const std::string& text) {
    // SQLITE_STATIC means the string must outlive every step of this statement.
    sqlite3_bind_text(statement_, at, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int step() { return code_ = statement_ != nullptr ? sqlite3_step(statement_) : code_; }
  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(statement_, column);
    // A NULL column gives an empty string. The byte count keeps any embedded NUL characters.
    return bytes != nullptr
               ? std::string(reinterpret_cast<const char*>(bytes),
                             static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
               : std::string();
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
  int code_ = SQLITE_MISUSE;
};

}  // namespace records
