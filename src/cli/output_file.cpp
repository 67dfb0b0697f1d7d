#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/cli_context.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// Enough links for any sane chain, few enough to stop a loop (the kernel's own limit).
constexpr int kMostLinks = 40;

[[noreturn]] void Fail(const fs::path& file, const std::string& what) {
    throw CommandFailure(file.string() + ": " + what);
}

[[noreturn]] void FailErrno(const fs::path& file, int error) {
    Fail(file, std::string("cannot be written: ") + std::strerror(error));
}

// The file a chain of symbolic links ends at; the path itself when it is not a link. The end
// need not exist: a dangling link makes its target.
fs::path FollowLinks(const fs::path& file) {
    fs::path current = file;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat status {};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::error_code error;
        const fs::path target = fs::read_symlink(current, error);
        if (error) Fail(file, "cannot follow the link: " + error.message());
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    FailErrno(file, ELOOP);
}

// Every byte, or the reason why not.
int WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes and closes fd; a regular file is also synced, so that a rename after it is safe.
int WriteAndClose(int fd, std::string_view bytes, bool sync) {
    int error = WriteAll(fd, bytes);
    if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// A device or FIFO: written into as it is.
void WriteInto(const fs::path& shown, const fs::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailErrno(shown, errno);
    if (const int error = WriteAndClose(fd, bytes, false); error != 0) FailErrno(shown, error);
}

// A regular file that other names share: truncated and written where it is.
void WriteInPlace(const fs::path& shown, const fs::path& target, std::string_view bytes) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailErrno(shown, errno);
    if (const int error = WriteAndClose(fd, bytes, true); error != 0) FailErrno(shown, error);
}

// A new or single-named regular file: a temporary file beside it, renamed into place.
void ReplaceWhole(const fs::path& shown, const fs::path& target, std::string_view bytes,
                  const struct stat* existing) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temporary =
        folder / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()));
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        const int error = errno;
        // A writable file in a folder that is not: written where it is, as a shell would.
        if (error == EACCES && existing != nullptr && ::access(target.c_str(), W_OK) == 0) {
            WriteInPlace(shown, target, bytes);
            return;
        }
        FailErrno(shown, error);
    }
    int error = 0;
    if (existing != nullptr) {
        // The replacement keeps the file's owner where this process may give it, and its mode.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            // Not the owner: the file becomes this user's, as with any editor's save.
        }
        if (::fchmod(fd, existing->st_mode & 07777) != 0) error = errno;
    }
    if (error == 0) {
        error = WriteAndClose(fd, bytes, true);
    } else {
        ::close(fd);
    }
    if (error == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        FailErrno(shown, error);
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

}  // namespace

void WriteOutputFile(const fs::path& file, std::string_view bytes) {
    const fs::path target = FollowLinks(file);
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) FailErrno(file, errno);
        ReplaceWhole(file, target, bytes, nullptr);
        return;
    }
    if (S_ISDIR(status.st_mode)) Fail(file, "is a folder; give a file name");
    if (S_ISSOCK(status.st_mode)) Fail(file, "is a socket; not written");
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode)) {
        WriteInto(file, target, bytes);
        return;
    }
    if (status.st_nlink > 1) {
        WriteInPlace(file, target, bytes);
        return;
    }
    ReplaceWhole(file, target, bytes, &status);
}

}  // namespace kelvara::cli
