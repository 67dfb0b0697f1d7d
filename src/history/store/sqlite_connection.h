// The SQLite connection helpers the store is built from: a connection that closes itself,
// statements that finalize themselves, the readable cause of a failure, and file names as
// SQLite is given them. Knows nothing of draws, of the history's schema or of the files
// beside it. SQLite's own header stays out of it, so that the store's header can hold a
// connection.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace kelvara::sqlite {

// Long enough to wait out another program's transaction, short enough to report a lock.
inline constexpr int kBusyTimeoutMs = 5000;

// One database connection, owned: closed (sqlite3_close_v2) when the object goes or is
// closed, which also rolls back a transaction left open. Used by one thread at a time.
class Connection {
  public:
    Connection() = default;
    ~Connection();
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens `name` (a name as LiteralName gives it, or a file: URI with SQLITE_OPEN_URI) with
    // the SQLITE_OPEN_* `flags`, waiting up to kBusyTimeoutMs for another program's lock.
    // A connection that failed to open keeps its handle for the reason (Opened() is false).
    static Connection Open(const std::string& name, int flags);

    bool Opened() const { return m_handle != nullptr && m_opened; }
    // The handle for SQLite's calls; null only when SQLite had no memory for one.
    sqlite3* Get() const { return m_handle; }
    void Close();

    // SQLite's message for the last failure ("out of memory" without a handle), its extended
    // result code and the operating system's errno of it.
    std::string Message() const;
    int ExtendedCode() const;
    int SystemErrno() const;

  private:
    sqlite3* m_handle = nullptr;
    bool m_opened = false;
};

class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    Statement(const Connection& db, const char* sql) : Statement(db.Get(), sql) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepared() const { return m_prepared; }
    sqlite3_stmt* Get() const { return m_statement; }
    int Step();

  private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_prepared = false;
};

// Constant SQL only: every value goes through a bound parameter.
bool Exec(sqlite3* db, const char* sql);
inline bool Exec(const Connection& db, const char* sql) {
    return Exec(db.Get(), sql);
}

// The operating system's word for an I/O failure ("File too large", "Read-only file system"),
// which SQLite's own message leaves out; empty when there is none.
std::string SystemError(sqlite3* db);

// The cause of a failure that says nothing about the file's contents: the disk, the file
// system or the permissions. Empty when the failure may be the file's own.
std::string PassingCause(int code, int systemError);
// The cause of a write past the process's file size limit (ulimit -f), which the command line
// completes with the limit's size.
inline constexpr std::string_view kFileSizeLimitReached =
    "the file size limit (ulimit -f) was reached";

// Whether the connection's last result code is a failure of its own (not OK, a row or done):
// after a failure elsewhere its message would say "not an error".
bool HasOwnFailure(sqlite3* db);

// A file: URI for the path, with the characters that URIs reserve escaped.
std::string FileUri(const std::filesystem::path& file);

// The name SQLite is given for a path: a relative path that starts with "file:" would be
// read as a URI, so it is written "./file:..." and always means the file of that name.
std::string LiteralName(const std::filesystem::path& file);

}  // namespace kelvara::sqlite
