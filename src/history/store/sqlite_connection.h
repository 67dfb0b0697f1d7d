// The SQLite connection helpers the store is built from: statements that finalize
// themselves, the readable cause of a failure, file names as SQLite is given them, and
// writing a file to the disk. Knows nothing of draws or of the history's schema.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace kelvara::sqlite {

// Long enough to wait out another program's transaction, short enough to report a lock.
inline constexpr int kBusyTimeoutMs = 5000;

class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Prepared() const { return m_rc == SQLITE_OK; }
    sqlite3_stmt* Get() const { return m_statement; }
    int Step() { return sqlite3_step(m_statement); }

  private:
    sqlite3_stmt* m_statement = nullptr;
    int m_rc = SQLITE_ERROR;
};

// Constant SQL only: every value goes through a bound parameter.
bool Exec(sqlite3* db, const char* sql);

// The operating system's word for an I/O failure ("File too large", "Read-only file system"),
// which SQLite's own message leaves out; empty when there is none.
std::string SystemError(sqlite3* db);

// The cause of a failure that says nothing about the file's contents: the disk, the file
// system or the permissions. Empty when the failure may be the file's own.
std::string PassingCause(int code, int systemError);

// A file: URI for the path, with the characters that URIs reserve escaped.
std::string FileUri(const std::filesystem::path& file);

// The name SQLite is given for a path: a relative path that starts with "file:" would be
// read as a URI, so it is written "./file:..." and always means the file of that name.
std::string LiteralName(const std::filesystem::path& file);

// The file's name with `suffix` added ("-wal", "-shm", "-journal", ".bak").
std::filesystem::path Beside(const std::filesystem::path& file, const char* suffix);

// Whether the file's write-ahead log exists and holds anything.
bool HasWriteAheadLog(const std::filesystem::path& file);

// Writes what the kernel holds of a file (`flags` O_RDONLY) or folder (O_RDONLY | O_DIRECTORY)
// to the disk.
bool SyncPath(const std::filesystem::path& path, int flags);

// The folder that holds `file` ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);

}  // namespace kelvara::sqlite
