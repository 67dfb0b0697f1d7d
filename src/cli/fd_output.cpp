/*
 * Collects characters in a 64 KiB buffer and writes them out when it fills, on a flush and at
 * destruction, all through Drain. The first failed write leaves its errno in m_error, after which
 * no more is written, and OutputError reads it back from the stream.
 */
#include "cli/fd_output.h"

#include <unistd.h>

#include <cerrno>

namespace kelvara::cli {

FdOutputBuffer::FdOutputBuffer(int fd) : m_fd(fd), m_buffer(64 * 1024) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

FdOutputBuffer::~FdOutputBuffer() {
    Drain();
}

bool FdOutputBuffer::Drain() {
    const char* next = pbase();
    const char* end = pptr();
    // A write may take only part: if 60 of 100 bytes go, next moves on 60 and the loop sends the
    // other 40.
    while (m_error == 0 && next < end) {
        const ssize_t n = ::write(m_fd, next, static_cast<std::size_t>(end - next));
        if (n < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
        } else {
            next += n;
        }
    }
    // What could not be written is dropped: the failure is reported once, at the end.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return m_error == 0;
}

FdOutputBuffer::int_type FdOutputBuffer::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int FdOutputBuffer::sync() {
    return Drain() ? 0 : -1;
}

int OutputError(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out.rdbuf());
    return buffer != nullptr ? buffer->Error() : 0;
}

}  // namespace kelvara::cli
