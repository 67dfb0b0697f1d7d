// Writing a command's output file (export's CSV, render's PNG) so that a failure never looks
// like success and a file that is not ours is never replaced. Knows nothing of what is written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvara::cli {

// The system's reason for a failed write, as a message gives it: "No space left on device";
// past the file size limit the limit too ("File too large (the file size limit of this process,
// ulimit -f, is 16384 bytes)").
std::string SystemReason(int error);

// A failure's text where the system said "File too large" (EFBIG: SIGXFSZ is ignored) while
// this process has a file size limit: that limit was reached, and the text says so with its
// size, in place of "the disk is full" where it says that. Any other text as it is.
std::string WithFileSizeLimitNamed(std::string what);

// Writes `bytes` to `file`, checking every write, the sync and the close; throws
// CommandFailure naming the file and the system's reason.
// - The history and every file the store keeps beside it (its -wal, -shm and -journal, its
//   backups and theirs: KeptFileAt) are never an output: the same file by device and inode
//   where it exists, by name where it does not yet.
// - A file this user may not write is refused, as a shell redirect would refuse it.
// - A symbolic link is followed: its target is written, the link stays.
// - A regular file is replaced whole through a temporary file beside it (an unpredictable
//   name, removed on every failure) and a rename, keeping its permission bits; a failure
//   leaves the old file as it was. A file with more than one hard link, or another user's
//   file, is written in place instead, so that every name keeps seeing it and its owner stays.
// - A new file is made with the usual 0666 less the umask.
// - Any other existing file (a device, a FIFO, a pipe named as /dev/stdout or /proc/self/fd/N)
//   is written into as it is, never replaced, as `cat > PATH` would.
// - A folder or a socket is refused.
void WriteOutputFile(const std::filesystem::path& file, std::string_view bytes,
                     const std::filesystem::path& history);

}  // namespace kelvara::cli
