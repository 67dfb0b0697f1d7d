/*
 * Reads the stored tickets and prize tables, and changes them, through the two doors of a
 * SqliteDrawStore: ReadWith for reads and StoreChange for changes. A change reads what it needs
 * inside its StoreChange step, checks it, writes the rows, journals the change and then settles
 * the plays it touched; a result other than Stored ends the step early. The ledger takes another
 * path: the kept settlements are merged with plays computed for draws to come, and BuildLedger
 * sums them. Results gathered inside a step reach the caller's output pointer only after the whole
 * change has succeeded.
 */
#include "history/store/ticket_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>

#include "history/store/sqlite_connection.h"
#include "history/store/store_journal.h"

namespace kelvara {
namespace {

using sqlite::Exec;

// The steps' outcomes: a refusal of what the file holds (the file is named before it by the
// store), or SQLite's failure (with `what` failed; the store adds SQLite's reason).
StoreOutcome Refuse(std::string reason) {
    return {StoreStatus::Refused, std::move(reason) + "; nothing was changed"};
}

// Without `error` the text ends at `what`; with it, the reason follows a colon, as in "cannot
// settle the tickets: reason". Callers pass `error` where a helper filled one in.
StoreOutcome Failed(std::string what, const std::string& error = {}) {
    return {StoreStatus::Failed, error.empty() ? std::move(what) : what + ": " + error};
}

StoreOutcome Done() {
    return {StoreStatus::Stored, {}};
}

// The scope runs from `id` to `id`, both included. An unknown id is not a failure here: the read
// succeeds with `rows.tickets` empty, so callers must test for that before using front(). The rows
// also bring the ticket's payouts and settlements and the prize tables, which RecordPayout relies
// on.
bool ReadOne(sqlite3* db, TicketId id, TicketRows& rows, std::string& error) {
    return ReadTicketRows(db, SettleScope::OfTickets(id, id), rows, error);
}

std::string PlaysText(std::int64_t plays) {
    return std::to_string(plays) + (plays == 1 ? " play" : " plays");
}

std::string NumbersText(const DrawRecord& numbers) {
    std::string text;
    for (int n : numbers.numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

}  // namespace

std::string TicketText(const Ticket& ticket) {
    std::string text = NumbersText(ticket.numbers);
    text += ticket.draws == 1 ? " for draw " + std::to_string(ticket.firstDraw)
                              : " for draws " + std::to_string(ticket.firstDraw) + " to " +
                                    std::to_string(ticket.LastDraw());
    text += ticket.cost ? ", " + MoneyText(*ticket.cost) + (ticket.draws == 1 ? "" : " each")
                        : ", at the table's price";
    return text;
}

// Stored draws are answered from the kept settlements and later ones by settling the rest of each
// ticket now. The two parts cannot hold the same play, because the computed one starts at
// `storedDraws`.
std::vector<Settlement> TicketBook::Plays() const {
    std::vector<Settlement> plays;
    const DrawIndex stored = storedDraws;
    // The draws not stored yet: each ticket from its first draw not stored on.
    std::vector<Ticket> open;
    for (const Ticket& ticket : rows.tickets) {
        // Draw indexes count from 0, so the stored draws are 0 to `stored` - 1. A ticket whose
        // last draw is below `stored` has nothing left to compute.
        if (ticket.LastDraw() < stored) continue;
        Ticket rest = ticket;
        if (rest.firstDraw < stored) {
            // The length must shrink before `firstDraw` moves, since the difference is taken from
            // the old start. With 450 draws stored, a ticket for 52 draws from 440 becomes one for
            // 42 draws from 450, and its end stays where it was.
            rest.draws -= stored - rest.firstDraw;
            rest.firstDraw = stored;
        }
        open.push_back(rest);
    }
    // A book without its history has no ticket with draws to come.
    assert(open.empty() || history);
    // The test for an empty list also keeps `*history` from being read in a book that carries no
    // history, as when a file has no ticket tables.
    const std::vector<Settlement> pending =
        open.empty() ? std::vector<Settlement>{} : SettleTickets(open, *history, rows.tables, {});
    plays.reserve(rows.settlements.size() + pending.size());
    const auto key = [](const Settlement& s) { return std::pair{s.ticket, s.draw}; };
    // std::merge needs both inputs already sorted by ticket and then draw; `rows.settlements` must
    // therefore arrive in that order. Appending the pending plays instead would put those of
    // ticket 3 after the kept ones of ticket 4.
    std::merge(rows.settlements.begin(), rows.settlements.end(), pending.begin(), pending.end(),
               std::back_inserter(plays),
               [&](const Settlement& a, const Settlement& b) { return key(a) < key(b); });
    return plays;
}

std::optional<TicketBook> ReadTicketBook(SqliteDrawStore& store, std::string& error) {
    TicketBook book;
    const bool read = store.ReadWith(
        [&](sqlite3* db, std::string& why) {
            // A file without the tables counts as a successful read of an empty book, so the
            // caller gets a TicketBook and not an error.
            if (!HasTicketTables(db)) return true;
            // One read transaction: the draws and the tickets as one moment left them.
            if (!Exec(db, "BEGIN")) return false;
            book.history = ReadDrawsAsHistory(db, why);
            if (book.history) book.storedDraws = book.history->DrawCount();
            const bool sound =
                book.history && ReadTicketRows(db, SettleScope::Everything(), book.rows, why);
            // Runs after a failed read as well, so that the transaction does not stay open on the
            // connection. Nothing was written, and its result does not alter the outcome.
            Exec(db, "COMMIT");
            // The prefix is added only once the history was read: before that, the reason in `why`
            // is about the draws.
            if (!sound && !why.empty() && book.history) why = "its tickets: " + why;
            return sound;
        },
        error);
    if (!read) return std::nullopt;
    return book;
}

// `result` covers kept and computed plays alike, while `settledAgain` looks at the kept ones
// alone, as a play still to come has not been settled once.
StoredLedger LedgerOfBook(const TicketBook& book, const LedgerSpan& span) {
    StoredLedger stored;
    stored.tables = book.rows.tables;
    stored.ticketCount = static_cast<std::int64_t>(book.rows.tickets.size());
    stored.result = BuildLedger(book.Plays(), book.rows.tables, span);
    for (std::size_t k = 0; k < book.rows.settlements.size(); ++k) {
        const Settlement& s = book.rows.settlements[k];
        // `settledAgain` runs parallel to `settlements`: entry k of one belongs to entry k of the
        // other, so neither may be sorted or filtered alone. A play settled again three times
        // still adds one here.
        if (book.rows.settledAgain[k] > 0 && s.state == SettlementState::Settled &&
            span.Contains(s.date)) {
            ++stored.settledAgain;
        }
    }
    return stored;
}

std::optional<StoredLedger> ReadStoredLedger(SqliteDrawStore& store, const LedgerSpan& span,
                                             std::string& error) {
    TicketBook book;
    std::int64_t tickets = 0;
    const bool read = store.ReadWith(
        [&](sqlite3* db, std::string& why) {
            // With no ticket tables the book stays empty and the ledger is built over no plays,
            // with a ticket count of 0.
            if (!HasTicketTables(db)) return true;
            // One read transaction, and of the tickets only those with draws to come: the
            // kept settlements say the rest. The file mapped rather than copied page by page.
            Exec(db, "PRAGMA mmap_size=268435456");
            // The count of tickets, the count of draws and the rows must come from one moment. If
            // a draw were added between them, a play could be both kept and computed, or be
            // neither.
            if (!Exec(db, "BEGIN")) return false;
            const std::optional<std::int64_t> count = StoredTicketCount(db);
            const std::optional<DrawIndex> draws = DrawRowCount(db);
            // The order of the && matters: `*draws` is read only after both counts are known to be
            // there.
            bool sound = count && draws && ReadLedgerRows(db, *draws, book.rows, why);
            if (!sound && !why.empty()) why = "its tickets: " + why;
            book.storedDraws = draws.value_or(0);
            // The history only for the dates of draws to come.
            if (sound && !book.rows.tickets.empty()) {
                // A failure here leaves `why` without the tickets' prefix, which was put on above,
                // because this reason concerns the draws.
                book.history = ReadDrawsAsHistory(db, why);
                sound = book.history.has_value();
            }
            Exec(db, "COMMIT");
            tickets = count.value_or(0);
            return sound;
        },
        error);
    if (!read) return std::nullopt;
    StoredLedger ledger = LedgerOfBook(book, span);
    // LedgerOfBook counted the tickets in `book.rows`, which here are just those with draws to
    // come. The count taken from the table replaces it; with 40 tickets stored and 3 still open, 3
    // becomes 40.
    ledger.ticketCount = tickets;
    return ledger;
}

std::optional<PrizeTables> ReadPrizeTables(SqliteDrawStore& store, std::string& error) {
    PrizeTables tables;
    const bool read = store.ReadWith(
        [&](sqlite3* db, std::string& why) { return ReadStoredPrizeTables(db, tables, why); },
        error);
    if (!read) return std::nullopt;
    return tables;
}

// The list is taken by value because the ids are written into it. It is added whole or not at all:
// one unsound ticket, or a step that fails, refuses the lot.
StoreOutcome AddTickets(SqliteDrawStore& store, std::vector<Ticket> tickets,
                        const std::string& importedFrom, TicketsAdded* added) {
    for (const Ticket& ticket : tickets) {
        if (const std::optional<std::string> problem = TicketProblem(ticket)) {
            // This check runs before StoreChange, so the file has to be named here; a refusal from
            // inside the step gets the name from the store.
            return {StoreStatus::Refused,
                    store.File().string() + ": " + *problem + "; nothing was changed"};
        }
    }
    TicketsAdded done;
    const StoreOutcome outcome = store.StoreChange("the tickets", [&](sqlite3* db) -> StoreOutcome {
        // The next id is read inside the change, so another writer cannot take the same ids
        // between this read and the insert.
        const std::optional<TicketId> next = NextTicketId(db);
        const std::optional<std::int64_t> plays = StoredPlays(db);
        if (!next || !plays) return Failed("cannot add the tickets");
        // The limit counts plays, not tickets, and reaching it exactly is allowed: a total equal
        // to kMaxPlays passes and one more is refused.
        if (*plays + CountPlays(tickets) > kMaxPlays) {
            return Refuse(
                "the tickets would be for " + std::to_string(*plays + CountPlays(tickets)) +
                " draws in all; a history keeps tickets for at most " + std::to_string(kMaxPlays));
        }
        done.first = *next;
        TicketId id = *next;
        // Ids are consecutive in list order, and `id` ends one past the last. With a next id of 7,
        // three tickets get 7, 8 and 9, `id` stops at 10 and `done.last` is 9.
        for (Ticket& ticket : tickets) ticket.id = id++;
        if (!InsertTickets(db, tickets)) return Failed("cannot add the tickets");
        done.last = id - 1;
        // One entry object serves the whole loop, so a field set for one ticket carries over to
        // the next unless it is assigned again, as these four are.
        TicketEntry entry;
        if (importedFrom.empty()) {
            for (const Ticket& ticket : tickets) {
                entry.kind = TicketEntryKind::TicketAdded;
                entry.ticket = ticket.id;
                entry.held = ticket;
                entry.detail = TicketText(ticket);
                if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the ticket");
            }
        } else {
            entry.kind = TicketEntryKind::TicketsImported;
            entry.detail = std::to_string(tickets.size()) + " tickets from " + importedFrom +
                           ", ids " + std::to_string(done.first) + " to " +
                           std::to_string(done.last) + ", " + PlaysText(CountPlays(tickets));
            if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the import");
        }
        std::string error;
        // Comes after the insert and takes the tickets with their new ids, since settlements are
        // kept by ticket id.
        if (!SettleAddedTickets(db, tickets, error, &done.settled)) {
            return Failed("cannot settle the tickets", error);
        }
        return Done();
    });
    // `done` is filled while the change is still under way. Copying it only now leaves the
    // caller's object as it was when the change is refused or fails.
    if (outcome.Ok() && added != nullptr) *added = done;
    return outcome;
}

// The ticket and its payouts are read first because the journal entry must carry both: after the
// delete, RestoreTicket has no other place to get them from.
StoreOutcome RemoveTicket(SqliteDrawStore& store, TicketId id, Ticket* removed) {
    Ticket gone;
    const StoreOutcome outcome = store.StoreChange("the tickets", [&](sqlite3* db) {
        TicketRows rows;
        std::string error;
        if (!ReadOne(db, id, rows, error))
            return Failed("cannot read ticket " + std::to_string(id), error);
        if (rows.tickets.empty()) return Refuse("there is no ticket " + std::to_string(id));
        gone = rows.tickets.front();
        TicketEntry entry;
        entry.kind = TicketEntryKind::TicketRemoved;
        entry.ticket = id;
        entry.held = gone;
        entry.kept = rows.payouts;
        entry.detail = TicketText(gone) + (rows.payouts.empty()
                                               ? std::string()
                                               : ", with " + std::to_string(rows.payouts.size()) +
                                                     " paid amounts entered");
        if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the removal");
        if (!DeleteTicket(db, id)) return Failed("cannot remove ticket " + std::to_string(id));
        // The scope names a ticket that is gone by now, which is how its settlements are taken
        // back. No entries are asked for from the settling, as the removal entry stands for the
        // whole change.
        if (!SettleInChange(db, SettleScope::OfTickets(id, id), SettleJournal::None,
                            ChangeSource::CommandLine, error)) {
            return Failed("cannot take back the settlements of ticket " + std::to_string(id),
                          error);
        }
        return Done();
    });
    if (outcome.Ok() && removed != nullptr) *removed = gone;
    return outcome;
}

// The amount is checked against the play as now settled, stored, and then the one play is settled
// again so that the ledger counts what was paid.
StoreOutcome RecordPayout(SqliteDrawStore& store, TicketId id, std::optional<DrawIndex> draw,
                          Money amount, PayoutRecorded* recorded) {
    PayoutRecorded done;
    const StoreOutcome outcome = store.StoreChange("the payout", [&](sqlite3* db) {
        TicketRows rows;
        std::string error;
        if (!ReadOne(db, id, rows, error))
            return Failed("cannot read ticket " + std::to_string(id), error);
        if (rows.tickets.empty()) return Refuse("there is no ticket " + std::to_string(id));
        const Ticket& ticket = rows.tickets.front();
        const std::string name = "ticket " + std::to_string(id);
        // Leaving the draw out is fine only for a ticket of one draw, where `firstDraw` can stand
        // for it. For draws 440 to 491 there would be 52 candidates.
        if (!draw && ticket.draws > 1) {
            return Refuse(name + " is for draws " + std::to_string(ticket.firstDraw) + " to " +
                          std::to_string(ticket.LastDraw()) + ": say which with --draw");
        }
        const DrawIndex play = draw.value_or(ticket.firstDraw);
        if (play < ticket.firstDraw || play > ticket.LastDraw()) {
            return Refuse(name + " is not for draw " + std::to_string(play) + " (" +
                          TicketText(ticket) + ")");
        }
        const auto kept = std::find_if(rows.settlements.begin(), rows.settlements.end(),
                                       [&](const Settlement& s) { return s.draw == play; });
        // Where no settlement is kept for the play, PayoutProblem gets one that names just the
        // ticket and the draw, and decides on that.
        Settlement settlement;
        settlement.ticket = id;
        settlement.draw = play;
        if (kept != rows.settlements.end()) settlement = *kept;
        if (const std::optional<std::string> problem =
                PayoutProblem(settlement, rows.tables, amount)) {
            return Refuse(name + ": " + *problem);
        }
        // Taken before WritePayout and the new settling, so `before` still shows the prize counted
        // until now. The payout also records the number of matches it was entered for.
        done.before = settlement;
        const Payout payout{id, play, settlement.matches, amount};
        if (!WritePayout(db, payout)) return Failed("cannot store the payout");
        TicketEntry entry;
        entry.kind = TicketEntryKind::Paid;
        entry.ticket = id;
        entry.draw = play;
        entry.detail = "draw " + std::to_string(play) + ": " + MoneyText(amount) + " paid for " +
                       std::to_string(settlement.matches) + " matched, counted " +
                       MoneyText(settlement.prize) + " before";
        if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the payout");
        if (!SettleInChange(db, SettleScope::OfPlay(id, play), SettleJournal::None,
                            ChangeSource::CommandLine, error)) {
            return Failed("cannot settle " + name + " again", error);
        }
        // The settling above reports no settlement, so the ticket is read again, within the same
        // change, to find what the play became.
        TicketRows after;
        if (!ReadOne(db, id, after, error)) return Failed("cannot read " + name, error);
        for (const Settlement& s : after.settlements) {
            if (s.draw == play) done.after = s;
        }
        return Done();
    });
    if (outcome.Ok() && recorded != nullptr) *recorded = done;
    return outcome;
}

// The new table is first tried on a copy of the stored ones, which yields the refusal and the
// neighbouring dates before anything is written.
StoreOutcome StorePrizeTable(SqliteDrawStore& store, const PrizeTable& table,
                             PrizeTableStored* stored) {
    PrizeTableStored done;
    const StoreOutcome outcome = store.StoreChange("the prize table", [&](sqlite3* db) {
        TicketRows rows;
        std::string error;
        // The tables alone: no ticket has an id of 0.
        if (!ReadTicketRows(db, SettleScope::OfTickets(0, 0), rows, error)) {
            return Failed("cannot read the prize tables", error);
        }
        PrizeTables tables = rows.tables;
        // Must be asked before Set: afterwards the new table itself would be found under its date.
        done.replaced = tables.From(table.validFrom) != nullptr;
        if (const std::optional<FieldError> refused = tables.Set(table)) {
            return Refuse(refused->Text());
        }
        // Relies on All() running from the oldest date to the newest. The first later date is kept
        // and earlier dates overwrite one another, so the nearest remain: for a table from 2007
        // among 2001, 2005, 2010 and 2015, these are 2010 and 2005.
        for (const PrizeTable& other : tables.All()) {
            if (IsBefore(table.validFrom, other.validFrom) && !done.nextFrom) {
                done.nextFrom = other.validFrom;
            }
            if (IsBefore(other.validFrom, table.validFrom)) done.earlierFrom = other.validFrom;
        }
        if (!WritePrizeTable(db, table)) return Failed("cannot store the prize table");
        TicketEntry entry;
        entry.kind = TicketEntryKind::PrizesSet;
        entry.detail = table.game + ", valid from " + DrawIsoDate(table.validFrom) +
                       (done.replaced ? ", in place of the table of that date" : "");
        if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the prize table");
        // A table can change prizes of tickets old and new, so the scope is everything, and here
        // the settling journals the changes itself. The single entry above does not say which
        // plays came out differently.
        if (!SettleInChange(db, SettleScope::Everything(), SettleJournal::EachChange,
                            ChangeSource::CommandLine, error, &done.settled)) {
            return Failed("cannot settle the tickets again", error);
        }
        return Done();
    });
    if (outcome.Ok() && stored != nullptr) *stored = done;
    return outcome;
}

std::optional<std::vector<TicketEntry>> ReadTicketJournal(SqliteDrawStore& store,
                                                          std::string& error) {
    std::vector<TicketEntry> entries;
    const bool read = store.ReadWith(
        [&](sqlite3* db, std::string& why) { return ReadTicketEntries(db, entries, why); }, error);
    // No value means the read failed; a journal without entries comes back as an empty vector.
    if (!read) return std::nullopt;
    return entries;
}

std::optional<TicketEntry> NewestUndoableRemoval(SqliteDrawStore& store, std::string& error) {
    std::optional<TicketEntry> found;
    store.ReadWith(
        [&](sqlite3* db, std::string& why) { return ReadNewestUndoableRemoval(db, found, why); },
        error);
    return found;
}

bool RemovalComesFirst(const TicketEntry& removal, const UndoSearch& newest) {
    // `afterCorrection` places the removal in the corrections journal. If the newest undoable
    // correction has id 12, a removal with 12 was made after it and goes first, while one with 11
    // was made before it and has to wait.
    if (newest.entry) return removal.afterCorrection >= newest.entry->id;
    // An import of an earlier release came before any ticket.
    return removal.afterCorrection >= newest.replacedBy;
}

// `removal` was read earlier, outside this change, so it is treated as a claim to be checked
// again. Once it holds, the ticket returns under its old id, then its payouts, and last its
// settlements.
StoreOutcome RestoreTicket(SqliteDrawStore& store, const TicketEntry& removal) {
    return store.StoreChange("the tickets", [&](sqlite3* db) -> StoreOutcome {
        std::optional<TicketEntry> newest;
        std::string error;
        if (!ReadNewestUndoableRemoval(db, newest, error)) {
            return Failed("cannot read the tickets' journal", error);
        }
        // Decided again under the write lock: a change of the draws meanwhile comes first.
        UndoSearch change;
        if (!FindNewestUndoable(db, change, error)) {
            return Failed("cannot read the corrections journal", error);
        }
        // `held` is tested here because the ticket is rebuilt from it below. This outcome is
        // Changed rather than Refused, so a caller can tell a stale request from a ticket that
        // cannot be accepted.
        if (!newest || newest->id != removal.id || !removal.held ||
            !RemovalComesFirst(removal, change)) {
            return {StoreStatus::Changed,
                    "another program changed the tickets meanwhile; nothing was changed"};
        }
        Ticket ticket = *removal.held;
        ticket.id = *removal.ticket;
        const std::optional<std::int64_t> plays = StoredPlays(db);
        if (!plays) return Failed("cannot read the tickets");
        // Tickets may have been added since the removal, so the room this one once had can be
        // taken.
        if (*plays + ticket.draws > kMaxPlays) {
            return Refuse("ticket " + std::to_string(ticket.id) + " would take the tickets past " +
                          std::to_string(kMaxPlays) + " draws in all");
        }
        if (!InsertTickets(db, {&ticket, 1})) {
            return Failed("cannot give back ticket " + std::to_string(ticket.id));
        }
        // The payouts must be back before the settling below, or the plays would be settled
        // without the amounts paid.
        for (const Payout& payout : removal.kept) {
            if (!WritePayout(db, payout)) return Failed("cannot give back a payout");
        }
        TicketEntry entry;
        entry.kind = TicketEntryKind::TicketRestored;
        entry.source = ChangeSource::Undo;
        entry.ticket = ticket.id;
        entry.held = ticket;
        // Links this entry to the removal it takes back, so that the removal no longer counts as
        // one to undo.
        entry.undoes = removal.id;
        entry.detail = TicketText(ticket) + " (undo of its removal)";
        if (!JournalTicketEntry(db, entry)) return Failed("cannot journal the undo");
        if (!SettleInChange(db, SettleScope::OfTickets(ticket.id, ticket.id), SettleJournal::None,
                            ChangeSource::Undo, error)) {
            return Failed("cannot settle ticket " + std::to_string(ticket.id), error);
        }
        return Done();
    });
}

}  // namespace kelvara
