#include "cli/history_source.h"

#include "history/store/history_file.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {

std::filesystem::path CommandHistoryFile(const CliContext& context) {
    return HistoryFilePath(context.historyFile);
}

DrawHistory LoadCommandHistory(const CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    HistoryLoad load = store.Load();
    if (!load.Ok()) throw CommandFailure(load.error);
    return std::move(*load.history);
}

void AddNumberOption(CLI::App* command, int& number) {
    command->add_option("--number", number, "the tested number, 1 to 35")
        ->check(CLI::Range(kLowestNumber, kHighestNumber))
        ->capture_default_str();
}

void AddSpanOption(CLI::App* command, int& spanLength) {
    command->add_option("--span", spanLength, "the last 200, 100, 50, 25 or 10 draws")
        ->check(CLI::IsMember({200, 100, 50, 25, 10}))
        ->capture_default_str();
}

void CheckRange(const std::string& option, int value, int lowest, int highest) {
    if (value < lowest || value > highest) {
        throw UsageError(option + ": " + std::to_string(value) + " is outside " +
                         std::to_string(lowest) + " to " + std::to_string(highest));
    }
}

}  // namespace kelvara::cli
