/*
 * Gathers the small SQLite and POSIX steps that a store repeats: running statements, wording
 * failures, naming files and syncing them. The functions share no state; each works on the
 * connection or path it is given. SystemError reads what the connection last recorded, so call it
 * before anything else uses that connection, while PassingCause judges only the codes passed in.
 */
#include "history/store/sqlite_connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace kelvara::sqlite {
namespace fs = std::filesystem;

Statement::Statement(sqlite3* db, const char* sql) {
    m_rc = sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr);
}

Statement::~Statement() {
    sqlite3_finalize(m_statement);
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SystemError(sqlite3* db) {
    const int primary = sqlite3_errcode(db) & 0xff;
    if (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN) return {};
    const int error = sqlite3_system_errno(db);
    return error == 0 ? std::string() : std::string(" (") + std::strerror(error) + ")";
}

// The system's error is tried first because it is more exact: SQLITE_IOERR with ENOSPC gives "the
// disk is full", not "an input/output error".
std::string PassingCause(int code, int systemError) {
    switch (systemError) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return "the disk is full";
        case EROFS:
            return "the file system is read-only";
        case EACCES:
        case EPERM:
            return "permission denied";
        default:
            break;
    }
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE, 778, becomes 10,
    // SQLITE_IOERR.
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
    for (unsigned char c : fs::absolute(file).string()) {
        // Works byte by byte: a space becomes %20, and a two-byte UTF-8 letter becomes two
        // escapes. An unescaped '?' in a name would start the query part, where callers append
        // their own options.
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

fs::path Beside(const fs::path& file, const char* suffix) {
    fs::path beside = file;
    beside += suffix;
    return beside;
}

bool HasWriteAheadLog(const fs::path& file) {
    std::error_code error;
    // For a missing file file_size returns the largest value, not 0, so the size alone would
    // report a log; error is read after the call has set it.
    return fs::file_size(Beside(file, "-wal"), error) > 0 && !error;
}

bool SyncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

}  // namespace kelvara::sqlite
