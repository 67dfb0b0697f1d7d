// The player's tickets and prize tables in the stored history: reading them as they are kept,
// with the ledger over them; and each change of them (tickets added or imported, a ticket
// removed and given back by undo, a prize as paid, a prize table) as one transaction of the
// store that settles again the plays it touches (ticket_rows.h). Knows nothing of the files
// tickets and tables come from, or of the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/prize_table.h"
#include "analysis/ticket_ledger.h"
#include "analysis/ticket_settlement.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_rows.h"

namespace kelvara {

// What the ticket tables hold, with the history as the same read found it.
struct TicketBook {
    // Empty for a file without the ticket tables (no file, versions 1 and 2): it has no
    // tickets, and the caller loads its history as for any command. The ledger's read leaves
    // it empty too where no ticket has a draw to come: the kept settlements say everything.
    std::optional<DrawHistory> history;
    DrawIndex storedDraws = 0;  // how many draws the file holds
    TicketRows rows;

    // Every play of every ticket: the settlements kept for the stored draws, then those still
    // pending, in SettleTickets' order.
    std::vector<Settlement> Plays() const;
};

// One read of the file. Empty with `error` (the file named) when it cannot be read or a row
// is not sound.
std::optional<TicketBook> ReadTicketBook(SqliteDrawStore& store, std::string& error);

// The ledger of the file's tickets over `span`, as `kelvara ledger` and the report book show
// it: BuildLedger over the book's plays, and how many of them a correction settled again.
struct StoredLedger {
    LedgerResult result;
    std::int64_t settledAgain = 0;  // plays in the span settled again since first settled
    PrizeTables tables;
    std::int64_t ticketCount = 0;  // every stored ticket, in the span or not
};
// Reads only what the ledger needs (ReadLedgerRows), in one read transaction. Empty with
// `error` (the file named) when the file cannot be read or a row is not sound.
std::optional<StoredLedger> ReadStoredLedger(SqliteDrawStore& store, const LedgerSpan& span,
                                             std::string& error);
// The same of a book already read (its ticketCount: the book's tickets).
StoredLedger LedgerOfBook(const TicketBook& book, const LedgerSpan& span);

// The prize tables alone; empty with `error` as ReadTicketBook.
std::optional<PrizeTables> ReadPrizeTables(SqliteDrawStore& store, std::string& error);

struct TicketsAdded {
    TicketId first = 0;  // the ids given, first..last in the order of the tickets
    TicketId last = 0;
    SettleCounts settled;  // plays settled at once: their draws are stored
};

// Adds sound tickets (TicketProblem empty; their ids are given here), refused when the plays
// of all tickets would pass kMaxPlays. Each ticket is journalled ("ticket added"), or with
// `importedFrom` the whole import once ("tickets imported").
StoreOutcome AddTickets(SqliteDrawStore& store, std::vector<Ticket> tickets,
                        const std::string& importedFrom, TicketsAdded* added = nullptr);

// Removes a ticket, its payouts and its settlements, journalled with all of them so that
// `history undo` gives them back. Refused when there is no such ticket.
StoreOutcome RemoveTicket(SqliteDrawStore& store, TicketId ticket, Ticket* removed = nullptr);

struct PayoutRecorded {
    Settlement before;  // the play as it was settled
    Settlement after;
};

// What a pari-mutuel or capped prize paid for a play: its draw (which a ticket for one draw
// need not name) stored and settled, the amount as PayoutProblem allows it. In place of an
// amount entered before.
StoreOutcome RecordPayout(SqliteDrawStore& store, TicketId ticket, std::optional<DrawIndex> draw,
                          Money amount, PayoutRecorded* recorded = nullptr);

struct PrizeTableStored {
    bool replaced = false;                // a table of the same date was there
    std::optional<DrawDate> nextFrom;     // the next table's date: this one is valid until then
    std::optional<DrawDate> earlierFrom;  // the table before it, which stays for earlier draws
    SettleCounts settled;
};

// Stores a sound table (ValidatePrizeTable) by its date, refused when its currency is not the
// other tables'; every play settles again.
StoreOutcome StorePrizeTable(SqliteDrawStore& store, const PrizeTable& table,
                             PrizeTableStored* stored = nullptr);

// The tickets' journal, oldest first.
std::optional<std::vector<TicketEntry>> ReadTicketJournal(SqliteDrawStore& store,
                                                          std::string& error);
// The newest removal no undo took back; none when there is none (`error` then empty).
std::optional<TicketEntry> NewestUndoableRemoval(SqliteDrawStore& store, std::string& error);
// Whether undo takes back `removal` before the change it would take back otherwise (`newest`,
// FindNewestUndoable): the removal came after that change in the journal. A removal made
// before the newest import is not, as no change before an import is.
bool RemovalComesFirst(const TicketEntry& removal, const UndoSearch& newest);
// Gives the removed ticket back with its id and payouts, and settles it ("ticket restored",
// from undo). Changed when the removal is no longer the newest one not taken back, or no
// longer comes first (RemovalComesFirst).
StoreOutcome RestoreTicket(SqliteDrawStore& store, const TicketEntry& removal);

// "3 9 17 22 30 for draw 440", "... for draws 440 to 491, 0.10 each".
std::string TicketText(const Ticket& ticket);

}  // namespace kelvara
