/*
 * Chooses a path by trying sources in order; it only builds the name and neither creates nor
 * checks anything on disk.
 */
#include "history/store/history_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace kelvara {
namespace {

// An unset variable and one set to nothing look the same to callers.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::filesystem::path HomeFolder() {
    const std::string home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return ".";
}

}  // namespace

std::filesystem::path HistoryFilePath(const std::string& option) {
    if (!option.empty()) return option;
    if (std::string named = Environment("KELVARA_HISTORY"); !named.empty()) return named;
    std::filesystem::path data = Environment("XDG_DATA_HOME");
    // A relative value would make the history move with the working directory.
    if (data.empty() || !data.is_absolute()) data = HomeFolder() / ".local" / "share";
    return data / "kelvara" / "history.sqlite3";
}

}  // namespace kelvara
