// Writing a command's output file (export's CSV, render's PNG) so that a failure never looks
// like success and a file that is not ours is never replaced. Knows nothing of what is written.
#pragma once

#include <filesystem>
#include <string_view>

namespace kelvara::cli {

// Writes `bytes` to `file`, checking every write, the sync and the close; throws
// CommandFailure naming the file and the system's reason.
// - A symbolic link is followed: its target is written, the link stays.
// - A regular file is replaced whole through a temporary file beside it and a rename, keeping
//   its permission bits; a failure leaves the old file as it was. A file with more than one
//   hard link is written in place instead, so that every name keeps seeing it.
// - A new file is made with the usual 0666 less the umask.
// - A device or FIFO (and so standard output by name) is written into as it is, never replaced.
// - A folder or a socket is refused.
void WriteOutputFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace kelvara::cli
