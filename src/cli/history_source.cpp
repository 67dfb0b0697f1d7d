#include "cli/history_source.h"

#include "history/builtin_history.h"

namespace kelvara::cli {

DrawHistory LoadCommandHistory(const CliContext&) { return BuiltInHistory(); }

void CheckRange(const std::string& option, int value, int lowest, int highest) {
    if (value < lowest || value > highest) {
        throw UsageError(option + ": " + std::to_string(value) + " is outside " +
                         std::to_string(lowest) + " to " + std::to_string(highest));
    }
}

}  // namespace kelvara::cli
