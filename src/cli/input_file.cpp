/*
 * Reads a whole input into memory within a size limit and refuses a regular file that changed
 * meanwhile. The descriptor is examined first, its bytes are gathered in 64 KiB pieces until end
 * of input, and a second look is compared with the first. Failures leave through one throwing
 * helper, while the descriptor's owner closes it on the way out.
 */
#include "cli/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/cli_context.h"

namespace kelvara::cli {
namespace {

class OpenFile {
  public:
    explicit OpenFile(int fd) : m_fd(fd) {}
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Fd() const { return m_fd; }

  private:
    int m_fd;
};

// The change time counts too: a writer can set the modification time back, but not this one.
bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

}  // namespace

std::string ReadInputFile(const std::filesystem::path& file, std::size_t largest) {
    const std::string name = file.string();
    const auto fail = [&](const std::string& what) {
        throw CommandFailure(name + ": " + what + "; nothing was changed");
    };
    const OpenFile open(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (open.Fd() < 0) fail(std::string("cannot be read: ") + std::strerror(errno));
    struct stat before {};
    if (::fstat(open.Fd(), &before) != 0) {
        fail(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (S_ISDIR(before.st_mode)) fail("is a folder, not a file");
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(open.Fd(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(std::string("cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        // Tested before appending, so exactly `largest` bytes pass and one more fails.
        if (bytes.size() + static_cast<std::size_t>(n) > largest) {
            fail("is larger than " + std::to_string(largest / (1024 * 1024)) +
                 " MiB, more than such a file holds");
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (S_ISREG(before.st_mode)) {
        struct stat after {
        }, named{};
        // The descriptor reveals writes into the opened file; the path reveals another file
        // renamed over the name, which the descriptor would miss.
        if (::fstat(open.Fd(), &after) != 0 || ::stat(file.c_str(), &named) != 0 ||
            !SameVersion(before, after) || !SameVersion(before, named)) {
            fail("changed while it was read; read it again once nothing writes to it");
        }
    }
    return bytes;
}

}  // namespace kelvara::cli
