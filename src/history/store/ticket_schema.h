// The tables that schema version 3 adds to the stored history: prize tables by date and their
// tiers, the player's tickets, the prizes they actually paid, each stored draw's settlement of
// each ticket, and the tickets' journal. Amounts are whole cents. The step of the table of
// migrations that adds them, and their shapes for the schema's check. Knows nothing of the
// draws table beyond its name, of the rows' meaning or of where the file lies.
#pragma once

#include <array>
#include <string_view>

struct sqlite3;

namespace kelvara {

// Inside the upgrade's transaction: adds the ticket tables to a file of version 2.
bool AddTicketTables(sqlite3* db);

// A ticket table as AddTicketTables makes it: its name and its columns in order.
struct TicketTableShape {
    const char* name;
    std::string_view columns;
};

inline constexpr std::array<TicketTableShape, 7> kTicketTableShapes{{
    {"prize_tables", "valid_from game currency price free_ticket_value"},
    {"prize_tiers", "valid_from match position kind amount minimum cap_over_winners cap_pool"},
    {"tickets", "id n1 n2 n3 n4 n5 first_draw draws cost"},
    {"payouts", "draw ticket match amount"},
    {"settlements",
     "ticket draw state day table_from cost d1 d2 d3 d4 d5 matches prize basis cap_may_apply "
     "payout_set_aside settled_again"},
    {"ticket_journal",
     "id after_correction at kind source ticket draw n1 n2 n3 n4 n5 first_draw draws cost "
     "detail undoes"},
    // The payouts of a removed ticket, kept with its journal entry so that undo gives them back.
    {"journal_payouts", "entry draw match amount"},
}};

}  // namespace kelvara
