/*
 * Runs the statements of kTicketTableShapes in array order on the caller's connection.
 */
#include "history/store/ticket_schema.h"

#include <algorithm>

#include "history/store/sqlite_connection.h"

namespace kelvara {

bool AddTicketTables(sqlite3* db) {
    // Stops at the first false; tables already made are left to the caller's transaction.
    return std::all_of(
        kTicketTableShapes.begin(), kTicketTableShapes.end(),
        [db](const TicketTableShape& table) { return sqlite::Exec(db, table.statement); });
}

}  // namespace kelvara
