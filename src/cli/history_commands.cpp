// history log, history undo and history imports: the corrections journal (with the tickets'
// journal in its place among them), taking back its newest change (a correction, an added draw
// or a ticket's removal), and the record of imports.
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"
#include "cli/ticket_history.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

// A draw's numbers in the journal; none where there was no draw (before an addition, after a
// removal, around an import).
Figure JournalNumbers(const DrawRecord& record) {
    return Numbers(record == DrawRecord{} ? std::vector<int>{} : NumbersOf(record));
}

const char* KindName(JournalKind kind) {
    switch (kind) {
        case JournalKind::Addition:
            return "add";
        case JournalKind::Removal:
            return "removal";
        case JournalKind::ImportStart:
            return "import";
        case JournalKind::Correction:
            break;
    }
    return "correction";
}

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
    const auto change = report.AddColumn("change");
    // The tickets' entries, each after the correction it followed.
    const auto tickets = ReadTicketJournal(store, error);
    if (!tickets) throw CommandFailure(error);
    const TicketLogColumns ticketColumns =
        AddTicketLogColumns(report, {index, old, replacement, at, source, change});
    std::size_t nextTicket = 0;
    for (const CorrectionEntry& entry : *entries) {
        nextTicket = AddTicketLogRows(report, ticketColumns, *tickets, nextTicket, entry.id);
        ReportFields::Row row = report.AddRow();
        if (entry.kind == JournalKind::ImportStart) {
            // The history replaced whole: no draw of its own.
            row.Set(index, Absent());
        } else {
            row.Set(index, entry.index);
        }
        row.Set(old, JournalNumbers(entry.old))
            .Set(replacement, JournalNumbers(entry.replacement))
            .Set(at, entry.at)
            .Set(source, SourceName(entry.source))
            .Set(change, KindName(entry.kind));
    }
    AddTicketLogRows(report, ticketColumns, *tickets, nextTicket, std::nullopt);
    if (entries->empty() && tickets->empty()) report.Note("no draw has been corrected");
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
            .Set(file, FileNameFigure(entry.file))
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

// Takes back the newest change not taken back yet (a correction, or an added draw) in one
// transaction of the store, which says why when it cannot.
int HistoryUndo(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    // A ticket removed after the newest change is what undo takes back first.
    if (const std::optional<int> restored = UndoNewerTicketRemoval(context, store)) {
        return *restored;
    }
    for (int attempt = 0;; ++attempt) {
        const UndoOutcome undo = store.UndoNewestChange();
        if (undo.outcome.Ok()) {
            const CorrectionEntry& entry = undo.undone;
            ReportFields report;
            report.Add("index", entry.index).InTable();
            report.Add("restored", JournalNumbers(entry.old)).InTable();
            report.Add("replaced", Numbers(NumbersOf(entry.replacement))).InTable();
            report.Add("undid", KindName(entry.kind)).InTable();
            const std::string draw = "draw " + std::to_string(entry.index);
            if (entry.kind == JournalKind::Addition) {
                report.Note(draw + " was taken away: it was the draw added last");
            }
            WriteStoredChangeReport(
                context, report,
                entry.kind == JournalKind::Addition
                    ? "the addition of " + draw + " was taken back in " + store.File().string() +
                          ": the draw was taken away, journalled"
                    : "the correction of " + draw + " was taken back in " + store.File().string() +
                          ": it holds " + JoinNumbers(NumbersOf(entry.old)) + " again, journalled");
            return kExitDone;
        }
        if (undo.outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(undo.outcome.reason);
        }
    }
}

}  // namespace

void AddHistoryCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    CLI::App* history =
        app.add_subcommand("history", "the corrections journal and the imports record");
    history->require_subcommand(1);
    CLI::App* log =
        history->add_subcommand("log", "every correction, added draw and import, oldest first");
    registry.Add(log, [&context] { return HistoryLog(context); });
    CLI::App* undo =
        history->add_subcommand("undo",
                                "take back the newest correction, added draw or ticket removal "
                                "not taken back yet, since the last import");
    registry.Add(undo, [&context] { return HistoryUndo(context); });
    CLI::App* imports = history->add_subcommand("imports", "every import, oldest first");
    registry.Add(imports, [&context] { return HistoryImports(context); });
}

}  // namespace kelvara::cli
