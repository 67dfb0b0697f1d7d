#include "cli/display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace kelvara::cli {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Waits a little for a socket connect started without blocking; true when it answered.
bool Connected(int fd, int rc) {
    if (rc == 0) return true;
    if (errno != EINPROGRESS) return false;
    constexpr int kWaitMs = 3000;
    pollfd wait{fd, POLLOUT, 0};
    if (::poll(&wait, 1, kWaitMs) != 1) return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool ConnectUnix(const std::string& path, bool abstract) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    const bool ok =
        Connected(fd, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length));
    ::close(fd);
    return ok;
}

bool ConnectTcp(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    bool ok = false;
    for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        ok = Connected(fd, ::connect(fd, a->ai_addr, a->ai_addrlen));
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return ok;
}

// Whether an X server answers at DISPLAY ("[host]:N[.S]"): its local socket, or its TCP port
// for a remote host. Only a connect: nothing of the X protocol, no library.
bool XServerAnswers(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 5) {
        return false;
    }
    if (host.empty() || host == "unix") {
        const std::string socket = "/tmp/.X11-unix/X" + number;
        return ConnectUnix(socket, true) || ConnectUnix(socket, false);
    }
    if (host.front() == '/') return ConnectUnix(display.substr(0, colon), false);  // launchd
    return ConnectTcp(host, 6000 + std::stoi(number));
}

bool WaylandAnswers(const std::string& display) {
    if (!display.empty() && display.front() == '/') return ConnectUnix(display, false);
    const std::string runtime = Environment("XDG_RUNTIME_DIR");
    return !runtime.empty() && ConnectUnix(runtime + "/" + display, false);
}

}  // namespace

// Qt aborts when its platform cannot reach a display; the reason is said here instead,
// before any Qt object exists. Empty when the window can be shown.
std::optional<std::string> DisplayProblem() {
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const std::string x = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    const bool wantsX = platform.empty() || platform.rfind("xcb", 0) == 0;
    const bool wantsWayland = platform.empty() || platform.rfind("wayland", 0) == 0;
    // Another platform (offscreen, vnc, eglfs, a list of choices) is Qt's to judge.
    if (!wantsX && !wantsWayland) return std::nullopt;
    if (wantsX && !x.empty() && XServerAnswers(x)) return std::nullopt;
    if (wantsWayland && !wayland.empty() && WaylandAnswers(wayland)) return std::nullopt;

    std::string named;
    if (wantsX && !x.empty()) named = "the X display " + x + " (DISPLAY)";
    if (wantsWayland && !wayland.empty()) {
        named += (named.empty() ? "" : " nor ") +
                 ("the Wayland display " + wayland + " (WAYLAND_DISPLAY)");
    }
    if (named.empty()) {
        return "no display to show the window on (DISPLAY is not set); the commands work "
               "without one, see kelvara --help";
    }
    return "cannot open " + named +
           ": nothing answers there; the commands work without a "
           "display, see kelvara --help";
}

}  // namespace kelvara::cli
