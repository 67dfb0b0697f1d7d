// export: the history as CSV, index, date and numbers, to a file or standard output.
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "history/csv_history.h"

namespace kelvara::cli {
namespace {

// Builds the whole CSV text in memory before it picks a destination, so a history that fails to
// load leaves no partial output. AddExportCommand binds the file name that the callback later
// passes in.
int Export(CliContext& context, const std::string& file) {
    const DrawHistory history = LoadCommandHistory(context);
    const std::string text = WriteHistoryCsv(history.DrawArchive(), history.DrawDates());
    // This path reports no count, so standard output carries the CSV alone.
    if (file.empty() || file == "-") {
        context.out << text;
        return kExitDone;
    }
    WriteOutputFile(file, text, CommandHistoryFile(context));
    context.err << "kelvara: " << history.DrawCount() << " draws exported to "
                << ShownFileName(file) << '\n';
    return kExitDone;
}

}  // namespace

void AddExportCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    // Shared with the callback, since parsing fills the name after this function returns.
    auto file = std::make_shared<std::string>();
    CLI::App* command =
        app.add_subcommand("export", "write the history as CSV (standard output without FILE)");
    AddPathOption(command, "file", *file, "the CSV file to write (- or none: standard output)");
    registry.Add(command, [&context, file] { return Export(context, *file); });
}

}  // namespace kelvara::cli
