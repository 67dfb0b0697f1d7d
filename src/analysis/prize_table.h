// A game's prizes as the player gives them: the price of a ticket and a prize for each match
// count, valid from a date on; the checks of a table, each naming its field and what the
// field accepts; and the tables by date, the one valid at a draw's date. Knows nothing of
// files, JSON or storage (the command line reads the file; the store keeps the rows).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/money.h"
#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara {

enum class TierKind {
    Fixed,       // pays `amount`
    PariMutuel,  // pays a share of a pool: counted at its `amount` (the estimate) until the
                 // player enters what it paid
    FreeTicket,  // pays a ticket for a later draw
};

// The file's words: "fixed", "pari_mutuel", "free_ticket".
std::string_view TierKindName(TierKind kind);
std::optional<TierKind> TierKindOf(std::string_view name);

// How a free ticket counts in the money won and in every expectation.
enum class FreeTicketValue {
    Face,   // "face": the table's ticket price
    OwnEv,  // "own_ev": the expected value of the ticket it is (a fixed point, solved exactly)
};

std::string_view FreeTicketValueName(FreeTicketValue value);
std::optional<FreeTicketValue> FreeTicketValueOf(std::string_view name);

// A fixed prize that becomes a share of `pool` when more than `overWinners` tickets win it:
// each of W winners then gets pool / W (rounded down to the cent), never more than the amount.
struct SharedCap {
    int overWinners = 0;
    Money pool;
    friend bool operator==(const SharedCap&, const SharedCap&) = default;
};

struct PrizeTier {
    int match = 0;  // 0..5
    TierKind kind = TierKind::Fixed;
    Money amount;                  // fixed: the prize; pari-mutuel: the estimate; free: unused
    std::optional<Money> minimum;  // pari-mutuel only: what the tier pays at least
    std::optional<SharedCap> cap;  // fixed only
    friend bool operator==(const PrizeTier&, const PrizeTier&) = default;
};

struct PrizeTable {
    std::string game;
    DrawDate validFrom;
    std::string currency;  // ISO 4217, three capital letters
    Money ticketPrice;
    FreeTicketValue freeTicketValue = FreeTicketValue::Face;
    std::vector<PrizeTier> tiers;  // at most one a match count, in the file's order

    // The tier of a match count; null when that count wins nothing.
    const PrizeTier* Tier(int match) const;
    bool HasFreeTicket() const;
    bool HasSharedCap() const;
    bool HasPariMutuel() const;
    friend bool operator==(const PrizeTable&, const PrizeTable&) = default;
};

// One fault of a table: the field ("tiers[0].amount", "currency"; empty for the whole) and
// what it accepts, with what it was where that helps.
struct FieldError {
    std::string field;
    std::string message;

    // "tiers[0].amount: ..."; the command line puts "FILE:" before it.
    std::string Text() const { return field.empty() ? message : field + ": " + message; }
    friend bool operator==(const FieldError&, const FieldError&) = default;
};

inline constexpr std::size_t kMaxGameNameLength = 80;
inline constexpr int kMaxOverWinners = 1'000'000;

// Every fault of a table, in field order; empty when it is sound. Checks what a reader of any
// format leaves to the model: the name, the currency, a price above 0, match counts 0..5 each
// once, amounts above 0, a minimum no more than its estimate, a cap only on a fixed tier with
// 1..kMaxOverWinners winners and a pool that pays them all in full.
std::vector<FieldError> ValidatePrizeTable(const PrizeTable& table);

// "YYYY-MM-DD", a real day; empty otherwise.
std::optional<DrawDate> ParseIsoDate(std::string_view text);

// The tables a game has had, each valid from its date until the next one's: an earlier table
// stays for the draws before a later table's date.
class PrizeTables {
  public:
    PrizeTables() = default;
    // Checks each (as Set does); throws std::invalid_argument at the first refusal.
    explicit PrizeTables(std::vector<PrizeTable> tables);

    // Adds a sound table, or replaces the one with the same date. Refused, with the reason
    // as a field error, when its currency differs from the other tables' (sums would mix
    // currencies) or it is not sound.
    std::optional<FieldError> Set(PrizeTable table);
    // Removes the table of that date; false when there is none.
    bool Remove(const DrawDate& validFrom);

    // The table valid on a date: the latest whose date is not after it; null before the first.
    const PrizeTable* ValidOn(const DrawDate& date) const;
    // The table whose date this is; null when none.
    const PrizeTable* From(const DrawDate& validFrom) const;

    std::span<const PrizeTable> All() const { return m_tables; }  // oldest first
    bool Empty() const { return m_tables.empty(); }

  private:
    std::vector<PrizeTable> m_tables;
};

}  // namespace kelvara
