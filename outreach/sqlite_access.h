#pragma once
// The few pieces of the sqlite3 API the outreach log uses, with its own
// wording of failures.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::outreach {

// A prepared statement, finalized however the function using it ends.
struct Statement {
  sqlite3_stmt* handle = nullptr;
  Statement(sqlite3* db, std::string_view sql) {
    sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &handle, nullptr);
  }
  ~Statement() { sqlite3_finalize(handle); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void bind(int index, std::string_view text) {
    sqlite3_bind_text(handle, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void bind(int index, std::int64_t value) { sqlite3_bind_int64(handle, index, value); }
  std::string text(int column) const {
    const auto* bytes = sqlite3_column_text(handle, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), sqlite3_column_bytes(handle, column)) : "";
  }
};

// Runs statements that return no rows.
int exec(sqlite3* db, std::string_view sql);
// Runs statements that return no rows, each with its parameter `name` (when
// it has one) bound to `value`, or to NULL when there is none.
int execBound(sqlite3* db, std::string_view sql, const char* name, const std::optional<std::string>& value);

// What a failed open, read or write means to the user; `doing` starts the
// text of a failure without a wording of its own.
std::string describe(sqlite3* db, int code, std::string_view doing);

}  // namespace tavrin::outreach
