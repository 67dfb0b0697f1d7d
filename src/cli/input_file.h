// Reading a small input file whole (a prize table, a file of tickets): a regular file, pipe
// or device, at most a given size, and a regular file the same before and after the read.
// Knows nothing of what the file holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kelvara::cli {

// The file's bytes. Throws CommandFailure naming the file and the reason ("FILE: cannot be
// read: No such file or directory", "is a folder", "is larger than 64 MiB", "changed while it
// was read"), each ending "; nothing was changed".
std::string ReadInputFile(const std::filesystem::path& file, std::size_t largest);

}  // namespace kelvara::cli
