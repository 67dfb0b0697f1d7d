// Standard output as a stream over a file descriptor that keeps the system's reason for a
// failed write, so that a full disk or a closed pipe is reported with its cause. Knows
// nothing of what is written.
#pragma once

#include <ostream>
#include <streambuf>
#include <vector>

namespace kelvara::cli {

class FdOutputBuffer final : public std::streambuf {
  public:
    explicit FdOutputBuffer(int fd);
    ~FdOutputBuffer() override;
    FdOutputBuffer(const FdOutputBuffer&) = delete;
    FdOutputBuffer& operator=(const FdOutputBuffer&) = delete;

    // The errno of the first write that failed; 0 while every write has succeeded.
    int Error() const { return m_error; }

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    bool Drain();

    int m_fd;
    int m_error = 0;
    std::vector<char> m_buffer;
};

// The reason a write to `out` failed: its FdOutputBuffer's errno, else 0.
int OutputError(const std::ostream& out);

}  // namespace kelvara::cli
