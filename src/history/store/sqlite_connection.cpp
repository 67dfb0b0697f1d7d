/*
 * Wraps SQLite's C handles in owning objects and turns its result codes into readable causes.
 * Connection::Open yields the handle that Statement and Exec work on; preparing and Exec report
 * only success or failure. The cause stays with the connection, so Message, SystemError or
 * HasOwnFailure must be asked before another call on that handle replaces it. PassingCause needs
 * only the codes, and FileUri and LiteralName prepare names for Open.
 */
#include "history/store/sqlite_connection.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace kelvara::sqlite {
namespace fs = std::filesystem;

Connection::~Connection() {
    Close();
}

// The source is left without a handle, so its destructor closes nothing and the handle is closed
// once.
Connection::Connection(Connection&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_opened(std::exchange(other.m_opened, false)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    // Without this check a self-move would close the very handle it is meant to keep.
    if (this != &other) {
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_opened = std::exchange(other.m_opened, false);
    }
    return *this;
}

Connection Connection::Open(const std::string& name, int flags) {
    Connection connection;
    connection.m_opened =
        sqlite3_open_v2(name.c_str(), &connection.m_handle, flags, nullptr) == SQLITE_OK;
    if (connection.m_opened) sqlite3_busy_timeout(connection.m_handle, kBusyTimeoutMs);
    return connection;
}

void Connection::Close() {
    // With a statement not yet finalized, close_v2 puts off the real closing until that statement
    // goes.
    if (m_handle != nullptr) sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_opened = false;
}

std::string Connection::Message() const {
    return m_handle != nullptr ? sqlite3_errmsg(m_handle) : "out of memory";
}

int Connection::ExtendedCode() const {
    return m_handle != nullptr ? sqlite3_extended_errcode(m_handle) : SQLITE_NOMEM;
}

int Connection::SystemErrno() const {
    return m_handle != nullptr ? sqlite3_system_errno(m_handle) : 0;
}

Statement::Statement(sqlite3* db, const char* sql) {
    m_prepared = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) == SQLITE_OK;
}

Statement::~Statement() {
    // Finalizing null does nothing, so a statement that failed to prepare needs no check.
    sqlite3_finalize(m_statement);
}

int Statement::Step() {
    return sqlite3_step(m_statement);
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SystemError(sqlite3* db) {
    // The low byte is the primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff gives 10,
    // SQLITE_IOERR.
    const int primary = sqlite3_errcode(db) & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN) return {};
    const int error = sqlite3_system_errno(db);
    return error == 0 ? std::string() : std::string(" (") + std::strerror(error) + ")";
}

bool HasOwnFailure(sqlite3* db) {
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    return primary != SQLITE_OK && primary != SQLITE_ROW && primary != SQLITE_DONE;
}

std::string PassingCause(int code, int systemError) {
    // The errno goes first because it is more exact: SQLITE_IOERR with ENOSPC gives "the disk is
    // full", not "an input/output error".
    switch (systemError) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EFBIG:  // SIGXFSZ is ignored: past the process's limit a write fails with EFBIG
            return std::string(kFileSizeLimitReached);
        case EROFS:
            return "the file system is read-only";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            break;
    }
    switch (code & 0xff) {
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_READONLY:
            return "the file or its folder is read-only";
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return "permission denied";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds it locked";
        case SQLITE_NOMEM:
            return "out of memory";
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
            return "an input/output error";
        default:
            return {};
    }
}

std::string FileUri(const fs::path& file) {
    std::string uri = "file:";
    // Unsigned, so that a byte from 0x80 up is not negative in the comparisons and the kHex index.
    // A space (0x20) becomes "%20". An escaped '?' in the path cannot be taken for the start of a
    // query such as "?immutable=1".
    for (unsigned char c : fs::absolute(file).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri;
}

std::string LiteralName(const fs::path& file) {
    const std::string name = file.string();
    if (file.is_relative() && name.rfind("file:", 0) == 0) return "./" + name;
    return name;
}

}  // namespace kelvara::sqlite
