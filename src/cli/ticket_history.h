// The tickets in `history log` and `history undo`: the tickets' journal as rows of the log,
// each in its place among the corrections, and the undo of a ticket's removal when it is the
// newest change. Knows nothing of the corrections' own rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "cli/cli_context.h"
#include "cli/report_fields.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_rows.h"

namespace kelvara::cli {

// The log's columns that a ticket's entry fills: those of the corrections (its draw as the
// index, no numbers, when and from where, its kind as the change: "ticket added", "settled
// again"...), and its own "ticket" and "detail".
struct LogColumns {
    ReportFields::Field index, old, replacement, at, source, change;
};
struct TicketLogColumns {
    LogColumns log;
    ReportFields::Field ticket, detail;
};
TicketLogColumns AddTicketLogColumns(ReportFields& report, const LogColumns& log);
// Rows for entries[from..] that came before the correction `before` (every one left when
// none); gives the index of the first entry left.
std::size_t AddTicketLogRows(ReportFields& report, const TicketLogColumns& columns,
                             const std::vector<TicketEntry>& entries, std::size_t from,
                             std::optional<std::int64_t> before);

// Gives back the newest removed ticket when its removal came after the newest change that undo
// takes back otherwise (and after the last import), and prints what was given back; none when
// there is no such removal. Throws CommandFailure.
std::optional<int> UndoNewerTicketRemoval(CliContext& context, SqliteDrawStore& store);

}  // namespace kelvara::cli
