// What a hostile setting does to the window and render: X listeners, local and over TCP, that
// accept and close, send garbage, claim a setup they do not give, give one and then close or
// fall silent, or never answer, a socket file as DISPLAY, Qt's platform fallback list, a
// platform that takes no application font, a library posing as the window library, and a
// locale that writes numbers with a comma.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <tuple>
#include <vector>

#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;
using test_support::RunResult;
namespace fs = std::filesystem;

// An empty part is found in any text, so an expected word left empty would pass its check without
// the output being looked at.
bool Holds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// "minimal:freetype" as a test name: minimal_freetype.
std::string TestName(const testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        // gtest takes only letters, digits and underscores in the name of a parameterized test.
        // The cast is needed because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

// A private runtime folder (0700, as Qt wants it) and a history that does not exist.
class HostileWindow : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(m_folder / "run");
        fs::create_directories(m_folder / "data");
        // create_directories leaves the mode to the umask, so the exact 0700 is set afterwards. If
        // that fails, the ASSERT makes gtest leave out the test body.
        ASSERT_EQ(chmod((m_folder / "run").c_str(), 0700), 0);
    }

    // The environment of a window start: only what the test names is set.
    std::vector<std::string> Environment(std::vector<std::string> extra) const {
        // The defaults come first and the test's own settings after them, so a name can stand in
        // the list twice: "DISPLAY=" and later "DISPLAY=:150". The tests count on the later entry
        // winning. An empty DISPLAY or WAYLAND_DISPLAY has to count as not set; the platform list
        // cases check the messages for that.
        std::vector<std::string> environment = {
            "XDG_RUNTIME_DIR=" + (m_folder / "run").string(),
            "XDG_DATA_HOME=" + (m_folder / "data").string(),
            "KELVARA_HISTORY=" + (m_folder / "none.sqlite3").string(),
            "QT_QPA_PLATFORM=",
            "DISPLAY=",
            "WAYLAND_DISPLAY=",
            "KELVARA_QUIT_AFTER_FIRST_PAINT=1"};
        environment.insert(environment.end(), extra.begin(), extra.end());
        return environment;
    }

    // m_temp has to stay above m_folder: members are initialised in the order of their
    // declaration, and m_folder takes its value from m_temp.Path().
    test_support::TempFolder m_temp;
    fs::path m_folder = m_temp.Path();
};

// ---- X listeners that are no X server -----------------------------------------------------

enum class Listener {
    AcceptsThenCloses,
    SendsGarbage,
    NeverAnswers,
    ClaimsSuccess,     // a setup reply's "success" and nothing of one: libxcb takes it, Xlib not
    SetupThenCloses,   // a whole setup reply, then the connection closed
    SetupThenSilence,  // a whole setup reply, then no answer to any request
};

enum class Transport { Local, Tcp };

// The setup reply of a server with one 640 x 480 screen of 24 bits (TrueColor), in the byte
// order the client asks for on this machine: what Xlib and libxcb need to go on.
std::string WholeSetupReply() {
    std::string reply;
    const auto put = [&reply](unsigned long value, int bytes) {
        for (int i = 0; i < bytes; ++i) reply += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    put(1, 1), put(0, 1), put(11, 2), put(0, 2), put(29, 2);       // success, 11.0, 29 words follow
    put(0, 4), put(0x00400000, 4), put(0x001fffff, 4), put(0, 4);  // release, resource ids
    put(4, 2), put(0xffff, 2), put(1, 1), put(1, 1);  // vendor's length, 1 screen, 1 format
    put(0, 1), put(0, 1), put(32, 1), put(32, 1), put(8, 1), put(255, 1), put(0, 4);
    reply += "fake";
    put(24, 1), put(32, 1), put(32, 1), put(0, 5);                        // the pixmap format
    put(0x100, 4), put(0x20, 4), put(0xffffff, 4), put(0, 4), put(0, 4);  // the screen's root
    put(640, 2), put(480, 2), put(169, 2), put(127, 2), put(1, 2), put(1, 2);
    put(0x21, 4), put(0, 1), put(0, 1), put(24, 1), put(1, 1);  // its visual, 1 depth
    put(24, 1), put(0, 1), put(1, 2), put(0, 4);                // depth 24, 1 visual
    put(0x21, 4), put(4, 1), put(8, 1), put(256, 2);            // TrueColor
    put(0xff0000, 4), put(0xff00, 4), put(0xff, 4), put(0, 4);
    return reply;
}

// A listener where an X display number points, served by a child process: the abstract socket
// "@/tmp/.X11-unix/XN" (which libxcb tries first; nothing in the file system), or TCP port
// 6000 + N on 127.0.0.1, for the first N from 150 whose place is free.
class FakeXServer {
  public:
    explicit FakeXServer(Listener behaviour, Transport transport = Transport::Local) {
        for (int n = 150; n < 400 && m_fd < 0; ++n) {
            const int fd = transport == Transport::Local ? BindLocal(n) : BindTcp(n);
            if (fd < 0) continue;
            m_fd = fd;
            m_display = (transport == Transport::Local ? ":" : "127.0.0.1:") + std::to_string(n);
        }
        if (m_fd < 0 || behaviour == Listener::NeverAnswers) return;  // the backlog accepts
        m_child = fork();
        if (m_child == 0) Serve(behaviour);
    }
    ~FakeXServer() {
        if (m_child > 0) {
            kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }
    FakeXServer(const FakeXServer&) = delete;
    FakeXServer& operator=(const FakeXServer&) = delete;

    const std::string& Display() const { return m_display; }

  private:
    static int Listening(int fd, const sockaddr* address, socklen_t length) {
        if (fd >= 0 && bind(fd, address, length) == 0 && listen(fd, 16) == 0) return fd;
        if (fd >= 0) close(fd);
        return -1;
    }
    static int BindLocal(int n) {
        const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
        if (fs::exists(name)) return -1;  // a real server's, named in the file system
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, name.data(), name.size());
        const auto length =
            static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        return Listening(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0),
                         reinterpret_cast<const sockaddr*>(&address), length);
    }
    static int BindTcp(int n) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(6000 + n));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return Listening(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0),
                         reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    // The client's setup request, all of it: 12 bytes, then the authorization's name and data,
    // each padded to 4 bytes. Nothing left unread, so that a close sends no TCP reset that
    // could overtake the reply.
    static void ReadSetupRequest(int connection) {
        const auto readAll = [connection](unsigned char* into, std::size_t size) {
            for (std::size_t got = 0; got < size;) {
                const ssize_t n = read(connection, into + got, size - got);
                if (n <= 0) return false;
                got += static_cast<std::size_t>(n);
            }
            return true;
        };
        unsigned char head[12];
        if (!readAll(head, sizeof head)) return;
        const bool little = head[0] == 'l';
        const auto word = [&head, little](int at) {
            return little ? head[at] | head[at + 1] << 8 : head[at] << 8 | head[at + 1];
        };
        std::vector<unsigned char> rest(
            static_cast<std::size_t>((word(6) + 3) / 4 * 4 + (word(8) + 3) / 4 * 4));
        readAll(rest.data(), rest.size());
    }

    // The child: answers every connection as `behaviour` says, until the test kills it (or
    // ends without doing so). A client that has gone makes a write fail, never the child.
    [[noreturn]] void Serve(Listener behaviour) const {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        signal(SIGPIPE, SIG_IGN);
        // A setup reply header that is none: an unknown status, no more to read.
        const std::string garbage{0x42, 'g', 'a', 'r', 'b', 'a', 0, 0};
        // "Success", version 11, 8 words of nothing: no resource ids, no screen.
        std::string claim{1, 0, 11, 0, 0, 0, 8, 0};
        claim.append(32, '\0');
        const std::string whole = WholeSetupReply();
        std::vector<int> held;  // connections left open, never answered again
        for (;;) {
            const int connection = accept(m_fd, nullptr, nullptr);
            if (connection < 0) continue;
            if (behaviour != Listener::AcceptsThenCloses) {
                ReadSetupRequest(connection);
                const std::string& reply = behaviour == Listener::SendsGarbage    ? garbage
                                           : behaviour == Listener::ClaimsSuccess ? claim
                                                                                  : whole;
                (void)!write(connection, reply.data(), reply.size());
            }
            if (behaviour == Listener::SetupThenSilence) {
                held.push_back(connection);
            } else {
                close(connection);
            }
        }
    }

    int m_fd = -1;
    pid_t m_child = -1;
    std::string m_display;
};

struct ListenerCase {
    const char* name;
    Listener behaviour;
    const char* reason;
    bool shortWait;  // the probe's limit is what the case waits for: shortened to 250 ms
    // gtest finds this by argument-dependent lookup and uses it to show the parameter. Without it
    // the struct would be printed as raw bytes.
    friend void PrintTo(const ListenerCase& row, std::ostream* os) { *os << row.name; }
};

// Each listener on a local socket and over TCP.
class XListener : public HostileWindow,
                  public testing::WithParamInterface<std::tuple<ListenerCase, Transport>> {};

TEST_P(XListener, IsNamedWithItsReasonAndExitsOne) {
    const auto& [row, transport] = GetParam();
    const FakeXServer server(row.behaviour, transport);
    ASSERT_FALSE(server.Display().empty()) << "no free display number";
    // Ended after 30 seconds: a start that hangs fails the case instead of holding the suite.
    const auto limited = [] { alarm(30); };
    for (const std::string& platform : {std::string(), std::string("xcb")}) {
        const RunResult run =
            RunKelvara({},
                       Environment({"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=" + platform,
                                    row.shortWait ? "KELVARA_TEST_DISPLAY_WAIT_MS=250" : ""}),
                       limited);
        EXPECT_EQ(run.exitCode, 1) << platform << ": " << run.err;
        EXPECT_TRUE(Holds(run.err, "cannot open the X display " + server.Display() + " (DISPLAY)"))
            << run.err;
        EXPECT_TRUE(Holds(run.err, row.reason)) << run.err;
    }
}

const ListenerCase kListeners[] = {
    {"AcceptsThenCloses", Listener::AcceptsThenCloses, "the X connection setup failed", false},
    {"SendsGarbage", Listener::SendsGarbage, "the X connection setup failed", false},
    {"NeverAnswers", Listener::NeverAnswers, "did not answer its setup within 250 ms", true},
    {"ClaimsSuccess", Listener::ClaimsSuccess,
     "what answers there is no X server (its setup reply ", false},
    {"SetupThenCloses", Listener::SetupThenCloses, "closed the connection after its setup", false},
    {"SetupThenSilence", Listener::SetupThenSilence,
     "answered its setup but not a request within 250 ms", true},
};

std::string ListenerName(const testing::TestParamInfo<XListener::ParamType>& info) {
    const auto& [row, transport] = info.param;
    return std::string(transport == Transport::Tcp ? "Tcp" : "") + row.name;
}

INSTANTIATE_TEST_SUITE_P(Listeners, XListener,
                         testing::Combine(testing::ValuesIn(kListeners),
                                          testing::Values(Transport::Local, Transport::Tcp)),
                         ListenerName);

TEST_F(HostileWindow, ASocketFileFollowedByADisplayNumberIsRefusedWithTheForm) {
    const FakeXServer server(Listener::AcceptsThenCloses);
    // Display() is ":150", say; substr(1) drops the colon and the value becomes
    // "/tmp/.X11-unix/X150:0".
    const std::string display = "/tmp/.X11-unix/X" + server.Display().substr(1) + ":0";
    const RunResult run = RunKelvara({}, Environment({"DISPLAY=" + display}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Holds(run.err, "cannot open the X display " + display)) << run.err;
    EXPECT_TRUE(Holds(run.err, "write it as :N")) << run.err;
}

// ---- Qt's platform fallback list ----------------------------------------------------------

struct PlatformCase {
    const char* name;
    const char* platform;
    bool xListener;  // DISPLAY names a listener that closes; else DISPLAY is not set
    // Parts of the error output that must all be there. Each is looked for on its own, so their
    // order is not checked.
    std::vector<std::string> words;
    friend void PrintTo(const PlatformCase& row, std::ostream* os) { *os << row.name; }
};

class PlatformList : public HostileWindow, public testing::WithParamInterface<PlatformCase> {};

TEST_P(PlatformList, NamesEveryPlatformThatFailed) {
    const FakeXServer server(Listener::AcceptsThenCloses);
    const PlatformCase& row = GetParam();
    // A row without a listener passes an empty DISPLAY, though the server above is running all the
    // same.
    const RunResult run = RunKelvara(
        {}, Environment({std::string("QT_QPA_PLATFORM=") + row.platform,
                         row.xListener ? "DISPLAY=" + server.Display() : std::string("DISPLAY=")}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (const std::string& word : row.words) {
        EXPECT_TRUE(Holds(run.err, word)) << word << " not in: " << run.err;
    }
}

// The expected "xcb: the X display :" ends at the colon because the number after it depends on
// which one was free. In the last row the options are cut off: "xcb:nomitshm" is reported as
// "xcb".
INSTANTIATE_TEST_SUITE_P(Lists, PlatformList,
                         testing::Values(PlatformCase{"WaylandThenXWithNoDisplay",
                                                      "wayland;xcb",
                                                      false,
                                                      {"QT_QPA_PLATFORM=wayland;xcb",
                                                       "wayland: WAYLAND_DISPLAY is not set",
                                                       "xcb: DISPLAY is not set"}},
                                         PlatformCase{"WaylandThenXWithABadServer",
                                                      "wayland;xcb",
                                                      true,
                                                      {"wayland: WAYLAND_DISPLAY is not set",
                                                       "xcb: the X display :", "setup failed"}},
                                         PlatformCase{"XWithOptionsThenWayland",
                                                      "xcb:nomitshm;wayland-egl",
                                                      true,
                                                      {"xcb: the X display :",
                                                       "wayland-egl: WAYLAND_DISPLAY is not set"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A real X server (Debian's Xvfb), started for the test and ready when it names its display.
class Xvfb {
  public:
    Xvfb() {
        int ends[2];
        if (pipe(ends) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            test_support::RestoreDefaultSignals();
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "800x600x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        char c = 0;
        while (read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) m_display = ":" + number;
    }
    ~Xvfb() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& Display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

TEST_F(HostileWindow, WaylandThenXStartsOnXWhenOnlyXIsThere) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const Xvfb server;
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    // WAYLAND_DISPLAY is left empty, so exit code 0 means that the program went past the first
    // entry of the list and started on xcb.
    const RunResult run =
        RunKelvara({}, Environment({"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=" + server.Display()}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(Holds(run.err, "DISPLAY is not set")) << run.err;
}

// ---- a platform without application fonts -------------------------------------------------

class NoFontPlatform : public HostileWindow, public testing::WithParamInterface<const char*> {};

TEST_P(NoFontPlatform, IsRefusedWithAMessageInsteadOfACrash) {
    const RunResult run =
        RunKelvara({}, Environment({std::string("QT_QPA_PLATFORM=") + GetParam()}));
    EXPECT_EQ(run.exitCode, 1) << run.err;
    // The text ends at "minimal", so it fits both parameters, whether or not the message repeats
    // the option after the colon.
    EXPECT_TRUE(Holds(run.err, "the window's font cannot be registered on the Qt platform minimal"))
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Platforms, NoFontPlatform, testing::Values("minimal", "minimal:freetype"),
                         TestName);

// ---- a library posing as the window library -----------------------------------------------

struct ForeignCase {
    const char* name;
    const char* library;
    // The text that follows the library's path and a colon in the error output.
    const char* reason;
    friend void PrintTo(const ForeignCase& row, std::ostream* os) { *os << row.name; }
};

class ForeignLibrary : public HostileWindow, public testing::WithParamInterface<ForeignCase> {};

// The program copied into a folder with the foreign library beside it, where it looks first.
TEST_P(ForeignLibrary, IsRefusedWithItsPathAndNothingIsWritten) {
    const fs::path program = m_folder / "kelvara";
    const fs::path library = m_folder / "libkelvara_gui.so";
    // copy_file throws if the target exists, so the copies are made once, before the loop, in this
    // test's own folder.
    fs::copy_file(KELVARA_EXE, program);
    fs::copy_file(GetParam().library, library);
    const fs::path png = m_folder / "main.png";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"render", "main", "--output", png.string()},
          std::vector<std::string>{}}) {
        // RunKelvara runs the built program; this copy is run through the same shell-free path,
        // its signals already at their defaults.
        const RunResult run = RunKelvara(
            arguments, Environment({"QT_QPA_PLATFORM=offscreen"}), [&program, &arguments] {
                // argv needs the program as its first entry and a null pointer as its last. The
                // const_casts are there for execv's signature; it does not change the strings.
                std::vector<char*> argv{const_cast<char*>(program.c_str())};
                for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                execv(program.c_str(), argv.data());
                // Reached only if execv fails; 127 then fails the check for exit code 1, so a copy
                // that did not run cannot pass as a refusal.
                _exit(127);
            });
        const std::string what = arguments.empty() ? "window" : "render";
        EXPECT_EQ(run.exitCode, 1) << what << ": " << run.err;
        EXPECT_TRUE(Holds(run.err, library.string() + ": " + GetParam().reason))
            << what << ": " << run.err;
        EXPECT_FALSE(fs::exists(png));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ForeignLibrary,
    testing::Values(ForeignCase{"EntryReturnsNull", KELVARA_FOREIGN_NULL_LIBRARY,
                                "its entry point returns no table"},
                    ForeignCase{"ForeignTable", KELVARA_FOREIGN_TABLE_LIBRARY,
                                "not this program's window library"},
                    ForeignCase{"AnotherVersion", KELVARA_FOREIGN_VERSION_LIBRARY,
                                "a window library of another version"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- locales that write a decimal comma ---------------------------------------------------

bool LocaleInstalled(const char* name) {
    // newlocale only loads the locale and returns null if it is missing. Unlike setlocale it
    // leaves the test program's own locale as it was.
    locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return false;
    freelocale(locale);
    return true;
}

class CommaLocale : public HostileWindow, public testing::WithParamInterface<const char*> {};

// The views draw every number as they do in the C locale: the same picture, pixel for pixel.
TEST_P(CommaLocale, DrawsTheSamePictureAsTheCLocale) {
    // A program that is asked for a missing locale usually stays in the C locale, and the
    // comparison would then pass without showing anything.
    if (!LocaleInstalled(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
    for (const char* view : {"regression", "frequency", "chart", "trend", "skips"}) {
        const fs::path plain = m_folder / (std::string(view) + "-c.png");
        const fs::path local = m_folder / (std::string(view) + "-local.png");
        const RunResult c =
            RunKelvara({"render", view, "--output", plain.string()}, Environment({"LC_ALL=C"}));
        // ASSERT, not EXPECT: without both pictures there is nothing to compare.
        ASSERT_EQ(c.exitCode, 0) << c.err;
        const RunResult comma = RunKelvara({"render", view, "--output", local.string()},
                                           Environment({std::string("LC_ALL=") + GetParam()}));
        ASSERT_EQ(comma.exitCode, 0) << comma.err;
        // The files are compared byte by byte. EXPECT_TRUE around == keeps a failure from printing
        // the content of two pictures.
        EXPECT_TRUE(test_support::ReadBytes(plain.string()) ==
                    test_support::ReadBytes(local.string()))
            << view << " differs under " << GetParam();
    }
}

// Both locales write 1.5 as 1,5. TestName is needed for the dash and the dot: "de_DE.UTF-8"
// becomes de_DE_UTF_8.
INSTANTIATE_TEST_SUITE_P(Locales, CommaLocale, testing::Values("de_DE.UTF-8", "tr_TR.UTF-8"),
                         TestName);

}  // namespace
}  // namespace kelvara
