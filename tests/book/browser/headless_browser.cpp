/*
 * Starts Chromium either for a single run to its end or as a child process that is sent DevTools
 * commands as JSON over two pipes. The session's constructor spawns the browser, opens a blank
 * page and attaches to it; after that the page queries go through Command, which writes one
 * message and reads until the matching answer comes. Whatever else arrives meanwhile is kept in
 * m_events, from which page loads, requests and console messages are later read. Failures are
 * recorded as test failures and handed on as null JSON, so callers test for null before they look
 * inside an answer.
 */
#include "headless_browser.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace kelvara::test_support {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// However long a page takes, no browser may hold the suite for ever.
constexpr auto kPatience = std::chrono::seconds(90);

// A descriptor moved out of the way of 0..9, so that placing the browser's pipes at 3 and 4
// never lands one on itself (dup2 onto itself would keep its close-on-exec).
int MovedUp(int fd) {
    // The copy gets the lowest free number from 10 up and the original is closed, so the caller
    // may use only the returned descriptor. Pipes opened as 3, 4, 5 and 6 become 10 to 13 if those
    // are free. Left low, the browser's write end could stand at 3 and be overwritten when its
    // read end is placed there.
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

// The result points into the strings of `texts`, which must outlive it and stay unchanged while it
// is in use. The closing null pointer is how posix_spawn finds the end of an argument or
// environment list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An inherited entry is dropped when `extra` sets the same name, since with two HOME entries a
// lookup could find the old one. Only the part before the first '=' is compared, so HOME=/root
// gives way to HOME=/tmp/x/home while HOMEPAGE=x stays.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> all;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
            return e.substr(0, e.find('=')) == name;
        });
        if (!replaced) all.push_back(text);
    }
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

}  // namespace

std::vector<std::string> BrowserFlags(const fs::path& folder) {
    const fs::path profile = folder / "profile";
    fs::create_directories(profile);
    std::vector<std::string> flags = {"--headless",
                                      "--user-data-dir=" + profile.string(),
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--disable-gpu",
                                      "--disable-quic",
                                      "--disable-extensions",
                                      "--disable-default-apps",
                                      "--no-default-browser-check"};
    // Chromium refuses to start as root with its sandbox; every other user keeps it.
    if (geteuid() == 0) flags.push_back("--no-sandbox");
    return flags;
}

std::vector<std::string> BrowserEnvironment(const fs::path& folder) {
    const fs::path home = folder / "home";
    fs::create_directories(home / "config");
    fs::create_directories(home / "cache");
    return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string()};
}

RunResult RunBrowser(const fs::path& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> all = BrowserFlags(folder);
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProcess(KELVARA_CHROMIUM, all, BrowserEnvironment(folder));
}

// The deadline is set once, here: the start, all commands, all waits for events and the browser's
// shutdown share the same 90 seconds. A long session does not get fresh time for each command.
BrowserSession::BrowserSession(const fs::path& folder)
    : m_deadline(std::chrono::steady_clock::now() + kPatience) {
    int toBrowser[2];
    int fromBrowser[2];
    if (pipe2(toBrowser, O_CLOEXEC) != 0 || pipe2(fromBrowser, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return;
    }
    const int browserReads = MovedUp(toBrowser[0]);
    m_toBrowser = MovedUp(toBrowser[1]);
    m_fromBrowser = MovedUp(fromBrowser[0]);
    const int browserWrites = MovedUp(fromBrowser[1]);

    std::vector<std::string> arguments = {KELVARA_CHROMIUM};
    const std::vector<std::string> flags = BrowserFlags(folder);
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    arguments.insert(arguments.end(), {"--remote-debugging-pipe", "about:blank"});
    std::vector<std::string> environment = EnvironmentWith(BrowserEnvironment(folder));
    const std::string log = (folder / "browser.log").string();

    // The child carries these actions out in the order they are added. dup2 leaves 3 and 4 without
    // close-on-exec, so they survive into the browser, while the high-numbered originals close at
    // exec. With --remote-debugging-pipe Chromium reads commands from 3 and writes answers to 4.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Output and errors open the log separately and so have separate file offsets; O_APPEND keeps
    // one from writing over the other.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, browserReads, 3);
    posix_spawn_file_actions_adddup2(&actions, browserWrites, 4);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    const int spawned =
        posix_spawn(&m_pid, KELVARA_CHROMIUM, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up the browser's ends. If it kept the write end open, read would never
    // report the end of the pipe after the browser exits, and Receive would wait until the
    // deadline instead.
    close(browserReads);
    close(browserWrites);
    // posix_spawn returns the error number itself. Setting m_pid back to -1 makes Command and the
    // destructor treat the session as having no browser.
    if (spawned != 0) {
        ADD_FAILURE() << KELVARA_CHROMIUM << ": " << std::strerror(spawned);
        m_pid = -1;
        return;
    }
    // Both commands go to the browser itself, as there is no page session to name yet. If either
    // fails, m_session stays empty and Started() is false.
    const json target = Command("Target.createTarget", {{"url", "about:blank"}}, false);
    if (!target.contains("targetId")) return;
    const json attached = Command("Target.attachToTarget",
                                  {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    if (!attached.contains("sessionId")) return;
    m_session = attached["sessionId"];
    // A domain reports its events only once enabled: Page for the load event, Network for
    // requests, Log and Runtime for the console. DOM comes before CSS because CSS depends on it.
    // m_session must be set by now, since these commands carry it.
    for (const char* domain : {"Page", "Network", "Log", "Runtime", "DOM", "CSS"}) {
        Command(std::string(domain) + ".enable");
    }
}

BrowserSession::~BrowserSession() {
    if (m_pid > 0) {
        if (m_toBrowser >= 0) {
            // The local name `close` hides the system call inside this block, so the descriptors
            // are closed after it. The answer to this command is not awaited; the exit of the
            // process is.
            const std::string close = json{{"id", ++m_nextId}, {"method", "Browser.close"}}.dump();
            [[maybe_unused]] const ssize_t written =
                write(m_toBrowser, close.c_str(), close.size() + 1);
        }
        // Its end, within the patience left; then it is ended.
        int status = 0;
        // waitpid gives 0 while the browser still runs, and collects it once it has ended. After
        // SIGKILL the second, blocking call does the collecting, so no zombie is left behind.
        while (waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > m_deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &status, 0);
                break;
            }
            // With no descriptors to watch, poll is just a 20 ms pause between checks.
            pollfd none{};
            poll(&none, 0, 20);
        }
    }
    if (m_toBrowser >= 0) close(m_toBrowser);
    if (m_fromBrowser >= 0) close(m_fromBrowser);
}

// Returns the next message, answer or event, and waits only if no complete one is buffered.
// Messages end in a NUL byte and a read may stop anywhere: after {"id":1}, NUL, {"me the first is
// returned and {"me stays in m_buffer for the next read to complete. Null means the deadline
// passed or the pipe closed.
json BrowserSession::Receive() {
    for (;;) {
        const std::size_t end = m_buffer.find('\0');
        if (end != std::string::npos) {
            const std::string message = m_buffer.substr(0, end);
            m_buffer.erase(0, end + 1);
            return json::parse(message);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_deadline - std::chrono::steady_clock::now());
        pollfd ready{m_fromBrowser, POLLIN, 0};
        // The time left is checked before poll because a negative timeout would make poll wait
        // without limit.
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
            ADD_FAILURE() << "the browser did not answer within " << kPatience.count() << " s";
            return json();
        }
        char chunk[65536];
        const ssize_t got = read(m_fromBrowser, chunk, sizeof chunk);
        if (got <= 0) {
            ADD_FAILURE() << "the browser closed its pipe";
            return json();
        }
        m_buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

json BrowserSession::Command(const std::string& method, const json& params, bool onPage) {
    if (m_pid <= 0) return json();
    json message = {{"id", ++m_nextId}, {"method", method}, {"params", params}};
    if (onPage) message["sessionId"] = m_session;
    const std::string text = message.dump();
    // The extra byte is the string's terminating NUL, which marks the end of the message. dump
    // escapes control characters, so no NUL can occur earlier in the text.
    if (write(m_toBrowser, text.c_str(), text.size() + 1) !=
        static_cast<ssize_t>(text.size() + 1)) {
        ADD_FAILURE() << "cannot write to the browser: " << std::strerror(errno);
        return json();
    }
    for (;;) {
        json answer = Receive();
        if (answer.is_null()) return json();
        // Events carry no id and so read as -1, which never matches, since ids count up from 1.
        // They are stored rather than dropped, as a load event may well arrive before the answer
        // to the command that caused it.
        if (answer.value("id", -1) != m_nextId) {
            m_events.push_back(std::move(answer));
            continue;
        }
        if (answer.contains("error")) {
            // A node that is not laid out has no box: the caller asks for that answer.
            if (method == "DOM.getBoxModel") return json();
            ADD_FAILURE() << method << ": " << answer["error"].dump();
            return json();
        }
        return answer["result"];
    }
}

void BrowserSession::WaitForEvent(const std::string& method) {
    for (;;) {
        // The stored events are searched before anything is read, because Command may already have
        // taken the awaited one off the pipe. When Receive gives null the wait ends without the
        // event, and the failure is already recorded.
        for (const json& event : m_events) {
            if (event.value("method", "") == method && event.value("sessionId", "") == m_session &&
                !event.contains("seen")) {
                return;
            }
        }
        json event = Receive();
        if (event.is_null()) return;
        m_events.push_back(std::move(event));
    }
}

// A scale factor of 1 makes one CSS pixel one device pixel.
void BrowserSession::SetViewport(int width, int height, bool mobile) {
    Command("Emulation.setDeviceMetricsOverride",
            {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", mobile}});
}

void BrowserSession::EmulateMedia(const std::string& media, const std::string& colorScheme) {
    // The outer braces around the feature make an array holding one object; without them the JSON
    // would be a plain object.
    Command("Emulation.setEmulatedMedia",
            {{"media", media},
             {"features", {{{"name", "prefers-color-scheme"}, {"value", colorScheme}}}}});
}

void BrowserSession::Open(const std::string& url) {
    // A load event of an earlier page does not count.
    for (json& event : m_events) event["seen"] = true;
    Command("Page.navigate", {{"url", url}});
    WaitForEvent("Page.loadEventFired");
}

// Asked anew for each query, since a navigation replaces the document and its node ids. Gives 0
// when the command fails.
int BrowserSession::DocumentNode() {
    const json document = Command("DOM.getDocument", {{"depth", 0}});
    return document.is_null() ? 0 : document["root"]["nodeId"].get<int>();
}

std::vector<std::optional<Box>> BrowserSession::Boxes(const std::string& selector) {
    std::vector<std::optional<Box>> boxes;
    const json nodes =
        Command("DOM.querySelectorAll", {{"nodeId", DocumentNode()}, {"selector", selector}});
    // An empty list means no match or a failed query; a matched element without a box still gets
    // its own empty entry, so positions follow the order of the matches.
    if (nodes.is_null()) return boxes;
    for (const json& node : nodes["nodeIds"]) {
        const json model = Command("DOM.getBoxModel", {{"nodeId", node}});
        if (model.is_null()) {
            boxes.emplace_back();
            continue;
        }
        const std::vector<double> quad = model["model"]["border"].get<std::vector<double>>();
        // The quad lists four corners as x, y pairs, which need not be upright if the element is
        // transformed. Corners (10,0), (20,10), (10,20), (0,10) give left 0, top 0, right 20,
        // bottom 20. Starting from the first corner instead of zeros keeps a box far from the
        // origin from stretching back to it.
        Box box{quad[0], quad[1], quad[0], quad[1]};
        for (std::size_t i = 0; i + 1 < quad.size(); i += 2) {
            box.left = std::min(box.left, quad[i]);
            box.right = std::max(box.right, quad[i]);
            box.top = std::min(box.top, quad[i + 1]);
            box.bottom = std::max(box.bottom, quad[i + 1]);
        }
        boxes.push_back(box);
    }
    return boxes;
}

std::string BrowserSession::ComputedStyle(const std::string& selector,
                                          const std::string& property) {
    const json node =
        Command("DOM.querySelector", {{"nodeId", DocumentNode()}, {"selector", selector}});
    // The protocol answers node id 0 when nothing matches. The result is then an empty string, as
    // it is for a failed command or a property not in the list.
    if (node.is_null() || node["nodeId"] == 0) return {};
    const json style = Command("CSS.getComputedStyleForNode", {{"nodeId", node["nodeId"]}});
    if (style.is_null()) return {};
    for (const json& entry : style["computedStyle"]) {
        if (entry["name"] == property) return entry["value"];
    }
    return {};
}

std::pair<double, double> BrowserSession::ContentSize() {
    const json metrics = Command("Page.getLayoutMetrics");
    if (metrics.is_null()) return {0, 0};
    return {metrics["cssContentSize"]["width"].get<double>(),
            metrics["cssContentSize"]["height"].get<double>()};
}

// Covers the events read so far, across all pages opened; it does not read the pipe. A URL
// requested twice is listed twice.
std::vector<std::string> BrowserSession::Requests() const {
    std::vector<std::string> urls;
    for (const json& event : m_events) {
        if (event.value("method", "") == "Network.requestWillBeSent") {
            urls.push_back(event["params"]["request"]["url"]);
        }
    }
    return urls;
}

// The prefix tells the sources apart: the level for log entries, "console." and the call's type,
// or "exception". Console arguments stay as JSON, so console.log("hi") gives console.log:
// [{"type":"string","value":"hi"}].
std::vector<std::string> BrowserSession::ConsoleMessages() const {
    std::vector<std::string> messages;
    for (const json& event : m_events) {
        const std::string method = event.value("method", "");
        if (method == "Log.entryAdded") {
            messages.push_back(event["params"]["entry"].value("level", "") + ": " +
                               event["params"]["entry"].value("text", ""));
        } else if (method == "Runtime.consoleAPICalled") {
            messages.push_back("console." + event["params"].value("type", "") + ": " +
                               event["params"]["args"].dump());
        } else if (method == "Runtime.exceptionThrown") {
            messages.push_back("exception: " + event["params"]["exceptionDetails"].dump());
        }
    }
    return messages;
}

}  // namespace kelvara::test_support
