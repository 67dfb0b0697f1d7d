// The tickets in `history log` and `history undo`: the tickets' journal as rows of the log,
// each in its place among the corrections, and the undo of a ticket's removal. Knows nothing
// of the corrections' own rows.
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

// The log's columns a ticket's entry fills: the draw as its index, when and from where, and
// its own three ("entry", "ticket", "detail"; a correction's entry is "correction").
struct TicketLogColumns {
    ReportFields::Field index, at, source, entry, ticket, detail;
};
TicketLogColumns AddTicketLogColumns(ReportFields& report, const ReportFields::Field& index,
                                     const ReportFields::Field& at,
                                     const ReportFields::Field& source);
void SetCorrectionLogRow(ReportFields::Row row, const TicketLogColumns& columns);
// Rows for entries[from..] that came before the correction `before` (every one left when
// none); gives the index of the first entry left.
std::size_t AddTicketLogRows(ReportFields& report, const TicketLogColumns& columns,
                             const std::vector<TicketEntry>& entries, std::size_t from,
                             std::optional<std::int64_t> before);

// Gives back a removed ticket (history undo) and prints what was given back; none when another
// program changed the tickets meanwhile and undo should look again. Throws CommandFailure.
std::optional<int> UndoTicketRemoval(CliContext& context, SqliteDrawStore& store,
                                     const TicketEntry& removal);

}  // namespace kelvara::cli
