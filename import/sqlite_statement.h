#pragma once
// The few pieces of the sqlite3 API the panel store uses: a prepared
// statement that binds views without copying them, and failures worded for
// the user.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace tavrin::importer {

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql) {
    sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &handle_, nullptr);
  }
  ~Statement() { sqlite3_finalize(handle_); }
  Statement(Statement&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return handle_ != nullptr; }
  sqlite3_stmt* handle() const { return handle_; }

  // Text and blobs are bound without a copy: the bytes must stay put until
  // the statement has been stepped and reset. Empty text is stored as NULL.
  void text(int index, std::string_view value) {
    if (value.empty()) sqlite3_bind_null(handle_, index);
    else sqlite3_bind_text(handle_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  }
  void blob(int index, std::string_view value) {
    if (value.empty()) sqlite3_bind_null(handle_, index);
    else sqlite3_bind_blob(handle_, index, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
  }
  void integer(int index, std::int64_t value) { sqlite3_bind_int64(handle_, index, value); }
  void real(int index, double value) { sqlite3_bind_double(handle_, index, value); }
  void null(int index) { sqlite3_bind_null(handle_, index); }

  int step() { return sqlite3_step(handle_); }
  // Steps a statement that returns no rows and readies it for the next use.
  int run() {
    const int code = sqlite3_step(handle_);
    sqlite3_reset(handle_);
    return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
  }
  void reset() { sqlite3_reset(handle_); }

  std::string_view textAt(int column) const {
    const auto* bytes = sqlite3_column_text(handle_, column);
    return bytes ? std::string_view(reinterpret_cast<const char*>(bytes),
                                    static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
                 : std::string_view();
  }
  std::string_view blobAt(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(handle_, column));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(handle_, column)))
                 : std::string_view();
  }
  std::int64_t integerAt(int column) const { return sqlite3_column_int64(handle_, column); }
  double realAt(int column) const { return sqlite3_column_double(handle_, column); }
  bool nullAt(int column) const { return sqlite3_column_type(handle_, column) == SQLITE_NULL; }

 private:
  sqlite3_stmt* handle_ = nullptr;
};

// Runs statements that return no rows.
int exec(sqlite3* db, const char* sql);

// What a failed open, read or write of the panel store means to the user;
// `doing` starts the text of a failure without a wording of its own.
std::string describe(sqlite3* db, int code, std::string_view doing);

}  // namespace tavrin::importer
