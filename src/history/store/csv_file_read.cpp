/*
 * Streams a CSV file once through both a SHA-256 digest and the CSV reader, then decides whether
 * the bytes seen belong to a single version of the file. The first stamp is taken before any byte
 * is read, and two more follow the last read, one through the descriptor and one through the name.
 * If the stamps agree but the times are too fresh to prove anything, the bytes are digested a
 * second time. Parsed results are handed over only after these checks; a failure on the way
 * returns a fresh result with just a status and a message.
 */
#include "history/store/csv_file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "history/store/file_digest.h"

namespace kelvara {
namespace {

constexpr std::size_t kPiece = 64 * 1024;

// Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
std::int64_t Nanoseconds(const timespec& time) {
    return std::int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec;
}

FileReadStamp StampOf(const struct stat& status) {
    return {status.st_dev, status.st_ino, status.st_size, Nanoseconds(status.st_mtim),
            Nanoseconds(status.st_ctim)};
}

// Closes the descriptor on every return path of the reading. Copying is deleted because two owners
// would close the same number twice.
class OpenFile {
  public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

CsvFileRead Failed(CsvFileStatus status, std::string failure) {
    CsvFileRead result;
    result.status = status;
    result.failure = std::move(failure);
    return result;
}

// What differs between the stamp taken before the reading and one taken after, in words; empty
// where nothing does.
std::string Difference(const FileReadStamp& before, const FileReadStamp& after,
                       const FileReadStamp& named) {
    // Identity comes first, since the size and times of another file say nothing about this one.
    if (named.device != before.device || named.inode != before.inode) {
        return "its name now stands for another file";
    }
    if (after.size != before.size || named.size != before.size) {
        // The name's size wins when it differs: 100 before, 100 after and 120 by name reports 120.
        const off_t now = named.size != before.size ? named.size : after.size;
        return "its size went from " + std::to_string(before.size) + " to " + std::to_string(now) +
               " bytes";
    }
    if (!(after == before) || !(named == before)) return "it was written to";
    return {};
}

// The SHA-256 of the file's bytes as they are now, read again from the start; empty where a
// read fails.
std::string DigestAgain(int fd, std::uint64_t& bytes) {
    Sha256 digest;
    std::vector<char> buffer(kPiece);
    bytes = 0;
    for (;;) {
        // pread takes its own offset, so it starts at 0 although the first reading moved the
        // descriptor's position. `bytes` is both that offset and the count.
        const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(bytes));
        if (n < 0 && errno == EINTR) continue;
        // An empty string never equals a 64-digit digest, so the caller takes a failed read for a
        // change.
        if (n < 0) return {};
        if (n == 0) return digest.HexDigest();
        digest.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        bytes += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

CsvFileRead ReadHistoryCsvFile(const std::filesystem::path& file, const CsvReadOptions& options,
                               const CsvFileReadHooks& hooks) {
    const std::string name = file.string();
    // The variable hides the function of the same name, hence the leading ::. O_NOCTTY keeps a
    // terminal given as the file from becoming the controlling one.
    const OpenFile open(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (open.Fd() < 0) {
        return Failed(CsvFileStatus::NotOpened, name + ": cannot be read: " + std::strerror(errno));
    }
    struct stat before {};
    if (::fstat(open.Fd(), &before) != 0) {
        return Failed(CsvFileStatus::ReadFailed,
                      name + ": cannot be read: " + std::strerror(errno) + "; nothing was changed");
    }
    // A folder opens read-only without error and would fail only at the first read, with a less
    // helpful message.
    if (S_ISDIR(before.st_mode)) {
        return Failed(CsvFileStatus::Folder,
                      name + ": is a folder, not a CSV file; nothing was changed");
    }
    // The file's times come from this clock: a change within its present tick may leave them.
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &started);

    CsvFileRead result;
    HistoryCsvReader reader(options);
    Sha256 digest;
    bool wholeFile = false;
    std::vector<char> buffer(kPiece);
    for (;;) {
        const ssize_t n = ::read(open.Fd(), buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return Failed(
                CsvFileStatus::ReadFailed,
                name + ": cannot be read: " + std::strerror(errno) + "; nothing was changed");
        }
        if (n == 0) {
            // Stays false when the reader stops early: the digest then covers only part of the
            // file, and one of the whole could not be compared with it.
            wholeFile = true;
            break;
        }
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        // Digested before the reader can stop the loop, so the last piece counts in both the
        // digest and `bytes`.
        digest.Feed(bytes);
        result.bytes += static_cast<std::uint64_t>(n);
        const bool more = reader.Feed(bytes);
        if (hooks.afterRead) hooks.afterRead(result.bytes);
        if (!more) break;
    }
    result.sha256 = digest.HexDigest();

    // A pipe or a device has no version to compare: what came is what was read.
    if (S_ISREG(before.st_mode)) {
        struct stat after {
        }, named{};
        if (::fstat(open.Fd(), &after) != 0 || ::stat(file.c_str(), &named) != 0) {
            return Failed(CsvFileStatus::ChangedWhileRead,
                          name + ": changed while it was read (it cannot be looked at again: " +
                              std::strerror(errno) + "); nothing was changed");
        }
        std::string difference = Difference(StampOf(before), StampOf(after), StampOf(named));
        // With a start at 10.004 s, a change time of 10.004 s forces the second reading, while
        // 10.000 s does not.
        if (difference.empty() && wholeFile &&
            Nanoseconds(before.st_ctim) >= Nanoseconds(started)) {
            std::uint64_t bytesAgain = 0;
            // The digest call must stay on the left: it sets `bytesAgain`, which the right side
            // compares.
            if (DigestAgain(open.Fd(), bytesAgain) != result.sha256 || bytesAgain != result.bytes) {
                difference = "its bytes are no longer those read";
            }
        }
        if (!difference.empty()) {
            return Failed(CsvFileStatus::ChangedWhileRead,
                          name + ": changed while it was read (" + difference +
                              "); import it again once nothing writes to it; nothing was changed");
        }
    }
    result.read = reader.Finish();
    return result;
}

}  // namespace kelvara
