// One window program at a time: the running copy says where it shows, and a second start
// brings it to the front or tells the user where it is open (on stderr, and in a message box
// where a person can see one). Knows nothing of the views.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/application.h"
#include "platform/instance_channel.h"

namespace kelvara {

// Where a window program shows: its display, in words, and its stored history's file.
struct WindowPlace {
    std::string display;  // platform::Application::DisplayName()
    std::string history;  // absolute; empty: the built-in history, none stored
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The place of this copy on the history file it was given.
WindowPlace ThisPlace(const std::string& historyFile);

// As the running copy serves it, and back (nothing for what no copy of ours wrote).
std::string EncodePlace(const WindowPlace& place);
std::optional<WindowPlace> DecodePlace(std::string_view text);

// What a second start does and says: there is what the running copy answered (nothing when it
// did not), holder the process that holds the lock.
struct SecondStartNotice {
    bool bringToFront = false;
    std::string message;  // one sentence or two, for stderr and the message box
    bool messageBox = false;
};
SecondStartNotice NoticeFor(const WindowPlace& here, const std::optional<WindowPlace>& there,
                            std::optional<long long> holder);

// Served by the copy that holds the lock, while its message loop runs; null when it cannot be.
std::unique_ptr<platform::InstanceServer> ServeSecondStarts(platform::Application& application,
                                                            const std::string& historyFile);

// A second start while another copy holds the lock: asks that copy where it shows, brings it to
// the front where it is on this display, says what happened; the exit code (0).
int TellOfRunningWindow(platform::Application& application, const std::string& historyFile);

}  // namespace kelvara
