/*
 * Writes journal entries as log rows and takes back a ticket's removal through the store. For the
 * log, the columns are added once and their handles passed to each call that writes rows; the
 * index one call returns is the next call's starting point, so corrections can be placed in
 * between. The undo decides between the newest removal and the newest other change, and returns an
 * exit code only when it restored a ticket.
 */
#include "cli/ticket_history.h"

#include <string>

#include "cli/history_source.h"
#include "history/store/store_journal.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {

TicketLogColumns AddTicketLogColumns(ReportFields& report, const LogColumns& log) {
    // Braces evaluate left to right, so "ticket" is added before "detail".
    return {log, report.AddColumn("ticket"), report.AddColumn("detail")};
}

std::size_t AddTicketLogRows(ReportFields& report, const TicketLogColumns& columns,
                             const std::vector<TicketEntry>& entries, std::size_t from,
                             std::optional<std::int64_t> before) {
    std::size_t next = from;
    for (; next < entries.size(); ++next) {
        const TicketEntry& entry = entries[next];
        // Stopping at the first such entry relies on ascending afterCorrection. With before = 7,
        // an entry at 6 gets its row and one at 7 waits for the next call.
        if (before && entry.afterCorrection >= *before) break;
        ReportFields::Row row = report.AddRow();
        row.Set(columns.log.index, entry.draw ? Figure(*entry.draw) : Absent())
            .Set(columns.log.old, Absent())
            .Set(columns.log.replacement, Absent())
            .Set(columns.log.at, entry.at)
            .Set(columns.log.source, SourceName(entry.source))
            .Set(columns.log.change, TicketEntryKindName(entry.kind))
            .Set(columns.ticket, entry.ticket ? Figure(*entry.ticket) : Absent())
            .Set(columns.detail, entry.detail);
    }
    return next;
}

std::optional<int> UndoNewerTicketRemoval(CliContext& context, SqliteDrawStore& store) {
    // Read as undo's own change reads it, so that a file that cannot be read is said so.
    if (const HistoryLoad load = store.Load(); !load.Ok()) {
        throw CommandFailure(load.error + "; nothing was changed");
    }
    // Each round reads both the removal and the competing change again, because a Changed outcome
    // means the earlier choice may no longer hold.
    for (int attempt = 0; attempt < kStoreAttempts; ++attempt) {
        std::string error;
        const std::optional<TicketEntry> removal = NewestUndoableRemoval(store, error);
        // An empty result alone is ambiguous: error text means the read failed, no text means
        // there is no removal.
        if (!error.empty()) throw CommandFailure(error + "; nothing was changed");
        if (!removal) return std::nullopt;
        const std::optional<UndoSearch> change = store.NewestUndoable(error);
        if (!change) throw CommandFailure(error + "; nothing was changed");
        if (!RemovalComesFirst(*removal, *change)) return std::nullopt;
        const StoreOutcome outcome = RestoreTicket(store, *removal);
        if (outcome.status == StoreStatus::Changed) continue;
        if (!outcome.Ok()) throw CommandFailure(outcome.reason);
        const Ticket& ticket = *removal->held;
        ReportFields report;
        report.Add("ticket", *removal->ticket).InTable();
        report.Add("restored", Numbers(NumbersOf(ticket.numbers))).InTable();
        report.Add("first_draw", ticket.firstDraw).InTable();
        report.Add("draws", ticket.draws).InTable();
        report.Add("payouts", static_cast<std::int64_t>(removal->kept.size())).InTable();
        report.Add("undid", "ticket removal").InTable();
        WriteStoredChangeReport(context, report,
                                "ticket " + std::to_string(*removal->ticket) +
                                    " was given back in " + store.File().string());
        return kExitDone;
    }
    // Reached only when every attempt ended in Changed.
    throw CommandFailure(store.File().string() +
                         ": the tickets kept changing meanwhile; nothing was changed");
}

}  // namespace kelvara::cli
