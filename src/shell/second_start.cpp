/*
 * Settles what happens when the program is started while another copy holds the instance lock. The
 * running copy serves its display and history file as one string; the second start asks for it,
 * compares it with its own place and builds a notice from the result. The display is compared
 * before the history, since only a window on the same display is brought to the front.
 * ServeSecondStarts and TellOfRunningWindow are the two ends of one channel, so EncodePlace and
 * DecodePlace have to change together.
 */
#include "shell/second_start.h"

#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>

#include "shell/kv.h"

namespace kelvara {
namespace {

// The running copy answers from its message loop: a second is plenty, and a copy that hangs
// costs the second start no more than this.
constexpr std::chrono::milliseconds kAnswerTime{3000};

constexpr char kCaption[] = "Kelvara Lottery Analyzer";

std::string HistoryWords(const std::string& history) {
    return history.empty() ? "the built-in history" : "the history " + history;
}

}  // namespace

WindowPlace ThisPlace(const std::string& historyFile) {
    WindowPlace place{platform::Application::DisplayName(), {}};
    if (!historyFile.empty()) {
        // The same file however it was named: relative to another folder, or through a link.
        const QFileInfo file(QString::fromStdString(historyFile));
        // Qt gives an empty canonical path for a file that does not exist. The absolute path then
        // stands in, as an empty history would pass for the built-in one.
        const QString canonical = file.canonicalFilePath();
        place.history = (canonical.isEmpty() ? file.absoluteFilePath() : canonical).toStdString();
    }
    return place;
}

// The two fields with a NUL between them: neither a display's name nor a path holds one.
std::string EncodePlace(const WindowPlace& place) {
    std::string text = place.display;
    // Appended as a char: the literal "\0" would be taken as an empty C string and add nothing.
    text += '\0';
    text += place.history;
    return text;
}

std::optional<WindowPlace> DecodePlace(std::string_view text) {
    const std::size_t separator = text.find('\0');
    // The display may not be empty, but the history may: "A" and a NUL decode to display "A" with
    // the built-in history.
    if (separator == std::string_view::npos || separator == 0) return std::nullopt;
    const std::string_view history = text.substr(separator + 1);
    // A second NUL means the text did not come from EncodePlace, so it is refused rather than cut
    // short.
    if (history.find('\0') != std::string_view::npos) return std::nullopt;
    return WindowPlace{std::string(text.substr(0, separator)), std::string(history)};
}

SecondStartNotice NoticeFor(const WindowPlace& here, const std::optional<WindowPlace>& there,
                            std::optional<long long> holder) {
    SecondStartNotice notice;
    // Without a place there is nothing to compare, so the window is not raised, and the process
    // number, if known, is the only help in finding it.
    if (!there) {
        notice.message = "The window is already open";
        if (holder) notice.message += " (process " + std::to_string(*holder) + ")";
        notice.message +=
            ", and did not say where. Only one can be open at a time: close it to open another.";
        notice.messageBox = true;
        return notice;
    }
    const std::string open =
        "The window is already open on " + there->display + " with " + HistoryWords(there->history);
    // Raising a window on another display would show this user nothing, so the message box has to
    // tell them.
    if (there->display != here.display) {
        notice.message = open + ". Only one can be open at a time: close it there to open one on " +
                         here.display + ".";
        notice.messageBox = true;
        return notice;
    }
    notice.bringToFront = true;
    // The window coming forward is answer enough here, so messageBox stays false. With a different
    // history it is raised too, but the box explains why the requested file did not open.
    if (there->history == here.history) {
        notice.message = open + ", and is brought to the front.";
        return notice;
    }
    notice.message = open +
                     ", and is brought to the front. Only one can be open at a time: close "
                     "it to open " +
                     HistoryWords(here.history) + ".";
    notice.messageBox = true;
    return notice;
}

std::unique_ptr<platform::InstanceServer> ServeSecondStarts(platform::Application& application,
                                                            const std::string& historyFile) {
    // The place is encoded once, now, so a relative path is resolved against the current folder of
    // this moment. The callback holds a reference: the application has to outlive the server.
    return platform::InstanceServer::Listen(kInstanceLockName, EncodePlace(ThisPlace(historyFile)),
                                            [&application] { application.BringToFront(); });
}

int TellOfRunningWindow(platform::Application& application, const std::string& historyFile) {
    const WindowPlace here = ThisPlace(historyFile);
    std::optional<WindowPlace> there;
    // No answer and an answer that DecodePlace refuses both leave `there` empty. NoticeFor then
    // asks for no raising, so a copy that failed to describe itself is not sent a second request
    // and waited for again.
    if (const auto answer = platform::AskRunningCopy(
            kInstanceLockName, platform::InstanceRequest::Describe, kAnswerTime)) {
        there = DecodePlace(*answer);
    }
    const SecondStartNotice notice =
        NoticeFor(here, there, platform::LockHolder(kInstanceLockName));
    if (notice.bringToFront) {
        platform::AskRunningCopy(kInstanceLockName, platform::InstanceRequest::BringToFront,
                                 kAnswerTime);
    }
    std::fprintf(stderr, "kelvara: %s\n", notice.message.c_str());
    if (notice.messageBox) application.ShowNotice(kCaption, notice.message);
    return 0;
}

}  // namespace kelvara
