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

// Amounts are whole cents from 0 to 9999999999.99 (kMaxAmount); days ISO; a ticket's numbers
// ascending; its draws within the calendar's 28000. The CHECK constraints keep every row one
// this program could have written; what they cannot say (a payout's ticket, a table's tiers)
// is checked when the rows are read. The settlements' CHECKs hold no IN list: SQLite makes a
// table of one for each row it checks, and settlements are many. The schema's check compares a
// file's tables with these statements, so that a table made otherwise is never written into.
#define KELVARA_AMOUNT(column) "CHECK (" column " BETWEEN 0 AND 999999999999)"
#define KELVARA_DAY(column) "CHECK (" column " GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]')"
#define KELVARA_NUMBER(column) column " INTEGER NOT NULL CHECK (" column " BETWEEN 1 AND 35), "

inline constexpr const char* kPrizeTablesTable =
    "CREATE TABLE prize_tables(valid_from TEXT PRIMARY KEY " KELVARA_DAY("valid_from") ", "
    "game TEXT NOT NULL CHECK (length(game) BETWEEN 1 AND 80), "
    "currency TEXT NOT NULL CHECK (currency GLOB '[A-Z][A-Z][A-Z]'), "
    "price INTEGER NOT NULL CHECK (price BETWEEN 1 AND 999999999999), "
    "free_ticket_value TEXT NOT NULL CHECK (free_ticket_value IN ('face', 'own_ev')))";

inline constexpr const char* kPrizeTiersTable =
    "CREATE TABLE prize_tiers(valid_from TEXT NOT NULL, "
    "match INTEGER NOT NULL CHECK (match BETWEEN 0 AND 5), "
    "position INTEGER NOT NULL CHECK (position BETWEEN 0 AND 5), "
    "kind TEXT NOT NULL CHECK (kind IN ('fixed', 'pari_mutuel', 'free_ticket')), "
    "amount INTEGER NOT NULL " KELVARA_AMOUNT("amount") ", "
    "minimum INTEGER " KELVARA_AMOUNT("minimum") ", "
    "cap_over_winners INTEGER CHECK (cap_over_winners BETWEEN 1 AND 1000000), "
    "cap_pool INTEGER " KELVARA_AMOUNT("cap_pool") ", "
    "CHECK ((cap_over_winners IS NULL) = (cap_pool IS NULL)), "
    "PRIMARY KEY (valid_from, match))";

inline constexpr const char* kTicketsTable =
    "CREATE TABLE tickets(id INTEGER PRIMARY KEY CHECK (id > 0), " KELVARA_NUMBER("n1")
        KELVARA_NUMBER("n2") KELVARA_NUMBER("n3") KELVARA_NUMBER("n4") KELVARA_NUMBER("n5")
    "first_draw INTEGER NOT NULL CHECK (first_draw >= 0), "
    "draws INTEGER NOT NULL CHECK (draws >= 1), "
    "cost INTEGER " KELVARA_AMOUNT("cost") ", "
    "CHECK (n1 < n2 AND n2 < n3 AND n3 < n4 AND n4 < n5), "
    "CHECK (first_draw + draws <= 28000))";

inline constexpr const char* kPayoutsTable =
    "CREATE TABLE payouts(draw INTEGER NOT NULL CHECK (draw BETWEEN 0 AND 27999), "
    "ticket INTEGER NOT NULL, match INTEGER NOT NULL CHECK (match BETWEEN 0 AND 5), "
    "amount INTEGER NOT NULL " KELVARA_AMOUNT("amount") ", PRIMARY KEY (draw, ticket))";

// Kept in the order they are made, by ticket: a draw's are found through its tickets.
inline constexpr const char* kSettlementsTable =
    "CREATE TABLE settlements(ticket INTEGER NOT NULL, "
    "draw INTEGER NOT NULL CHECK (draw BETWEEN 0 AND 27999), "
    "state TEXT NOT NULL CHECK (state = 'settled' OR state = 'no_table'), "
    "day TEXT NOT NULL " KELVARA_DAY("day") ", "
    "table_from TEXT " KELVARA_DAY("table_from") ", "
    "cost INTEGER " KELVARA_AMOUNT("cost") ", " KELVARA_NUMBER("d1") KELVARA_NUMBER("d2")
        KELVARA_NUMBER("d3") KELVARA_NUMBER("d4") KELVARA_NUMBER("d5")
    "matches INTEGER NOT NULL CHECK (matches BETWEEN 0 AND 5), "
    "prize INTEGER NOT NULL " KELVARA_AMOUNT("prize") ", "
    "basis TEXT NOT NULL CHECK (basis = 'none' OR basis = 'fixed' OR basis = 'estimate' OR "
    "basis = 'paid' OR basis = 'free_ticket'), "
    "cap_may_apply INTEGER NOT NULL CHECK (cap_may_apply BETWEEN 0 AND 1), "
    "payout_set_aside INTEGER NOT NULL CHECK (payout_set_aside BETWEEN 0 AND 1), "
    "settled_again INTEGER NOT NULL CHECK (settled_again >= 0), "
    "CHECK ((state = 'settled') = (table_from IS NOT NULL)), "
    "PRIMARY KEY (ticket, draw))";

inline constexpr const char* kTicketJournalTable =
    "CREATE TABLE ticket_journal(id INTEGER PRIMARY KEY, "
    "after_correction INTEGER NOT NULL CHECK (after_correction >= 0), at TEXT NOT NULL, "
    "kind TEXT NOT NULL CHECK (kind IN ('ticket added', 'tickets imported', 'ticket removed', "
    "'ticket restored', 'paid', 'prizes set', 'settled again', 'unsettled')), "
    "source TEXT NOT NULL CHECK (source IN ('command line', 'window', 'undo')), "
    "ticket INTEGER, draw INTEGER, n1 INTEGER, n2 INTEGER, n3 INTEGER, n4 INTEGER, "
    "n5 INTEGER, first_draw INTEGER, draws INTEGER, cost INTEGER, detail TEXT NOT NULL, "
    "undoes INTEGER)";

inline constexpr const char* kJournalPayoutsTable =
    "CREATE TABLE journal_payouts(entry INTEGER NOT NULL, "
    "draw INTEGER NOT NULL CHECK (draw BETWEEN 0 AND 27999), "
    "match INTEGER NOT NULL CHECK (match BETWEEN 0 AND 5), "
    "amount INTEGER NOT NULL " KELVARA_AMOUNT("amount") ", PRIMARY KEY (entry, draw))";

#undef KELVARA_AMOUNT
#undef KELVARA_DAY
#undef KELVARA_NUMBER

// A ticket table as AddTicketTables makes it: its name, its columns in order, and the
// statement that makes it.
struct TicketTableShape {
    const char* name;
    std::string_view columns;
    const char* statement;
};

inline constexpr std::array<TicketTableShape, 7> kTicketTableShapes{{
    {"prize_tables", "valid_from game currency price free_ticket_value", kPrizeTablesTable},
    {"prize_tiers", "valid_from match position kind amount minimum cap_over_winners cap_pool",
     kPrizeTiersTable},
    {"tickets", "id n1 n2 n3 n4 n5 first_draw draws cost", kTicketsTable},
    {"payouts", "draw ticket match amount", kPayoutsTable},
    {"settlements",
     "ticket draw state day table_from cost d1 d2 d3 d4 d5 matches prize basis cap_may_apply "
     "payout_set_aside settled_again",
     kSettlementsTable},
    {"ticket_journal",
     "id after_correction at kind source ticket draw n1 n2 n3 n4 n5 first_draw draws cost "
     "detail undoes",
     kTicketJournalTable},
    // The payouts of a removed ticket, kept with its journal entry so that undo gives them back.
    {"journal_payouts", "entry draw match amount", kJournalPayoutsTable},
}};

}  // namespace kelvara
