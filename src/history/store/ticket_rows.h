// The rows of the ticket tables (ticket_schema.h) on a connection the caller holds: reading
// them with every row checked, writing tickets, payouts and prize tables, the tickets'
// journal, and the settling again of every play a change may have touched, inside that
// change's own transaction. Knows nothing of the transaction around it, of where the file lies
// or of the commands that call it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/prize_table.h"
#include "analysis/ticket_settlement.h"
#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/draw_store.h"

struct sqlite3;

namespace kelvara {

// The plays a change may have settled otherwise: the draws fromDraw..toDraw of the tickets
// fromTicket..toTicket, both ends in.
struct SettleScope {
    DrawIndex fromDraw = 0;
    DrawIndex toDraw = kCalendarIndexLimit - 1;
    TicketId fromTicket = 1;
    TicketId toTicket = std::numeric_limits<TicketId>::max();

    static SettleScope Everything() { return {}; }
    static SettleScope OfDraw(DrawIndex draw) { return {draw, draw}; }
    static SettleScope OfTickets(TicketId from, TicketId to) {
        return {0, kCalendarIndexLimit - 1, from, to};
    }
    static SettleScope OfPlay(TicketId ticket, DrawIndex draw) {
        return {draw, draw, ticket, ticket};
    }
};

// What the ticket tables hold, in the scope read.
struct TicketRows {
    std::vector<Ticket> tickets;  // by id
    std::vector<Payout> payouts;  // by ticket and draw
    PrizeTables tables;           // every table, whatever the scope
    // The settlements kept, one a stored draw of a ticket, in SettleTickets' order; and by each
    // how many times it was settled again after its first settlement.
    std::vector<Settlement> settlements;
    std::vector<int> settledAgain;
};

// Whether the file has the ticket tables (version 3 on). An older file has no tickets.
bool HasTicketTables(sqlite3* db);

// Reads the rows in `scope`, each checked: a ticket as TicketProblem checks it, at most
// kMaxPlays plays in all, every table sound (ValidatePrizeTable) and of one currency, each
// tier of a table, each settlement's words. A file without the ticket tables gives none.
// False with `error` naming the row ("ticket 7: ...") when one is not sound; every function
// here that fails with `error` empty failed in SQLite, and the connection's message says why.
bool ReadTicketRows(sqlite3* db, const SettleScope& scope, TicketRows& rows, std::string& error);

// What the ledger reads: every table, every kept settlement without the numbers it was
// settled against (`drawn` left empty), and only the tickets with a draw after `storedDraws`
// (for the plays to come). Checked as ReadTicketRows checks them.
bool ReadLedgerRows(sqlite3* db, DrawIndex storedDraws, TicketRows& rows, std::string& error);
// The prize tables alone (none from a file without the ticket tables).
bool ReadStoredPrizeTables(sqlite3* db, PrizeTables& tables, std::string& error);
// How many tickets are stored, and how many draws.
std::optional<std::int64_t> StoredTicketCount(sqlite3* db);
std::optional<DrawIndex> DrawRowCount(sqlite3* db);

// The history as the file holds it now (inside a change's transaction: with the change), every
// row checked as a load checks it; a file of version 2 on. Empty with `error` when it is not a
// history (or SQLite failed).
std::optional<DrawHistory> ReadDrawsAsHistory(sqlite3* db, std::string& error);

// The next ticket's id: above every id the tickets and their journal have held, so that a
// removed ticket that undo gives back keeps its own.
std::optional<TicketId> NextTicketId(sqlite3* db);
// Plays of all the stored tickets together.
std::optional<std::int64_t> StoredPlays(sqlite3* db);

// The tickets with their ids, one statement for all of them.
bool InsertTickets(sqlite3* db, std::span<const Ticket> tickets);
// Removes the ticket and its payouts; its settlements go with the settling that follows.
bool DeleteTicket(sqlite3* db, TicketId ticket);
// The payout of a play, in place of one entered before.
bool WritePayout(sqlite3* db, const Payout& payout);
// The table with its tiers, in place of one of the same date.
bool WritePrizeTable(sqlite3* db, const PrizeTable& table);

// The tickets' journal: what was done to the tickets and to the prize tables, and each
// settlement that a change of a draw or a table settled again or took back.
enum class TicketEntryKind {
    TicketAdded,
    TicketsImported,
    TicketRemoved,
    TicketRestored,  // undo gave back a removed ticket
    Paid,
    PrizesSet,
    SettledAgain,
    Unsettled,  // its draw is no longer stored
};

// The journal's words: "ticket added", "tickets imported", "ticket removed", "ticket restored",
// "paid", "prizes set", "settled again", "unsettled".
std::string_view TicketEntryKindName(TicketEntryKind kind);

struct TicketEntry {
    std::int64_t id = 0;
    // The newest correction's id when the entry was written: it comes after that correction
    // in the journal and before the next one.
    std::int64_t afterCorrection = 0;
    std::string at;  // UTC, as the corrections journal writes it
    TicketEntryKind kind = TicketEntryKind::TicketAdded;
    ChangeSource source = ChangeSource::CommandLine;
    std::optional<TicketId> ticket;
    std::optional<DrawIndex> draw;
    // The ticket as it was added, removed or given back.
    std::optional<Ticket> held;
    std::string detail;        // what happened, in a line
    std::int64_t undoes = 0;   // a restore names the removal it took back
    std::vector<Payout> kept;  // a removal's payouts (written with it; read by ReadRemoval)
};

// Inside the change's transaction: the entry, and a removal's payouts. Its id, time and
// place after the corrections are the journal's own.
bool JournalTicketEntry(sqlite3* db, const TicketEntry& entry);

// Oldest first, without a removal's payouts; none from a file without the ticket tables. False
// with `error` naming an entry that is not sound (or SQLite failed).
bool ReadTicketEntries(sqlite3* db, std::vector<TicketEntry>& entries, std::string& error);
// The newest removal that no restore took back, with its payouts; none when there is none.
bool ReadNewestUndoableRemoval(sqlite3* db, std::optional<TicketEntry>& found, std::string& error);

// How a change settles again.
enum class SettleJournal {
    EachChange,  // a draw or a table changed: each settlement settled again or taken back is
                 // journalled (and counted in settled_again)
    None,        // a ticket or a payout changed: its own entry says what was done
};

struct SettleCounts {
    std::int64_t settled = 0;  // settled the first time
    std::int64_t settledAgain = 0;
    std::int64_t unsettled = 0;
};

// Inside a change's transaction, after the change: works out the settlements of the plays in
// `scope` against the history and the tables as the file now holds them, compares them with
// those kept (CompareSettlements) and writes what changed, so that each stored draw of each
// ticket has one settlement, never two and never none. A file without tickets in the scope
// costs one look-up. False with `error` naming a row that is not sound (or SQLite failed).
bool SettleInChange(sqlite3* db, const SettleScope& scope, SettleJournal journal,
                    ChangeSource source, std::string& error, SettleCounts* counts = nullptr);

// The same for tickets just added, sound and with their ids (no payout, no settlement kept):
// their stored draws settle the first time, from the tickets in memory.
bool SettleAddedTickets(sqlite3* db, std::span<const Ticket> tickets, std::string& error,
                        SettleCounts* counts = nullptr);

// "2 matched: 15.00 (fixed)", "no table on 2026-01-02: 2 matched", for the journal and the
// commands.
std::string SettlementText(const Settlement& settlement);

}  // namespace kelvara
