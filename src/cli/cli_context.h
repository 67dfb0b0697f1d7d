// What every command of the command line shares: the global options, the output streams,
// the exit codes, and the registry that maps a parsed command to its action.
// Knows nothing of windows.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <map>
#include <stdexcept>
#include <string>

namespace kelvara::cli {

enum class OutputFormat { Text, Json, Csv };

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // the work failed: bad file, store failure
inline constexpr int kExitUsage = 2;   // bad usage

// The work failed (exit 1); the message names the file and line where there is one.
class CommandFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value that only the loaded history can judge (a draw index past the newest draw).
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct CliContext {
    std::ostream& out;
    std::ostream& err;
    OutputFormat format = OutputFormat::Text;
    std::string historyFile;  // --history; empty: KELVARA_HISTORY or the XDG default
};

// Actions run after parsing, for the deepest command that was chosen.
class CommandRegistry {
  public:
    using Action = std::function<int()>;
    void Add(const CLI::App* command, Action action) { m_actions[command] = std::move(action); }
    const Action* Find(const CLI::App* command) const {
        auto it = m_actions.find(command);
        return it == m_actions.end() ? nullptr : &it->second;
    }

  private:
    std::map<const CLI::App*, Action> m_actions;
};

}  // namespace kelvara::cli
