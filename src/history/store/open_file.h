// A file descriptor that closes itself, for the readers that open a file by hand to compare
// what it was before and after their read.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include "history/store/csv_file_read.h"

namespace kelvara {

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

// What tells this version of a file from another: its identity, size and times.
FileReadStamp StampOf(const struct stat& status);

}  // namespace kelvara
