// Where the stored history lives: the file named on the command line, else the one named by
// KELVARA_HISTORY, else the user's data folder. Knows nothing of the file's contents.
#pragma once

#include <filesystem>
#include <string>

namespace kelvara {

// `option` is the --history value, empty when not given. The XDG default is
// $XDG_DATA_HOME/kelvara/history.sqlite3, with ~/.local/share when XDG_DATA_HOME is unset
// or not absolute.
std::filesystem::path HistoryFilePath(const std::string& option);

}  // namespace kelvara
