#include "cli/ticket_history.h"

#include <string>

#include "cli/stored_report.h"
#include "history/store/store_journal.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {

TicketLogColumns AddTicketLogColumns(ReportFields& report, const ReportFields::Field& index,
                                     const ReportFields::Field& at,
                                     const ReportFields::Field& source) {
    return {index,
            at,
            source,
            report.AddColumn("entry"),
            report.AddColumn("ticket"),
            report.AddColumn("detail")};
}

void SetCorrectionLogRow(ReportFields::Row row, const TicketLogColumns& columns) {
    row.Set(columns.entry, "correction");
}

std::size_t AddTicketLogRows(ReportFields& report, const TicketLogColumns& columns,
                             const std::vector<TicketEntry>& entries, std::size_t from,
                             std::optional<std::int64_t> before) {
    std::size_t next = from;
    for (; next < entries.size(); ++next) {
        const TicketEntry& entry = entries[next];
        if (before && entry.afterCorrection >= *before) break;
        ReportFields::Row row = report.AddRow();
        row.Set(columns.at, entry.at)
            .Set(columns.source, SourceName(entry.source))
            .Set(columns.entry, TicketEntryKindName(entry.kind))
            .Set(columns.detail, entry.detail);
        if (entry.draw) row.Set(columns.index, *entry.draw);
        if (entry.ticket) row.Set(columns.ticket, *entry.ticket);
    }
    return next;
}

std::optional<int> UndoTicketRemoval(CliContext& context, SqliteDrawStore& store,
                                     const TicketEntry& removal) {
    const StoreOutcome outcome = RestoreTicket(store, removal);
    if (outcome.status == StoreStatus::Changed) return std::nullopt;
    if (!outcome.Ok()) throw CommandFailure(outcome.reason);
    const Ticket& ticket = *removal.held;
    ReportFields report;
    report.Add("ticket", *removal.ticket).InTable();
    report.Add("restored", Numbers(NumbersOf(ticket.numbers))).InTable();
    report.Add("first_draw", ticket.firstDraw).InTable();
    report.Add("draws", ticket.draws).InTable();
    report.Add("payouts", static_cast<std::int64_t>(removal.kept.size())).InTable();
    WriteStoredReport(context, report,
                      "ticket " + std::to_string(*removal.ticket) + " was given back in " +
                          store.File().string());
    return kExitDone;
}

}  // namespace kelvara::cli
