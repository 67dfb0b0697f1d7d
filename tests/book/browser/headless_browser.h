// Debian's Chromium, headless, as the report book's browser tests use it: one run to its end
// for --dump-dom, --screenshot and --print-to-pdf, or a session driven through the DevTools
// protocol over a pipe (no port, no script in the page) that lays a page out at a width and
// reports its boxes, its requests and its console. Every run has a fresh profile and home in
// a folder of its own and the network features off; --no-sandbox only for root, who cannot
// start Chromium without it. Knows nothing of the report book.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace kelvara::test_support {

// The browser's own flags for every run, with a profile folder made for it under `folder`.
std::vector<std::string> BrowserFlags(const std::filesystem::path& folder);
// HOME and the XDG folders inside `folder`, so that the browser writes nothing elsewhere.
std::vector<std::string> BrowserEnvironment(const std::filesystem::path& folder);

// Runs the browser once with `arguments` after its flags, to its end.
RunResult RunBrowser(const std::filesystem::path& folder,
                     const std::vector<std::string>& arguments);

struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

class BrowserSession {
  public:
    explicit BrowserSession(const std::filesystem::path& folder);
    ~BrowserSession();
    BrowserSession(const BrowserSession&) = delete;
    BrowserSession& operator=(const BrowserSession&) = delete;

    bool Started() const { return !m_session.empty(); }

    // Lays pages out `width` CSS pixels wide (a phone's viewport where mobile).
    void SetViewport(int width, int height, bool mobile);
    // "screen" or "print", and the colour scheme the page is told the user prefers.
    void EmulateMedia(const std::string& media, const std::string& colorScheme = "light");
    // Opens the URL and waits for its load event.
    void Open(const std::string& url);

    // The border boxes of the elements that match the CSS selector; an element that is not
    // laid out (display: none, a closed <details>' content) has none.
    std::vector<std::optional<Box>> Boxes(const std::string& selector);
    // The computed value of a CSS property of the first element the selector matches.
    std::string ComputedStyle(const std::string& selector, const std::string& property);
    // The width and height of the laid out page, in CSS pixels.
    std::pair<double, double> ContentSize();

    // The URLs requested since the session began, and every console message, log entry and
    // uncaught exception.
    std::vector<std::string> Requests() const;
    std::vector<std::string> ConsoleMessages() const;

    // A protocol command on the page; fails the test on an error answer.
    nlohmann::json Command(const std::string& method,
                           const nlohmann::json& params = nlohmann::json::object(),
                           bool onPage = true);

  private:
    nlohmann::json Receive();
    void WaitForEvent(const std::string& method);
    int DocumentNode();

    pid_t m_pid = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::string m_buffer;
    int m_nextId = 0;
    std::string m_session;
    std::vector<nlohmann::json> m_events;
    std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace kelvara::test_support
