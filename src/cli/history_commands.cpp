// history log, history undo and history imports: the corrections journal, taking back its
// newest correction, and the record of imports.
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

int HistoryLog(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    std::string error;
    const auto entries = store.Corrections(error);
    if (!entries) throw CommandFailure(error);
    ReportFields report;
    report.Rows("corrections");
    const auto index = report.AddColumn("index");
    const auto old = report.AddColumn("old");
    const auto replacement = report.AddColumn("new");
    const auto at = report.AddColumn("at");
    const auto source = report.AddColumn("source");
    for (const CorrectionEntry& entry : *entries) {
        report.AddRow()
            .Set(index, entry.index)
            .Set(old, Numbers(NumbersOf(entry.old)))
            .Set(replacement, Numbers(NumbersOf(entry.replacement)))
            .Set(at, entry.at)
            .Set(source, SourceName(entry.source));
    }
    if (entries->empty()) report.Note("no draw has been corrected");
    report.Write(context);
    return kExitDone;
}

int HistoryImports(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    std::string error;
    const auto entries = store.Imports(error);
    if (!entries) throw CommandFailure(error);
    ReportFields report;
    report.Rows("imports");
    const auto file = report.AddColumn("file");
    const auto sha256 = report.AddColumn("sha256");
    const auto at = report.AddColumn("at");
    const auto lines = report.AddColumn("lines");
    const auto draws = report.AddColumn("draws");
    const auto offSchedule = report.AddColumn("off_schedule");
    for (const ImportEntry& entry : *entries) {
        report.AddRow()
            .Set(file, entry.file)
            .Set(sha256, entry.sha256)
            .Set(at, entry.at)
            .Set(lines, entry.lines)
            .Set(draws, entry.draws)
            .Set(offSchedule, entry.offSchedule);
    }
    if (entries->empty()) report.Note("no history has been imported");
    report.Write(context);
    return kExitDone;
}

// Takes back the newest correction not taken back yet, through the same commit step as set.
int HistoryUndo(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    const std::string file = store.File().string();
    for (int attempt = 0;; ++attempt) {
        HistoryLoad load = store.Load();
        if (!load.Ok()) throw CommandFailure(load.error + "; nothing was changed");
        DrawHistory& history = *load.history;
        std::string error;
        const std::optional<CorrectionEntry> entry = store.NewestUndoable(error);
        if (!error.empty()) throw CommandFailure(error + "; nothing was changed");
        if (!entry) {
            throw CommandFailure(file +
                                 ": the journal holds no correction to undo; nothing was "
                                 "changed");
        }
        const DrawIndex index = entry->index;
        if (index >= history.DrawCount() || !(history.Draw(index) == entry->replacement)) {
            throw CommandFailure(
                file + ": draw " + std::to_string(index) + " has changed since it was corrected" +
                (index < history.DrawCount()
                     ? " (it holds " + JoinNumbers(NumbersOf(history.Draw(index))) +
                           ", the correction stored " + JoinNumbers(NumbersOf(entry->replacement)) +
                           ")"
                     : std::string()) +
                "; nothing was changed");
        }
        if (index < history.DrawCount() - DrawHistory::kRingSlots) {
            throw CommandFailure(file + ": draw " + std::to_string(index) +
                                 " is no longer one of the last 200 draws, which alone can be "
                                 "changed; nothing was changed");
        }
        const StoreOutcome outcome = CommitDraw(store, history, index, entry->old,
                                                ChangeSource::Undo, std::nullopt, entry->id);
        if (outcome.Ok()) {
            ReportFields report;
            report.Add("index", index).InTable();
            report.Add("restored", Numbers(NumbersOf(entry->old))).InTable();
            report.Add("replaced", Numbers(NumbersOf(entry->replacement))).InTable();
            report.Write(context);
            return kExitDone;
        }
        if (outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(outcome.reason);
        }
    }
}

}  // namespace

void AddHistoryCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    CLI::App* history =
        app.add_subcommand("history", "the corrections journal and the imports record");
    history->require_subcommand(1);
    CLI::App* log = history->add_subcommand("log", "every correction, oldest first");
    registry.Add(log, [&context] { return HistoryLog(context); });
    CLI::App* undo =
        history->add_subcommand("undo", "take back the newest correction not taken back yet");
    registry.Add(undo, [&context] { return HistoryUndo(context); });
    CLI::App* imports = history->add_subcommand("imports", "every import, oldest first");
    registry.Add(imports, [&context] { return HistoryImports(context); });
}

}  // namespace kelvara::cli
