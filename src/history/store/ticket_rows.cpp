/*
 * Moves tickets, payouts, settlements, prize tables and the tickets' journal between SQLite rows
 * and the program's own types, and settles tickets against the stored draws. Reads go through
 * EachRow and Columns: a row is read whole, then refused with a message if a value was not what
 * the table takes. Functions with an `error` leave it empty when SQLite itself failed; the
 * connection then holds the reason. SettleInChange joins the two sides: it reads a scope's rows,
 * settles its tickets anew, compares with what is kept and writes the differences. No transaction
 * is begun or committed here, so a caller that writes must hold one.
 */
#include "history/store/ticket_rows.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>

#include "analysis/money.h"
#include "history/store/sqlite_connection.h"
#include "history/store/store_journal.h"
#include "history/store/store_schema.h"

namespace kelvara {
namespace {

using sqlite::Statement;

// Indexed by TicketEntryKind's value in TicketEntryKindName and searched by name in EntryOf, so
// the order must be that of the enum. The texts are stored in ticket_journal.kind, and two of them
// stand in the SQL of ReadNewestUndoableRemoval: a text changed here would no longer match rows
// already written.
constexpr std::array<std::string_view, 8> kEntryKindNames = {
    "ticket added", "tickets imported", "ticket removed", "ticket restored",
    "paid",         "prizes set",       "settled again",  "unsettled"};

// In the order of PrizeBasis: BindSettlement takes the name by the enum's value, and BasisOf turns
// the position found back into it. Rows keep the text, so a name moved here alone would give
// stored settlements another basis.
constexpr std::array<std::string_view, 5> kBasisNames = {"none", "fixed", "estimate", "paid",
                                                         "free_ticket"};

// Days read as ParseIsoDate reads them, the same text as the row before once: consecutive rows
// mostly name the same table.
class DayCache {
  public:
    std::optional<DrawDate> Of(std::string_view text) {
        if (text != m_text) {
            m_text.assign(text);
            // A text that is no date is remembered too: m_day is then empty, and the next row with
            // the same text gets that answer without parsing.
            m_day = ParseIsoDate(text);
        }
        return m_day;
    }

  private:
    std::string m_text;
    std::optional<DrawDate> m_day;
};

// A column read as the table's CHECK constraints let it be: an integer, or text.
class Columns {
  public:
    explicit Columns(sqlite3_stmt* statement) : m_statement(statement) {}

    // The stored type is looked at first because sqlite3_column_int64 converts: the text '12'
    // would come out as 12 and NULL as 0, with no sign of it. The value is returned even so; the
    // caller refuses the row by Sound().
    std::int64_t Integer(int column) {
        if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER) m_sound = false;
        return sqlite3_column_int64(m_statement, column);
    }
    // NULL is an expected value here and leaves the row sound; anything else has to be an integer.
    std::optional<std::int64_t> OptionalInteger(int column) {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) return std::nullopt;
        return Integer(column);
    }
    // Valid until the statement steps on.
    std::string_view Text(int column) {
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT) m_sound = false;
        const unsigned char* text = sqlite3_column_text(m_statement, column);
        // SQLite gives a null pointer for a NULL column. An empty view stands in for it, and the
        // type check above has already marked the row.
        if (text == nullptr) return {};
        // The length is asked after the text, so it is that of the UTF-8 form just returned. It
        // also keeps a text with a zero byte inside whole, where reading up to the terminator
        // would cut it.
        return {reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))};
    }
    std::optional<std::string_view> OptionalText(int column) {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL) return std::nullopt;
        return Text(column);
    }
    // An empty result and an unsound row go together, so the day may be used once Sound() has been
    // found true.
    std::optional<DrawDate> Day(int column, DayCache* cache = nullptr) {
        const std::string_view text = Text(column);
        const std::optional<DrawDate> day = cache ? cache->Of(text) : ParseIsoDate(text);
        if (!day) m_sound = false;
        return day;
    }
    // NULL means no amount and leaves the row sound. An amount below zero or above kMaxAmount
    // marks the row but is still handed back, for the caller to drop with it.
    std::optional<Money> Amount(int column) {
        const std::optional<std::int64_t> cents = OptionalInteger(column);
        if (!cents) return std::nullopt;
        if (*cents < 0 || *cents > kMaxAmount.cents) m_sound = false;
        return Money::Cents(*cents);
    }
    // Five numbers 1..35 from `first` on, as they are written.
    DrawRecord Numbers(int first) {
        DrawRecord record;
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const std::int64_t n = Integer(first + i);
            if (n < kLowestNumber || n > kHighestNumber) m_sound = false;
            // The test above has already marked a number out of range. The clamp keeps the
            // narrowing to a byte from making it look plausible: 261 would wrap to 5, but becomes
            // 255.
            record.numbers[i] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(n, 0, 255));
        }
        return record;
    }
    // Where a value read was not what the table takes.
    bool Sound() const { return m_sound; }

  private:
    sqlite3_stmt* m_statement;
    // Once false it stays false for the object's life. The readers make a new Columns for each
    // row, so it speaks of one row, and they ask Sound() after the last column is read.
    bool m_sound = true;
};

// An empty value is bound as NULL and not skipped, because bindings outlive sqlite3_reset: in a
// statement run once per row, a parameter left alone would keep the value of the row before.
void BindOptional(sqlite3_stmt* statement, int parameter, const std::optional<std::int64_t>& v) {
    if (v) {
        sqlite3_bind_int64(statement, parameter, *v);
    } else {
        sqlite3_bind_null(statement, parameter);
    }
}

// SQLITE_TRANSIENT has SQLite copy the text during the call. Callers pass temporaries such as
// DrawIsoDate(...), and BatchedRows clears its rows before it steps, so a pointer merely kept
// would dangle.
void BindText(sqlite3_stmt* statement, int parameter, const std::string& text) {
    sqlite3_bind_text(statement, parameter, text.c_str(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void BindOptionalText(sqlite3_stmt* statement, int parameter, const std::optional<std::string>& t) {
    if (t) {
        BindText(statement, parameter, *t);
    } else {
        sqlite3_bind_null(statement, parameter);
    }
}

std::optional<std::int64_t> CentsOf(const std::optional<Money>& amount) {
    if (!amount) return std::nullopt;
    return amount->cents;
}

// The scope's four bounds, bound from `first` on: tickets, then draws.
void BindScope(sqlite3_stmt* statement, int first, const SettleScope& scope) {
    // The queries name these ?1 to ?4, and some use them out of order, so this order and the
    // numbers in the SQL change together. Both ends of each range belong to it.
    sqlite3_bind_int64(statement, first, scope.fromTicket);
    sqlite3_bind_int64(statement, first + 1, scope.toTicket);
    sqlite3_bind_int(statement, first + 2, scope.fromDraw);
    sqlite3_bind_int(statement, first + 3, scope.toDraw);
}

// Every row a statement gives, each read by `row`, which returns false at a row that is not
// sound (with `error` set). False with `error` empty when SQLite failed.
template <typename ReadRow>
bool EachRow(sqlite3*, Statement& rows, std::string& error, ReadRow row) {
    // A statement that did not prepare is caught here, which is why callers guard their binds with
    // Prepared() and then go on without handling the failure themselves.
    if (!rows.Prepared()) {
        error.clear();  // the connection says why
        return false;
    }
    int rc = SQLITE_ROW;
    while ((rc = rows.Step()) == SQLITE_ROW) {
        // The reader has set `error`, and it must stay as it is: an empty one would send the
        // caller to the connection, which has no failure to tell of.
        if (!row()) return false;
    }
    if (rc == SQLITE_DONE) return true;
    error.clear();  // the connection says why
    return false;
}

// The tickets with at least one draw in the scope, by id, each read whole and not cut to the
// scope. A ticket covers first_draw to first_draw + draws - 1: one of 5 draws from 100 on covers
// 100 to 104, so it is found for a scope that starts at 104 (105 > 104) and not for one that
// starts at 105.
bool ReadTickets(sqlite3* db, const SettleScope& scope, std::vector<Ticket>& tickets,
                 std::string& error) {
    Statement rows(db,
                   "SELECT id, n1, n2, n3, n4, n5, first_draw, draws, cost FROM tickets "
                   "WHERE id BETWEEN ?1 AND ?2 AND first_draw <= ?4 AND first_draw + draws > ?3 "
                   "ORDER BY id");
    if (rows.Prepared()) BindScope(rows.Get(), 1, scope);
    std::int64_t plays = 0;
    return EachRow(db, rows, error, [&] {
        Columns columns(rows.Get());
        Ticket ticket;
        ticket.id = columns.Integer(0);
        ticket.numbers = columns.Numbers(1);
        const std::int64_t first = columns.Integer(6);
        const std::int64_t draws = columns.Integer(7);
        // Clamped before narrowing, so that a huge stored number cannot wrap into a believable
        // index or count. TicketProblem then judges the clamped values.
        ticket.firstDraw = static_cast<DrawIndex>(std::clamp<std::int64_t>(first, -1, 1 << 20));
        ticket.draws = static_cast<int>(std::clamp<std::int64_t>(draws, 0, 1 << 20));
        ticket.cost = columns.Amount(8);
        const std::optional<std::string> problem = TicketProblem(ticket);
        if (!columns.Sound() || problem) {
            error = "ticket " + std::to_string(ticket.id) + ": " +
                    problem.value_or("a value is not what the table takes");
            return false;
        }
        plays += ticket.draws;
        // Bounds the settlements these tickets can lead to, and so the memory a read takes. As it
        // is tested after each ticket, and one ticket adds at most 1 << 20, the 64-bit sum cannot
        // overflow.
        if (plays > kMaxPlays) {
            error = "its tickets are for more than " + std::to_string(kMaxPlays) + " draws in all";
            return false;
        }
        tickets.push_back(ticket);
        return true;
    });
}

// Payouts are chosen by their own draw: for a scope of draws 500 to 510 and a ticket for 498 to
// 502, a payout for draw 499 is left out although the ticket itself is read.
bool ReadPayouts(sqlite3* db, const SettleScope& scope, std::vector<Payout>& payouts,
                 std::string& error) {
    Statement rows(db,
                   "SELECT ticket, draw, match, amount FROM payouts "
                   "WHERE ticket BETWEEN ?1 AND ?2 AND draw BETWEEN ?3 AND ?4 "
                   "ORDER BY ticket, draw");
    if (rows.Prepared()) BindScope(rows.Get(), 1, scope);
    return EachRow(db, rows, error, [&] {
        Columns columns(rows.Get());
        Payout payout;
        payout.ticket = columns.Integer(0);
        payout.draw = static_cast<DrawIndex>(columns.Integer(1));
        payout.match = static_cast<int>(columns.Integer(2));
        payout.amount = columns.Amount(3).value_or(Money{});
        if (!columns.Sound()) {
            error = "the payout of ticket " + std::to_string(payout.ticket) + " for draw " +
                    std::to_string(payout.draw) + ": a value is not what the table takes";
            return false;
        }
        payouts.push_back(payout);
        return true;
    });
}

// Two passes: first the tables, then the tiers, each added to the table of its day. The result is
// built and checked in `read`, and `tables` is replaced at the very end, so a refusal leaves the
// caller's value as it was.
bool ReadPrizeTables(sqlite3* db, PrizeTables& tables, std::string& error) {
    std::vector<PrizeTable> read;
    Statement rows(db,
                   "SELECT valid_from, game, currency, price, free_ticket_value FROM prize_tables "
                   "ORDER BY valid_from");
    const bool tablesRead = EachRow(db, rows, error, [&] {
        Columns columns(rows.Get());
        PrizeTable table;
        const std::optional<DrawDate> day = columns.Day(0);
        table.game = columns.Text(1);
        table.currency = columns.Text(2);
        table.ticketPrice = columns.Amount(3).value_or(Money{});
        const std::optional<FreeTicketValue> free = FreeTicketValueOf(columns.Text(4));
        if (!columns.Sound() || !day || !free) {
            error = "a prize table: a value is not what the table takes";
            return false;
        }
        table.validFrom = *day;
        table.freeTicketValue = *free;
        read.push_back(std::move(table));
        return true;
    });
    if (!tablesRead) return false;

    Statement tiers(db,
                    "SELECT valid_from, match, kind, amount, minimum, cap_over_winners, cap_pool "
                    "FROM prize_tiers ORDER BY valid_from, position");
    const bool tiersRead = EachRow(db, tiers, error, [&] {
        Columns columns(tiers.Get());
        const std::string day(columns.Text(0));
        PrizeTier tier;
        tier.match = static_cast<int>(columns.Integer(1));
        const std::optional<TierKind> kind = TierKindOf(columns.Text(2));
        tier.amount = columns.Amount(3).value_or(Money{});
        tier.minimum = columns.Amount(4);
        const std::optional<std::int64_t> overWinners = columns.OptionalInteger(5);
        const std::optional<Money> pool = columns.Amount(6);
        if (overWinners && pool) {
            // Clamped to one above the limit and not to the limit itself, so that a count too
            // large for an int is still too large when the table is validated below, instead of
            // passing for the largest one allowed.
            tier.cap = SharedCap{
                static_cast<int>(std::clamp<std::int64_t>(*overWinners, 0, kMaxOverWinners + 1)),
                *pool};
        }
        // Matched by the date as written. A tier whose day has no table ends at read.end() and is
        // refused below, so a stray tier is reported and not silently dropped.
        const auto table = std::find_if(read.begin(), read.end(), [&](const PrizeTable& t) {
            return DrawIsoDate(t.validFrom) == day;
        });
        if (!columns.Sound() || !kind || table == read.end()) {
            error = "a tier of the prize table of " + day + " is not one this program writes";
            return false;
        }
        tier.kind = *kind;
        // The rows come by position, so appending restores the order in which WritePrizeTable
        // numbered the tiers.
        table->tiers.push_back(tier);
        return true;
    });
    if (!tiersRead) return false;
    for (const PrizeTable& table : read) {
        // Checked singly first, so that the message can name the table's day. The constructor
        // below then takes them together, and its exception is turned into `error` there, so this
        // function reports both kinds of refusal alike.
        const std::vector<FieldError> faults = ValidatePrizeTable(table);
        if (!faults.empty()) {
            error = "the prize table of " + DrawIsoDate(table.validFrom) + ": " + faults[0].Text();
            return false;
        }
    }
    try {
        tables = PrizeTables(std::move(read));
    } catch (const std::invalid_argument& refusal) {
        error = std::string("its prize tables: ") + refusal.what();
        return false;
    }
    return true;
}

// The position in kBasisNames is the enum's value. Empty for a name not in the list, which makes
// ReadSettlements refuse the row.
std::optional<PrizeBasis> BasisOf(std::string_view name) {
    for (std::size_t i = 0; i < kBasisNames.size(); ++i) {
        if (kBasisNames[i] == name) return static_cast<PrizeBasis>(i);
    }
    return std::nullopt;
}

// ReadSettlements reads these by position (0 the ticket, 6 to 10 the drawn numbers, 16
// settled_again) and BindSettlement binds by the same offsets. A column added or moved has to
// change in both, in the ledger's list below and in the 17 given to BatchedRows.
constexpr const char* kSettlementColumns =
    "ticket, draw, state, day, table_from, cost, d1, d2, d3, d4, d5, matches, prize, basis, "
    "cap_may_apply, payout_set_aside, settled_again";

// The same without the numbers settled against, for the ledger (read as 1 to 5, then left out).
constexpr const char* kLedgerSettlementColumns =
    "ticket, draw, state, day, table_from, cost, 1, 2, 3, 4, 5, matches, prize, basis, "
    "cap_may_apply, payout_set_aside, settled_again";

// With LeftOut, the constants in the ledger's list keep the later columns at their positions and
// get through the checks on drawn numbers, so one row reader serves both forms.
enum class DrawnNumbers { Read, LeftOut };

// Fills rows.settlements and rows.settledAgain in step, one element of each per row, ordered by
// ticket and then draw. Unless the scope covers every draw, rows.tickets must already hold the
// tickets of the same scope: a settlement whose ticket is not among them is not found.
bool ReadSettlements(sqlite3* db, const SettleScope& scope, TicketRows& rows, std::string& error,
                     DrawnNumbers drawn = DrawnNumbers::Read) {
    // Every draw: the table read in its own order (no look-up of each row through the key's
    // index). Some draws: the settlements of each ticket in the scope (read first) through the
    // key, which starts with the ticket: a settlement is only ever kept for a draw of a
    // ticket that is stored. Put in order here.
    const bool everyDraw = scope.fromDraw <= 0 && scope.toDraw >= kCalendarIndexLimit - 1;
    const std::string sql =
        std::string("SELECT ") +
        (drawn == DrawnNumbers::Read ? kSettlementColumns : kLedgerSettlementColumns) +
        (everyDraw ? " FROM settlements NOT INDEXED" : " FROM settlements") +
        " WHERE ticket BETWEEN ?1 AND ?2 AND draw BETWEEN ?3 AND ?4";
    Statement read(db, sql.c_str());
    // Room for all of them at once: every settlement of a whole read, else no more than the
    // plays of the tickets in the scope, which are read first.
    std::int64_t room = CountPlays(rows.tickets);
    if (everyDraw) {
        Statement count(db, "SELECT count(*) FROM settlements");
        if (count.Prepared() && count.Step() == SQLITE_ROW) {
            room = sqlite3_column_int64(count.Get(), 0);
        }
    }
    // The count comes from the file, so the room reserved is held between 0 and kMaxPlays. It is
    // an estimate and no limit: further rows would still be read, with the vectors growing. If the
    // count fails, the tickets' plays serve instead.
    rows.settlements.reserve(
        static_cast<std::size_t>(std::clamp<std::int64_t>(room, 0, kMaxPlays)));
    rows.settledAgain.reserve(rows.settlements.capacity());
    DayCache days;
    const auto readRow = [&] {
        Columns columns(read.Get());
        Settlement s;
        s.ticket = columns.Integer(0);
        s.draw = static_cast<DrawIndex>(columns.Integer(1));
        const std::string_view state = columns.Text(2);
        // A text that is neither state becomes NoTable for the moment; the check on `state` itself
        // below refuses it.
        s.state = state == "settled" ? SettlementState::Settled : SettlementState::NoTable;
        const std::optional<DrawDate> day = columns.Day(3);
        if (const std::optional<std::string_view> table = columns.OptionalText(4)) {
            s.table = days.Of(*table);
            // Pending serves as a mark: no row is kept in that state, so it tells a table_from
            // that is no date from one that is NULL, which is allowed and leaves s.table empty.
            if (!s.table) s.state = SettlementState::Pending;  // refused below
        }
        s.cost = columns.Amount(5);
        s.drawn = columns.Numbers(6);
        s.matches = static_cast<int>(columns.Integer(11));
        s.prize = columns.Amount(12).value_or(Money{});
        const std::optional<PrizeBasis> basis = BasisOf(columns.Text(13));
        s.capMayApply = columns.Integer(14) != 0;
        s.payoutSetAside = columns.Integer(15) != 0;
        const std::int64_t again = columns.Integer(16);
        // The upper bound on `again` leaves room in an int for the one that SettleInChange adds
        // when it settles the row once more.
        const bool sound = columns.Sound() && day && basis && IsValidDraw(s.drawn) &&
                           (state == "settled" || state == "no_table") &&
                           s.state != SettlementState::Pending && s.matches >= 0 &&
                           s.matches <= kNumbersPerDraw && again >= 0 && again <= (1 << 30);
        if (!sound) {
            error = "the settlement of ticket " + std::to_string(s.ticket) + " for draw " +
                    std::to_string(s.draw) + " is not one this program writes";
            return false;
        }
        s.date = *day;
        s.basis = *basis;
        if (drawn == DrawnNumbers::LeftOut) s.drawn = DrawRecord{};
        rows.settlements.push_back(s);
        rows.settledAgain.push_back(static_cast<int>(again));
        return true;
    };
    if (everyDraw) {
        if (read.Prepared()) BindScope(read.Get(), 1, scope);
        if (!EachRow(db, read, error, readRow)) return false;
    } else {
        for (const Ticket& ticket : rows.tickets) {
            if (read.Prepared()) {
                // SQLite refuses a bind on a statement that has been stepped and not reset;
                // without this the bounds of the ticket before would stay in force and its
                // settlements would be read twice.
                sqlite3_reset(read.Get());
                BindScope(read.Get(), 1, {scope.fromDraw, scope.toDraw, ticket.id, ticket.id});
            }
            if (!EachRow(db, read, error, readRow)) return false;
        }
    }
    const auto before = [](const Settlement& a, const Settlement& b) {
        return std::pair{a.ticket, a.draw} < std::pair{b.ticket, b.draw};
    };
    // Rows written in that order are read in it, most often.
    if (std::is_sorted(rows.settlements.begin(), rows.settlements.end(), before)) return true;
    // Positions are sorted instead of rows because two vectors have to move together. For rows
    // kept as (7, 12), (3, 40), (7, 11), the order becomes 1, 2, 0, and both vectors are copied
    // out as (3, 40), (7, 11), (7, 12).
    std::vector<std::size_t> order(rows.settlements.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    const auto key = [&](std::size_t k) {
        return std::pair{rows.settlements[k].ticket, rows.settlements[k].draw};
    };
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
    std::vector<Settlement> settlements;
    std::vector<int> settledAgain;
    settlements.reserve(order.size());
    settledAgain.reserve(order.size());
    for (std::size_t k : order) {
        settlements.push_back(rows.settlements[k]);
        settledAgain.push_back(rows.settledAgain[k]);
    }
    rows.settlements = std::move(settlements);
    rows.settledAgain = std::move(settledAgain);
    return true;
}

// Whether any ticket or kept settlement lies in the scope.
// A scope of some tickets may hold the settlements of a ticket removed in the same change;
// one of some draws finds its settlements through its tickets (see ReadSettlements).
std::optional<bool> AnyInScope(sqlite3* db, const SettleScope& scope) {
    // New ids start at 1 (NextTicketId), so a scope from 1 to the largest id singles out no
    // ticket. The query for it looks at the settlements just when the draws are those named in it,
    // and then asks for one row without a condition, which is found at once.
    const bool someTickets =
        scope.fromTicket > 1 || scope.toTicket < std::numeric_limits<TicketId>::max();
    Statement any(db, someTickets
                          ? "SELECT EXISTS (SELECT 1 FROM tickets WHERE id BETWEEN ?1 AND ?2 AND "
                            "first_draw <= ?4 AND first_draw + draws > ?3) OR EXISTS (SELECT 1 "
                            "FROM settlements WHERE ticket BETWEEN ?1 AND ?2 AND draw BETWEEN ?3 "
                            "AND ?4)"
                          : "SELECT EXISTS (SELECT 1 FROM tickets WHERE id BETWEEN ?1 AND ?2 AND "
                            "first_draw <= ?4 AND first_draw + draws > ?3) OR (?3 = 0 AND ?4 = "
                            "27999 AND EXISTS (SELECT 1 FROM settlements))");
    if (!any.Prepared()) return std::nullopt;
    BindScope(any.Get(), 1, scope);
    // The SELECT gives one row whether the answer is yes or no, so getting none means that SQLite
    // failed. The empty result keeps that apart from false.
    if (any.Step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(any.Get(), 0) != 0;
}

// Rows written many to a statement ("INSERT ... VALUES (...), (...), ..."): SQLite's cost of
// running a statement is paid once for up to kBatchRows rows, which is most of the cost of a
// row. `bind` binds one row's `columns` parameters from the given one on.
template <typename Row>
class BatchedRows {
  public:
    using Bind = void (*)(sqlite3_stmt* statement, int first, const Row& row);
    // A statement has this many rows times its columns as parameters: 64 rows of 17 columns make
    // 1088. Raising either number brings it nearer to SQLite's limit on the parameters of one
    // statement.
    static constexpr std::size_t kBatchRows = 64;

    BatchedRows(sqlite3* db, std::string head, int columns, Bind bind)
        : m_db(db), m_head(std::move(head)), m_columns(columns), m_bind(bind) {}

    // The row waits in m_rows until the batch is full, so true does not mean that it is in the
    // database, and false may be due to a row added earlier. The caller must end with Flush():
    // destruction does not write what is left.
    bool Add(Row row) {
        m_rows.push_back(std::move(row));
        return m_rows.size() < kBatchRows || Flush();
    }
    bool Flush() {
        if (m_rows.empty()) return true;
        // One statement for full batches, one for the last, shorter one.
        const bool full = m_rows.size() == kBatchRows;
        // The number of rows is part of the SQL text. The full form is prepared once and used
        // again; the shorter one is prepared anew when its number of rows differs from the last.
        std::unique_ptr<Statement>& statement = full ? m_full : m_partial;
        if (!statement || (!full && m_partialRows != m_rows.size())) {
            statement = Prepare(m_rows.size());
            if (!full) m_partialRows = m_rows.size();
        }
        if (!statement->Prepared()) return false;
        sqlite3_stmt* s = statement->Get();
        sqlite3_reset(s);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            // Row r starts at parameter 1 + r * columns: with 17 columns, rows 0, 1 and 2 start at
            // 1, 18 and 35.
            m_bind(s, 1 + static_cast<int>(r) * m_columns, m_rows[r]);
        }
        // The rows may go before the step because the bind functions leave SQLite no pointer into
        // them: texts are copied or static. A batch that then fails is not tried again by a later
        // call.
        m_rows.clear();
        return sqlite3_step(s) == SQLITE_DONE;
    }

  private:
    // For 3 columns and 2 rows the text added to the head is " VALUES (?, ?, ?), (?, ?, ?)", so
    // the head given to the constructor must end with the list of columns. A failure to prepare is
    // left for Flush to find.
    std::unique_ptr<Statement> Prepare(std::size_t rows) {
        std::string row = "(";
        for (int c = 0; c < m_columns; ++c) row += c == 0 ? "?" : ", ?";
        row += ")";
        std::string sql = m_head + " VALUES ";
        for (std::size_t r = 0; r < rows; ++r) sql += (r == 0 ? "" : ", ") + row;
        return std::make_unique<Statement>(m_db, sql.c_str());
    }

    sqlite3* m_db;
    std::string m_head;
    int m_columns;
    Bind m_bind;
    std::vector<Row> m_rows;
    std::unique_ptr<Statement> m_full;
    std::unique_ptr<Statement> m_partial;
    std::size_t m_partialRows = 0;
};

// Settlement does not carry the count of times it was settled again, which TicketRows keeps in a
// parallel vector; this joins the two for one row of the table.
struct SettlementRow {
    Settlement settlement;
    int settledAgain = 0;
};

// The offsets 0 to 16 follow kSettlementColumns. Whatever is not Settled is written as "no_table",
// so a pending settlement has to be kept out by the caller, as WriteFirstSettlements does with
// Stored().
void BindSettlement(sqlite3_stmt* insert, int first, const SettlementRow& row) {
    const Settlement& s = row.settlement;
    sqlite3_bind_int64(insert, first, s.ticket);
    sqlite3_bind_int(insert, first + 1, s.draw);
    sqlite3_bind_text(insert, first + 2,
                      s.state == SettlementState::Settled ? "settled" : "no_table", -1,
                      SQLITE_STATIC);
    BindText(insert, first + 3, DrawIsoDate(s.date));
    BindOptionalText(insert, first + 4,
                     s.table ? std::optional(DrawIsoDate(*s.table)) : std::optional<std::string>());
    BindOptional(insert, first + 5, CentsOf(s.cost));
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(insert, first + 6 + i, s.drawn.numbers[i]);
    }
    sqlite3_bind_int(insert, first + 11, s.matches);
    sqlite3_bind_int64(insert, first + 12, s.prize.cents);
    const std::string_view basis = kBasisNames[static_cast<std::size_t>(s.basis)];
    // The names are literals, so SQLite may keep the pointer without a copy. The length is given
    // because a string_view does not promise a terminating zero.
    sqlite3_bind_text(insert, first + 13, basis.data(), static_cast<int>(basis.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(insert, first + 14, s.capMayApply ? 1 : 0);
    sqlite3_bind_int(insert, first + 15, s.payoutSetAside ? 1 : 0);
    sqlite3_bind_int(insert, first + 16, row.settledAgain);
}

// Nine parameters in the order of the columns InsertTickets names; the two change together, with
// the 9 passed there. A ticket without a cost is stored as NULL, which Columns::Amount reads back
// as no cost.
void BindTicket(sqlite3_stmt* insert, int first, const Ticket& ticket) {
    sqlite3_bind_int64(insert, first, ticket.id);
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        sqlite3_bind_int(insert, first + 1 + i, ticket.numbers.numbers[i]);
    }
    sqlite3_bind_int(insert, first + 6, ticket.firstDraw);
    sqlite3_bind_int(insert, first + 7, ticket.draws);
    BindOptional(insert, first + 8, CentsOf(ticket.cost));
}

std::string BasisText(const Settlement& s) {
    switch (s.basis) {
        case PrizeBasis::None:
            return "no prize";
        case PrizeBasis::Fixed:
            return s.capMayApply ? "fixed, a shared cap may apply" : "fixed";
        case PrizeBasis::Estimate:
            return "pari-mutuel estimate";
        case PrizeBasis::Paid:
            return "as paid";
        case PrizeBasis::FreeTicket:
            return "a free ticket";
    }
    return {};
}

}  // namespace

// Readers that may meet an older file ask this first and report success with nothing read, since a
// SELECT on a table that does not exist would fail to prepare and look like a fault of the file.
bool HasTicketTables(sqlite3* db) {
    return ReadSchemaVersion(db).version >= 3;
}

bool ReadTicketRows(sqlite3* db, const SettleScope& scope, TicketRows& rows, std::string& error) {
    rows = TicketRows{};
    if (!HasTicketTables(db)) return true;
    // The order matters: ReadSettlements takes its tickets, and its estimate of the room needed,
    // from rows.tickets. The first failure ends the chain with `rows` partly filled, so it is not
    // to be used after false.
    return ReadPrizeTables(db, rows.tables, error) && ReadTickets(db, scope, rows.tickets, error) &&
           ReadPayouts(db, scope, rows.payouts, error) && ReadSettlements(db, scope, rows, error);
}

bool ReadLedgerRows(sqlite3* db, DrawIndex storedDraws, TicketRows& rows, std::string& error) {
    rows = TicketRows{};
    if (!HasTicketTables(db)) return true;
    // Tickets with a draw still to come. With 1000 draws stored (0 to 999) the scope starts at
    // 1000, so a ticket for 998 to 1002 is read and one for 995 to 999 is not. Settlements are
    // read for the whole table, and payouts are not read.
    const SettleScope toCome{storedDraws, kCalendarIndexLimit - 1};
    return ReadPrizeTables(db, rows.tables, error) &&
           ReadTickets(db, toCome, rows.tickets, error) &&
           ReadSettlements(db, SettleScope::Everything(), rows, error, DrawnNumbers::LeftOut);
}

bool ReadStoredPrizeTables(sqlite3* db, PrizeTables& tables, std::string& error) {
    tables = PrizeTables{};
    return !HasTicketTables(db) || ReadPrizeTables(db, tables, error);
}

// Asks nothing about the file's version: without a tickets table the statement does not prepare,
// and the result is empty as for other failures.
std::optional<std::int64_t> StoredTicketCount(sqlite3* db) {
    Statement count(db, "SELECT count(*) FROM tickets");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(count.Get(), 0);
}

std::optional<DrawIndex> DrawRowCount(sqlite3* db) {
    Statement count(db, "SELECT count(*) FROM draws");
    if (!count.Prepared() || count.Step() != SQLITE_ROW) return std::nullopt;
    return static_cast<DrawIndex>(sqlite3_column_int64(count.Get(), 0));
}

std::optional<DrawHistory> ReadDrawsAsHistory(sqlite3* db, std::string& error) {
    Statement rows(db, "SELECT idx, day, n1, n2, n3, n4, n5 FROM draws ORDER BY idx");
    std::vector<DrawRecord> archive;
    std::vector<DrawDate> dates;
    const bool read = EachRow(db, rows, error, [&] {
        Columns columns(rows.Get());
        const std::int64_t index = columns.Integer(0);
        const std::optional<DrawDate> day = columns.Day(1);
        const DrawRecord record = columns.Numbers(2);
        // The index must equal the row's position, so a gap is refused: after draws 0 and 1, index
        // 3 meets an archive of size 2. An archive that does not start at 0 fails in the same way.
        // The last test stops the read before more than kMaxDraws are held.
        if (!columns.Sound() || !day || !IsValidDraw(record) ||
            index != static_cast<std::int64_t>(archive.size()) ||
            archive.size() >= static_cast<std::size_t>(DrawHistory::kMaxDraws)) {
            error = "draw " + std::to_string(index) + " is not one a history holds";
            return false;
        }
        archive.push_back(record);
        dates.push_back(*day);
        return true;
    });
    if (!read) return std::nullopt;
    if (archive.size() < static_cast<std::size_t>(DrawHistory::kRingSlots)) {
        error = "it holds " + std::to_string(archive.size()) + " draws; a history needs 200";
        return std::nullopt;
    }
    // Asked before the dates are moved into the history, so that the message can name the draw at
    // fault.
    if (const std::optional<DrawIndex> bad = DrawHistory::FirstDateOutOfOrder(dates)) {
        error = "the date of draw " + std::to_string(*bad) + " is not after the one before it";
        return std::nullopt;
    }
    return DrawHistory::FromArchive(std::move(archive), std::move(dates));
}

// The journal is asked as well as the tickets, so the id of a removed ticket that it names is not
// given out again: with tickets up to 5 and a journal that names 7, the next is 8. With both empty
// it is 1; the coalesce is needed because SQLite's max() of two values is NULL if either is.
std::optional<TicketId> NextTicketId(sqlite3* db) {
    Statement next(db,
                   "SELECT max(coalesce((SELECT max(id) FROM tickets), 0), "
                   "coalesce((SELECT max(ticket) FROM ticket_journal), 0)) + 1");
    if (!next.Prepared() || next.Step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(next.Get(), 0);
}

// sum() over no rows is NULL, so coalesce makes an empty table count as 0 plays.
std::optional<std::int64_t> StoredPlays(sqlite3* db) {
    Statement plays(db, "SELECT coalesce(sum(draws), 0) FROM tickets");
    if (!plays.Prepared() || plays.Step() != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(plays.Get(), 0);
}

// Earlier batches are already in the table when a later one fails; the caller's transaction has to
// take them back.
bool InsertTickets(sqlite3* db, std::span<const Ticket> tickets) {
    BatchedRows<Ticket> insert(
        db, "INSERT INTO tickets(id, n1, n2, n3, n4, n5, first_draw, draws, cost)", 9, BindTicket);
    for (const Ticket& ticket : tickets) {
        if (!insert.Add(ticket)) return false;
    }
    return insert.Flush();
}

// The ticket's settlements stay: SettleInChange, run afterwards on a scope of this ticket, finds
// them without a ticket and takes them out. sqlite3_changes speaks of the latest statement, the
// one on tickets, so an id that is not stored gives false although SQLite reports no error.
bool DeleteTicket(sqlite3* db, TicketId ticket) {
    Statement payouts(db, "DELETE FROM payouts WHERE ticket = ?");
    Statement tickets(db, "DELETE FROM tickets WHERE id = ?");
    if (!payouts.Prepared() || !tickets.Prepared()) return false;
    sqlite3_bind_int64(payouts.Get(), 1, ticket);
    sqlite3_bind_int64(tickets.Get(), 1, ticket);
    return payouts.Step() == SQLITE_DONE && tickets.Step() == SQLITE_DONE &&
           sqlite3_changes(db) == 1;
}

// OR REPLACE lets a payout entered again take the place of the row with the same key, where a
// plain INSERT would fail.
bool WritePayout(sqlite3* db, const Payout& payout) {
    Statement write(db,
                    "INSERT OR REPLACE INTO payouts(draw, ticket, match, amount) "
                    "VALUES (?, ?, ?, ?)");
    if (!write.Prepared()) return false;
    sqlite3_bind_int(write.Get(), 1, payout.draw);
    sqlite3_bind_int64(write.Get(), 2, payout.ticket);
    sqlite3_bind_int(write.Get(), 3, payout.match);
    sqlite3_bind_int64(write.Get(), 4, payout.amount.cents);
    return write.Step() == SQLITE_DONE;
}

// Replaces the table of that day, tiers included. The four statements are prepared before the
// first deletion, so a failure to prepare changes nothing; one after the deletions leaves the old
// table gone unless the caller's transaction is rolled back.
bool WritePrizeTable(sqlite3* db, const PrizeTable& table) {
    const std::string day = DrawIsoDate(table.validFrom);
    Statement tiers(db, "DELETE FROM prize_tiers WHERE valid_from = ?");
    Statement old(db, "DELETE FROM prize_tables WHERE valid_from = ?");
    Statement insert(db,
                     "INSERT INTO prize_tables(valid_from, game, currency, price, "
                     "free_ticket_value) VALUES (?, ?, ?, ?, ?)");
    Statement tier(db,
                   "INSERT INTO prize_tiers(valid_from, match, position, kind, amount, minimum, "
                   "cap_over_winners, cap_pool) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    if (!tiers.Prepared() || !old.Prepared() || !insert.Prepared() || !tier.Prepared()) {
        return false;
    }
    BindText(tiers.Get(), 1, day);
    BindText(old.Get(), 1, day);
    if (tiers.Step() != SQLITE_DONE || old.Step() != SQLITE_DONE) return false;
    BindText(insert.Get(), 1, day);
    BindText(insert.Get(), 2, table.game);
    BindText(insert.Get(), 3, table.currency);
    sqlite3_bind_int64(insert.Get(), 4, table.ticketPrice.cents);
    BindText(insert.Get(), 5, std::string(FreeTicketValueName(table.freeTicketValue)));
    if (insert.Step() != SQLITE_DONE) return false;
    for (std::size_t position = 0; position < table.tiers.size(); ++position) {
        const PrizeTier& t = table.tiers[position];
        // The reset allows new binds but does not clear the old ones. All eight parameters are
        // therefore bound for every tier, with NULL for a missing minimum or cap; otherwise a tier
        // would inherit those of the tier before.
        sqlite3_reset(tier.Get());
        BindText(tier.Get(), 1, day);
        sqlite3_bind_int(tier.Get(), 2, t.match);
        // The place in table.tiers is stored because rows have no order of their own;
        // ReadPrizeTables sorts by it.
        sqlite3_bind_int(tier.Get(), 3, static_cast<int>(position));
        BindText(tier.Get(), 4, std::string(TierKindName(t.kind)));
        sqlite3_bind_int64(tier.Get(), 5, t.amount.cents);
        BindOptional(tier.Get(), 6, CentsOf(t.minimum));
        BindOptional(tier.Get(), 7,
                     t.cap ? std::optional<std::int64_t>(t.cap->overWinners) : std::nullopt);
        BindOptional(tier.Get(), 8, t.cap ? std::optional(t.cap->pool.cents) : std::nullopt);
        if (sqlite3_step(tier.Get()) != SQLITE_DONE) return false;
    }
    return true;
}

// The index is not checked, so `kind` must be one of the named kinds. EntryOf reports false for a
// stored kind that has no name.
std::string_view TicketEntryKindName(TicketEntryKind kind) {
    return kEntryKindNames[static_cast<std::size_t>(kind)];
}

// Writes the entry and then the payouts it keeps, which ReadNewestUndoableRemoval later reads
// back. The first column is filled by the subquery with the newest correction's id (0 when there
// is none), which places the entry among the corrections. The parameters therefore start at the
// second column: 1 is `at` and 15 is `undoes`.
bool JournalTicketEntry(sqlite3* db, const TicketEntry& entry) {
    Statement insert(db,
                     "INSERT INTO ticket_journal(after_correction, at, kind, source, ticket, draw, "
                     "n1, n2, n3, n4, n5, first_draw, draws, cost, detail, undoes) VALUES ("
                     "(SELECT coalesce(max(id), 0) FROM corrections), "
                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!insert.Prepared()) return false;
    sqlite3_stmt* s = insert.Get();
    BindText(s, 1, JournalTime());
    BindText(s, 2, std::string(TicketEntryKindName(entry.kind)));
    sqlite3_bind_text(s, 3, SourceName(entry.source), -1, SQLITE_STATIC);
    BindOptional(s, 4, entry.ticket);
    BindOptional(s, 5, entry.draw ? std::optional<std::int64_t>(*entry.draw) : std::nullopt);
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        BindOptional(s, 6 + i,
                     entry.held ? std::optional<std::int64_t>(entry.held->numbers.numbers[i])
                                : std::nullopt);
    }
    BindOptional(s, 11,
                 entry.held ? std::optional<std::int64_t>(entry.held->firstDraw) : std::nullopt);
    BindOptional(s, 12, entry.held ? std::optional<std::int64_t>(entry.held->draws) : std::nullopt);
    BindOptional(s, 13, entry.held ? CentsOf(entry.held->cost) : std::nullopt);
    BindText(s, 14, entry.detail);
    // No entry undone is 0 in TicketEntry and NULL in the table; kEntryColumns turns it back with
    // coalesce.
    BindOptional(s, 15, entry.undoes != 0 ? std::optional(entry.undoes) : std::nullopt);
    if (insert.Step() != SQLITE_DONE) return false;
    if (entry.kept.empty()) return true;
    // Taken before the payouts go in, because a further insert can change what
    // sqlite3_last_insert_rowid returns. It ties each payout to this entry.
    const std::int64_t id = sqlite3_last_insert_rowid(db);
    Statement payout(db,
                     "INSERT INTO journal_payouts(entry, draw, match, amount) VALUES (?, ?, ?, ?)");
    if (!payout.Prepared()) return false;
    for (const Payout& kept : entry.kept) {
        sqlite3_reset(payout.Get());
        sqlite3_bind_int64(payout.Get(), 1, id);
        sqlite3_bind_int(payout.Get(), 2, kept.draw);
        sqlite3_bind_int(payout.Get(), 3, kept.match);
        sqlite3_bind_int64(payout.Get(), 4, kept.amount.cents);
        if (sqlite3_step(payout.Get()) != SQLITE_DONE) return false;
    }
    return true;
}

namespace {

constexpr const char* kEntryColumns =
    "id, after_correction, at, kind, source, ticket, draw, n1, n2, n3, n4, n5, first_draw, "
    "draws, cost, detail, coalesce(undoes, 0)";

// The id is read first so that a caller can name the entry even when the result is false. The rest
// of `entry` is filled in either way and is to be used only after true.
bool EntryOf(Statement& rows, TicketEntry& entry) {
    Columns columns(rows.Get());
    entry.id = columns.Integer(0);
    entry.afterCorrection = columns.Integer(1);
    entry.at = columns.Text(2);
    const std::string kind(columns.Text(3));
    const auto named = std::find(kEntryKindNames.begin(), kEntryKindNames.end(), kind);
    // For an unknown kind the search ends at end(), and the value made here is outside the named
    // kinds; the return below refuses it.
    entry.kind = static_cast<TicketEntryKind>(named - kEntryKindNames.begin());
    const std::string source(columns.Text(4));
    entry.source = source == "undo"     ? ChangeSource::Undo
                   : source == "window" ? ChangeSource::Window
                                        : ChangeSource::CommandLine;
    entry.ticket = columns.OptionalInteger(5);
    if (const auto draw = columns.OptionalInteger(6)) entry.draw = static_cast<DrawIndex>(*draw);
    // The first number decides whether the entry holds a ticket. If it is there, the other
    // numbers, first_draw and draws must be integers too, so a ticket stored in part is refused.
    if (sqlite3_column_type(rows.Get(), 7) != SQLITE_NULL) {
        Ticket held;
        held.id = entry.ticket.value_or(0);
        held.numbers = columns.Numbers(7);
        held.firstDraw = static_cast<DrawIndex>(columns.Integer(12));
        held.draws = static_cast<int>(columns.Integer(13));
        held.cost = columns.Amount(14);
        entry.held = held;
    }
    entry.detail = columns.Text(15);
    entry.undoes = columns.Integer(16);
    return columns.Sound() && named != kEntryKindNames.end() &&
           (!entry.held || !TicketProblem(*entry.held));
}

}  // namespace

// One entry that cannot be read ends the whole read with false. `entries` then holds those before
// it and not the full journal.
bool ReadTicketEntries(sqlite3* db, std::vector<TicketEntry>& entries, std::string& error) {
    entries.clear();
    if (!HasTicketTables(db)) return true;
    const std::string sql =
        std::string("SELECT ") + kEntryColumns + " FROM ticket_journal ORDER BY id";
    Statement rows(db, sql.c_str());
    return EachRow(db, rows, error, [&] {
        TicketEntry entry;
        if (!EntryOf(rows, entry)) {
            error = "entry " + std::to_string(entry.id) +
                    " of the tickets' journal is not one "
                    "this program writes";
            return false;
        }
        entries.push_back(std::move(entry));
        return true;
    });
}

// Success with `found` empty means there is no removal left to undo. `found` is set at the very
// end, so it does not hold an entry whose payouts could not be read.
bool ReadNewestUndoableRemoval(sqlite3* db, std::optional<TicketEntry>& found, std::string& error) {
    found.reset();
    if (!HasTicketTables(db)) return true;
    // With removals 4 and 9 and a restoration that undoes 9, the entry found is 4. The IS NOT NULL
    // is needed: a NULL in the list would make NOT IN yield NULL instead of true, and no removal
    // would be found.
    const std::string sql = std::string("SELECT ") + kEntryColumns +
                            " FROM ticket_journal WHERE kind = 'ticket removed' AND id NOT IN "
                            "(SELECT undoes FROM ticket_journal WHERE kind = 'ticket restored' "
                            "AND undoes IS NOT NULL) ORDER BY id DESC LIMIT 1";
    Statement newest(db, sql.c_str());
    std::optional<TicketEntry> entry;
    const bool read = EachRow(db, newest, error, [&] {
        entry.emplace();
        // A removal is of use for restoring only with its ticket and its id, so one without either
        // is refused. The id is also relied on below, where the payouts take it.
        if (EntryOf(newest, *entry) && entry->held && entry->ticket) return true;
        error = "entry " + std::to_string(entry->id) +
                " of the tickets' journal is not one "
                "this program writes";
        return false;
    });
    if (!read) return false;
    if (!entry) return true;
    Statement payouts(db,
                      "SELECT draw, match, amount FROM journal_payouts WHERE entry = ? "
                      "ORDER BY draw");
    if (payouts.Prepared()) sqlite3_bind_int64(payouts.Get(), 1, entry->id);
    const bool keptRead = EachRow(db, payouts, error, [&] {
        Columns columns(payouts.Get());
        Payout kept;
        kept.ticket = *entry->ticket;
        kept.draw = static_cast<DrawIndex>(columns.Integer(0));
        kept.match = static_cast<int>(columns.Integer(1));
        kept.amount = columns.Amount(2).value_or(Money{});
        if (!columns.Sound()) {
            error = "a kept payout of entry " + std::to_string(entry->id) +
                    " is not one this "
                    "program writes";
            return false;
        }
        entry->kept.push_back(kept);
        return true;
    });
    if (!keptRead) return false;
    found = std::move(entry);
    return true;
}

namespace {

// The settlements of stored draws among `now`, none of them kept before.
bool WriteFirstSettlements(sqlite3* db, std::span<const Settlement> now, SettleCounts* counts,
                           std::string& error) {
    // A plain INSERT, unlike the one in SettleInChange: a settlement already kept for the same
    // ticket and draw is a failure here and is not overwritten.
    BatchedRows<SettlementRow> write(
        db, std::string("INSERT INTO settlements(") + kSettlementColumns + ")", 17, BindSettlement);
    std::int64_t settled = 0;
    for (const Settlement& s : now) {
        if (!s.Stored()) continue;
        ++settled;
        if (!write.Add({s, 0})) {
            error.clear();  // the connection says why
            return false;
        }
    }
    if (!write.Flush()) {
        error.clear();  // the connection says why
        return false;
    }
    if (counts != nullptr) counts->settled = settled;
    return true;
}

}  // namespace

// For tickets just inserted, which have no payouts and no kept settlements: none are read, an
// empty list of payouts is passed on, and nothing is compared or journalled. For tickets that
// already have settlements, SettleInChange is the one to use.
bool SettleAddedTickets(sqlite3* db, std::span<const Ticket> tickets, std::string& error,
                        SettleCounts* counts) {
    if (counts != nullptr) *counts = SettleCounts{};
    const std::optional<DrawHistory> history = ReadDrawsAsHistory(db, error);
    if (!history) return false;
    PrizeTables tables;
    if (!ReadPrizeTables(db, tables, error)) return false;
    return WriteFirstSettlements(db, SettleTickets(tickets, *history, tables, {}), counts, error);
}

bool SettleInChange(sqlite3* db, const SettleScope& scope, SettleJournal journal,
                    ChangeSource source, std::string& error, SettleCounts* counts) {
    SettleCounts done;
    if (counts != nullptr) *counts = done;
    const std::optional<bool> any = AnyInScope(db, scope);
    if (!any) {
        error.clear();  // the connection says why
        return false;
    }
    // Checked first because the rest reads all the stored draws. A change that touches no ticket
    // and no settlement ends here with counts of zero, even if the file holds too few draws for a
    // history.
    if (!*any) return true;
    const std::optional<DrawHistory> history = ReadDrawsAsHistory(db, error);
    if (!history) return false;
    TicketRows rows;
    if (!ReadTicketRows(db, scope, rows, error)) return false;
    std::vector<Settlement> now = SettleTickets(rows.tickets, *history, rows.tables, rows.payouts);
    // The kept settlements were read for the scope's draws alone, while a ticket may run beyond
    // them. For a scope of draw 500 and a ticket for 498 to 502, a settlement for 499 left in
    // `now` would have no kept one beside it and be taken for a first one.
    std::erase_if(
        now, [&](const Settlement& s) { return s.draw < scope.fromDraw || s.draw > scope.toDraw; });
    // Nothing kept: each stored draw's settlement is a first one (as CompareSettlements would
    // say), written without comparing.
    if (rows.settlements.empty()) return WriteFirstSettlements(db, now, counts, error);
    const std::vector<SettlementChange> changes = CompareSettlements(rows.settlements, now);
    if (changes.empty()) return true;

    // The changes carry settlements but not their counts, so the counts are looked up by ticket
    // and draw.
    std::map<std::pair<TicketId, DrawIndex>, int> settledAgain;
    for (std::size_t k = 0; k < rows.settlements.size(); ++k) {
        settledAgain[{rows.settlements[k].ticket, rows.settlements[k].draw}] = rows.settledAgain[k];
    }
    // OR REPLACE because a ticket settled again overwrites the row kept for it. These rows wait in
    // the batch while deletions run at once, so statements do not reach the database in the order
    // of `changes`; the loop relies on a ticket and draw having one change.
    BatchedRows<SettlementRow> write(
        db, std::string("INSERT OR REPLACE INTO settlements(") + kSettlementColumns + ")", 17,
        BindSettlement);
    Statement remove(db, "DELETE FROM settlements WHERE draw = ? AND ticket = ?");
    if (!remove.Prepared()) {
        error.clear();  // the connection says why
        return false;
    }
    const bool journalled = journal == SettleJournal::EachChange;
    for (const SettlementChange& change : changes) {
        bool written = true;
        TicketEntry entry;
        entry.source = source;
        switch (change.kind) {
            case SettlementChangeKind::Settled:
                written = write.Add({*change.after, 0});
                ++done.settled;
                break;
            case SettlementChangeKind::SettledAgain: {
                const int before = settledAgain[{change.before->ticket, change.before->draw}];
                // The count goes up only when the change is journalled too; otherwise the new
                // settlement is written with the count it had.
                written = write.Add({*change.after, before + (journalled ? 1 : 0)});
                ++done.settledAgain;
                entry.kind = TicketEntryKind::SettledAgain;
                entry.detail =
                    SettlementText(*change.before) + " -> " + SettlementText(*change.after);
                break;
            }
            case SettlementChangeKind::Unsettled:
                sqlite3_reset(remove.Get());
                sqlite3_bind_int(remove.Get(), 1, change.before->draw);
                sqlite3_bind_int64(remove.Get(), 2, change.before->ticket);
                written = sqlite3_step(remove.Get()) == SQLITE_DONE;
                ++done.unsettled;
                entry.kind = TicketEntryKind::Unsettled;
                entry.detail =
                    "draw " + std::to_string(change.before->draw) +
                    " is no longer stored; taken back: " + SettlementText(*change.before);
                break;
        }
        if (!written) {
            error.clear();  // the connection says why
            return false;
        }
        // A ticket removed takes its settlements with it: its own entry says so.
        const bool journalThis =
            journalled && change.kind != SettlementChangeKind::Settled && change.after.has_value();
        if (journalThis) {
            // `before` is there: first settlements, which have none, are not journalled.
            entry.ticket = change.before->ticket;
            entry.draw = change.before->draw;
            if (!JournalTicketEntry(db, entry)) {
                error.clear();  // the connection says why
                return false;
            }
        }
    }
    // Writes the last, shorter batch. Without it up to 63 settlements would be lost, although
    // their journal entries are already written.
    if (!write.Flush()) {
        error.clear();  // the connection says why
        return false;
    }
    // Handed over after the last write has succeeded; on an earlier failure the caller keeps the
    // zeros set at the start.
    if (counts != nullptr) *counts = done;
    return true;
}

// SettleInChange stores this text in the journal's detail, so a change of wording shows in new
// entries and leaves those already written as they are. The pending and no-table cases come first
// because they have no prize to tell of; 3 matches at a fixed prize read "3 matched: ", the
// amount, then "(fixed)".
std::string SettlementText(const Settlement& s) {
    const std::string matched = std::to_string(s.matches) + " matched";
    if (s.state == SettlementState::Pending) return "not drawn yet";
    if (s.state == SettlementState::NoTable) {
        return matched + ", no prize table on " + DrawIsoDate(s.date);
    }
    std::string text = matched + ": " + MoneyText(s.prize) + " (" + BasisText(s) + ")";
    if (s.payoutSetAside) text += ", the paid amount entered is set aside";
    return text;
}

}  // namespace kelvara
