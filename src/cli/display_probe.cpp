#include "cli/display_probe.h"

#include <dlfcn.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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

// The screen that DISPLAY ("[host]:N[.S]") names: S, 0 without it.
int ScreenNumber(const std::string& display) {
    const std::size_t colon = display.rfind(':');
    const std::size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
    if (dot == std::string::npos) return 0;
    const std::string number = display.substr(dot + 1);
    if (number.empty() || number.size() > 5 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return std::stoi(number);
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

// What libxcb's connection error says, in words.
std::string XcbReason(int error) {
    switch (error) {
        case XCB_CONN_ERROR:
            return "the X connection setup failed (the server closed it, sent what is not X, or "
                   "refused the authorization)";
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
            return "the X server lacks an extension that is needed";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "there is not enough memory for the X connection";
        case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
            return "the X server refused a request's length";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "the display name cannot be read as [host]:N[.S]";
        case XCB_CONN_CLOSED_INVALID_SCREEN:
            return "the X server has no such screen";
        default:
            return "the X connection failed (libxcb error " + std::to_string(error) + ")";
    }
}

// The calls of libxcb that a connection setup and one request need, loaded only for the
// window: the commands that show nothing never load it.
struct XcbCalls {
    using Connect = xcb_connection_t* (*)(const char*, int*);
    using HasError = int (*)(xcb_connection_t*);
    using Disconnect = void (*)(xcb_connection_t*);
    using GetSetup = const xcb_setup_t* (*)(xcb_connection_t*);
    using GetInputFocus = xcb_get_input_focus_cookie_t (*)(xcb_connection_t*);
    using GetInputFocusReply = xcb_get_input_focus_reply_t* (*)(xcb_connection_t*,
                                                                xcb_get_input_focus_cookie_t,
                                                                xcb_generic_error_t**);
    Connect connect = nullptr;
    HasError hasError = nullptr;
    Disconnect disconnect = nullptr;
    GetSetup getSetup = nullptr;
    GetInputFocus getInputFocus = nullptr;
    GetInputFocusReply getInputFocusReply = nullptr;
};

template <typename Call>
bool Load(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    return call != nullptr;
}

// Loaded by the thread that starts the probe, before it starts: the loader is one lock, and a
// probe that waited for it behind the window library's load would finish only after it.
// Empty where libxcb is not there: Qt's xcb platform cannot start either, and Qt says why.
std::optional<XcbCalls> LoadXcb() {
    void* library = ::dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    XcbCalls calls;
    if (!Load(library, "xcb_connect", calls.connect) ||
        !Load(library, "xcb_connection_has_error", calls.hasError) ||
        !Load(library, "xcb_disconnect", calls.disconnect) ||
        !Load(library, "xcb_get_setup", calls.getSetup) ||
        !Load(library, "xcb_get_input_focus", calls.getInputFocus) ||
        !Load(library, "xcb_get_input_focus_reply", calls.getInputFocusReply)) {
        return std::nullopt;
    }
    return calls;
}

constexpr int kSetupWaitMs = 5000;

// The time an X server has for its setup and one request: 5 seconds, or less for a test
// (KELVARA_TEST_DISPLAY_WAIT_MS, see the header).
int SetupWaitMs() {
    const std::string hook = Environment("KELVARA_TEST_DISPLAY_WAIT_MS");
    if (hook.empty() || hook.size() > 4 ||
        hook.find_first_not_of("0123456789") != std::string::npos) {
        return kSetupWaitMs;
    }
    const int ms = std::stoi(hook);
    return ms > 0 && ms < kSetupWaitMs ? ms : kSetupWaitMs;
}

std::string WaitText(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

// What Xlib checks of a setup reply that libxcb has taken whole (8 bytes and `length` words):
// the protocol's version, resource ids to make, and every part (the vendor, the pixmap formats,
// each screen with its depths and their visuals) inside the reply's own length, and a screen at
// least. Empty when it holds; else what is wrong, in words.
std::optional<std::string> SetupReplyProblem(const xcb_setup_t& setup) {
    // Only the first 8 bytes (up to `length`) are there whatever the reply says.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&setup);
    const std::size_t size = 8 + std::size_t{setup.length} * 4;
    if (setup.protocol_major_version != 11) {
        return "its setup reply is for X protocol version " +
               std::to_string(setup.protocol_major_version) + ", not 11";
    }
    if (size < sizeof(xcb_setup_t)) return "its setup reply is shorter than one";
    if (setup.resource_id_mask == 0) return "its setup reply gives no resource ids";
    std::size_t at = 0;
    // Steps over the next `length` bytes; false where they are not all inside the reply.
    const auto take = [&at, size](std::size_t length) {
        if (length > size - at) return false;
        at += length;
        return true;
    };
    bool fits = take(sizeof(xcb_setup_t)) && take((std::size_t{setup.vendor_len} + 3) / 4 * 4) &&
                take(std::size_t{setup.pixmap_formats_len} * sizeof(xcb_format_t));
    for (int s = 0; fits && s < setup.roots_len; ++s) {
        xcb_screen_t root;
        fits = take(sizeof root);
        if (!fits) break;
        std::memcpy(&root, bytes + at - sizeof root, sizeof root);
        for (int d = 0; fits && d < root.allowed_depths_len; ++d) {
            xcb_depth_t depth;
            fits = take(sizeof depth);
            if (!fits) break;
            std::memcpy(&depth, bytes + at - sizeof depth, sizeof depth);
            fits = take(std::size_t{depth.visuals_len} * sizeof(xcb_visualtype_t));
        }
    }
    if (!fits) return "its setup reply's parts do not fit its length";
    if (setup.roots_len == 0) return "its setup reply names no screen";
    return std::nullopt;
}

// A whole X connection setup, as Qt's xcb platform will make it, and one request answered, on
// a thread of its own so that a server that never answers costs a time limit instead of a hung
// window. Such a thread is left blocked in its read and goes with the process, which ends with
// the reason; there is nothing of it to share but its answer. Empty when it succeeded, else the
// reason.
std::optional<std::string> XSetupProblem(const std::string& display,
                                         const std::optional<XcbCalls>& xcb) {
    if (!xcb) return std::nullopt;
    const XcbCalls calls = *xcb;
    const int screen = ScreenNumber(display);

    struct Answer {
        std::mutex mutex;
        std::condition_variable given;
        bool done = false;
        bool setUp = false;  // the setup is through; the request is asked
        std::optional<std::string> problem;
    };
    const auto answer = std::make_shared<Answer>();
    std::thread setup([answer, display, screen, calls] {
        // A server that closes mid-setup makes libxcb's write raise SIGPIPE at the thread that
        // wrote: held back here, the write fails with EPIPE and the setup says so.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // Without a screen asked for: libxcb would look for it in a reply that it has not
        // checked. The reply is checked here first, then the screen.
        xcb_connection_t* connection = calls.connect(display.c_str(), nullptr);
        std::optional<std::string> problem;
        if (const int error = calls.hasError(connection); error != 0) {
            problem = XcbReason(error);
        } else {
            const xcb_setup_t& reply = *calls.getSetup(connection);
            if (const std::optional<std::string> malformed = SetupReplyProblem(reply)) {
                problem = "what answers there is no X server (" + *malformed + ")";
            } else if (screen >= reply.roots_len) {
                problem = "the X server has no screen " + std::to_string(screen) + " (it has " +
                          std::to_string(reply.roots_len) + ")";
            }
        }
        if (!problem) {
            {
                const std::lock_guard lock(answer->mutex);
                answer->setUp = true;
            }
            // Xlib's open and Qt's start ask and wait: a server that answers no request would
            // hold the window forever.
            xcb_generic_error_t* error = nullptr;
            xcb_get_input_focus_reply_t* reply =
                calls.getInputFocusReply(connection, calls.getInputFocus(connection), &error);
            if (reply == nullptr && error == nullptr) {
                problem =
                    "the X server closed the connection after its setup, before it "
                    "answered a request";
            }
            std::free(reply);
            std::free(error);
        }
        calls.disconnect(connection);
        const std::lock_guard lock(answer->mutex);
        answer->problem = std::move(problem);
        answer->done = true;
        answer->given.notify_one();
    });
    const int waitMs = SetupWaitMs();
    std::unique_lock lock(answer->mutex);
    if (!answer->given.wait_for(lock, std::chrono::milliseconds(waitMs),
                                [&answer] { return answer->done; })) {
        const bool setUp = answer->setUp;
        lock.unlock();
        setup.detach();
        if (setUp) {
            return "the X server answered its setup but not a request within " + WaitText(waitMs);
        }
        return "the X server accepted the connection but did not answer its setup within " +
               WaitText(waitMs);
    }
    std::optional<std::string> problem = std::move(answer->problem);
    lock.unlock();
    setup.join();
    return problem;
}

// Why Qt's xcb platform could not start on DISPLAY; empty when it can.
std::optional<std::string> XProblem(const std::string& display,
                                    const std::optional<XcbCalls>& xcb) {
    if (display.empty()) return "DISPLAY is not set";
    const std::string named = "the X display " + display + " (DISPLAY): ";
    // A file name before the display number (/tmp/.X11-unix/X0:0) is macOS's launchd form,
    // which Xlib on Linux does not read.
    if (display.front() == '/') {
        return named + "a socket file's name is not a display name on Linux; write it as :N";
    }
    if (!XServerAnswers(display)) return named + "nothing answers there";
    if (const std::optional<std::string> setup = XSetupProblem(display, xcb)) {
        return named + *setup;
    }
    return std::nullopt;
}

std::optional<std::string> WaylandProblem(const std::string& display) {
    if (display.empty()) return "WAYLAND_DISPLAY is not set";
    if (!WaylandAnswers(display)) {
        return "the Wayland display " + display + " (WAYLAND_DISPLAY): nothing answers there";
    }
    return std::nullopt;
}

// The platform names of QT_QPA_PLATFORM, a list separated by ';', each without its ":options".
std::vector<std::string> PlatformNames(const std::string& value) {
    std::vector<std::string> names;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = value.find(';', start);
        std::string entry = value.substr(start, end == std::string::npos ? end : end - start);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) names.push_back(entry);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

constexpr const char* kWithoutDisplay = "; the commands work without a display, see kelvara --help";

// Qt aborts when its platform cannot reach a display; the reason is said here instead,
// before any Qt object exists. Empty when the window can be shown.
std::optional<std::string> DisplayProblem(const std::optional<XcbCalls>& xcb) {
    const std::string platform = Environment("QT_QPA_PLATFORM");
    const std::string x = Environment("DISPLAY");
    const std::string wayland = Environment("WAYLAND_DISPLAY");
    const std::vector<std::string> names = PlatformNames(platform);

    if (names.empty()) {
        // Qt's own choice: X, or Wayland where there is no X.
        const std::optional<std::string> xProblem = XProblem(x, xcb);
        if (!xProblem) return std::nullopt;
        const std::optional<std::string> waylandProblem = WaylandProblem(wayland);
        if (!waylandProblem) return std::nullopt;
        if (x.empty() && wayland.empty()) {
            return "no display to show the window on (DISPLAY is not set); the commands work "
                   "without one, see kelvara --help";
        }
        std::string named;
        if (!x.empty()) named = *xProblem;
        if (!wayland.empty()) named += (named.empty() ? "" : " nor ") + *waylandProblem;
        return "cannot open " + named + kWithoutDisplay;
    }

    // Qt tries the platforms in their order and takes the first that starts.
    std::string failures;
    for (const std::string& name : names) {
        std::optional<std::string> problem;
        if (name == "xcb") {
            problem = XProblem(x, xcb);
        } else if (name.rfind("wayland", 0) == 0) {
            problem = WaylandProblem(wayland);
        } else {
            return std::nullopt;  // another platform (offscreen, vnc, eglfs) is Qt's to judge
        }
        if (!problem) return std::nullopt;
        failures += (failures.empty() ? "" : "; ") + name + ": " + *problem;
    }
    if (names.size() == 1) {
        const bool unset = failures.ends_with("is not set");
        if (unset) {
            return "no display to show the window on (" + failures.substr(names[0].size() + 2) +
                   ", QT_QPA_PLATFORM=" + platform +
                   "); the commands work without one, see "
                   "kelvara --help";
        }
        return "cannot open " + failures.substr(names[0].size() + 2) + kWithoutDisplay;
    }
    return "cannot open any platform of QT_QPA_PLATFORM=" + platform + " (" + failures + ")" +
           kWithoutDisplay;
}

}  // namespace

std::future<std::optional<std::string>> StartDisplayProbe() {
    return std::async(std::launch::async, [xcb = LoadXcb()] { return DisplayProblem(xcb); });
}

}  // namespace kelvara::cli
