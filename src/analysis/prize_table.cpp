/*
 * Checks prize tables and keeps them in a list ordered by the day each starts. ValidatePrizeTable
 * gathers the faults of one table; Set refuses a faulty table and otherwise puts it in its place
 * by date, replacing one that starts the same day. That order is what the look-up by date rests
 * on: a table holds until the next one starts. Names for tier kinds and free-ticket values are
 * translated both ways through small arrays.
 */
#include "analysis/prize_table.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kelvara {
namespace {

// Indexed by the enum's value, and searched for the way back, so the names must stand in the order
// of the TierKind enumerators. A kind added to the enum needs its name at the same position here.
constexpr std::array<std::string_view, 3> kKindNames = {"fixed", "pari_mutuel", "free_ticket"};
constexpr std::array<std::string_view, 2> kFreeValueNames = {"face", "own_ev"};

// The path of a field for messages, tiers counted from 0: index 2 and "amount" give
// "tiers[2].amount", an empty name just "tiers[2]".
std::string TierField(std::size_t index, std::string_view name) {
    std::string field = "tiers[" + std::to_string(index) + "]";
    if (!name.empty()) {
        field += '.';
        field += name;
    }
    return field;
}

// Compares the characters directly, so the answer does not depend on the locale as std::isupper
// would.
bool IsCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

std::string_view TierKindName(TierKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

// The name must match exactly, capitals included: "Fixed" gives empty.
std::optional<TierKind> TierKindOf(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name) return static_cast<TierKind>(i);
    }
    return std::nullopt;
}

std::string_view FreeTicketValueName(FreeTicketValue value) {
    return kFreeValueNames[static_cast<int>(value)];
}

std::optional<FreeTicketValue> FreeTicketValueOf(std::string_view name) {
    for (std::size_t i = 0; i < kFreeValueNames.size(); ++i) {
        if (kFreeValueNames[i] == name) return static_cast<FreeTicketValue>(i);
    }
    return std::nullopt;
}

// Null when no tier pays for this match count. The pointer leads into the table's own tiers, so it
// must not outlive the table or a change to them.
const PrizeTier* PrizeTable::Tier(int match) const {
    for (const PrizeTier& tier : tiers) {
        if (tier.match == match) return &tier;
    }
    return nullptr;
}

bool PrizeTable::HasFreeTicket() const {
    return std::any_of(tiers.begin(), tiers.end(),
                       [](const PrizeTier& t) { return t.kind == TierKind::FreeTicket; });
}

bool PrizeTable::HasSharedCap() const {
    return std::any_of(tiers.begin(), tiers.end(),
                       [](const PrizeTier& t) { return t.cap.has_value(); });
}

bool PrizeTable::HasPariMutuel() const {
    return std::any_of(tiers.begin(), tiers.end(),
                       [](const PrizeTier& t) { return t.kind == TierKind::PariMutuel; });
}

// Goes on after a fault, so one call can report several, in the order of the checks; an empty
// result means the table is accepted. The order matters to Set, which passes on only the first.
std::vector<FieldError> ValidatePrizeTable(const PrizeTable& table) {
    std::vector<FieldError> errors;
    const auto fault = [&](std::string field, std::string message) {
        errors.push_back({std::move(field), std::move(message)});
    };
    // The cast matters where char is signed: bytes of accented letters in UTF-8 would be negative
    // there and count as control characters.
    const bool controls = std::any_of(table.game.begin(), table.game.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (table.game.empty() || table.game.size() > kMaxGameNameLength || controls) {
        fault("game", "a name of 1 to 80 characters without control characters");
    }
    // The length needs its own check, since all_of is true for an empty text.
    if (table.currency.size() != 3 ||
        !std::all_of(table.currency.begin(), table.currency.end(), IsCapital)) {
        fault("currency", "three capital letters (an ISO 4217 code), such as USD");
    }
    if (table.ticketPrice <= Money{} || table.ticketPrice > kMaxAmount) {
        fault("ticket_price", "a price above 0.00, at most 9999999999.99");
    }
    if (table.tiers.empty()) fault("tiers", "at least one tier");
    for (std::size_t i = 0; i < table.tiers.size(); ++i) {
        const PrizeTier& tier = table.tiers[i];
        if (tier.match < 0 || tier.match > kNumbersPerDraw) {
            fault(TierField(i, "match"), "a match count from 0 to 5");
        } else {
            // Compares with earlier tiers only, so a clash is reported at the later tier and not
            // at both. The break keeps it to one fault per tier: three tiers for match 3 give two.
            for (std::size_t j = 0; j < i; ++j) {
                if (table.tiers[j].match == tier.match) {
                    fault(TierField(i, "match"),
                          "a match count from 0 to 5 that no other tier "
                          "has (match " +
                              std::to_string(tier.match) + " is also " + TierField(j, "") + ")");
                    break;
                }
            }
        }
        // Also used by the cap check below, so that a bad amount is not reported a second time as
        // a bad pool.
        const bool positive = tier.amount > Money{} && tier.amount <= kMaxAmount;
        switch (tier.kind) {
            case TierKind::Fixed:
                if (!positive) fault(TierField(i, "amount"), "a prize above 0.00");
                break;
            case TierKind::PariMutuel:
                if (!positive) fault(TierField(i, "estimate"), "an estimate above 0.00");
                break;
            case TierKind::FreeTicket:
                if (tier.amount != Money{}) {
                    fault(TierField(i, "amount"), "nothing: a free_ticket tier pays a ticket");
                }
                break;
        }
        if (tier.minimum) {
            if (tier.kind != TierKind::PariMutuel) {
                fault(TierField(i, "minimum"), "nothing: only a pari_mutuel tier has a minimum");
            } else if (*tier.minimum > tier.amount) {
                fault(TierField(i, "minimum"),
                      "an amount no more than the estimate " + MoneyText(tier.amount));
            }
        }
        if (tier.cap) {
            if (tier.kind != TierKind::Fixed) {
                fault(TierField(i, "shared_cap"),
                      "nothing: only a fixed tier has a shared cap (a pari_mutuel prize is a "
                      "share already)");
                // On another kind of tier the cap itself is the fault, so its winners and pool are
                // not checked as well.
                continue;
            }
            if (tier.cap->overWinners < 1 || tier.cap->overWinners > kMaxOverWinners) {
                fault(TierField(i, "shared_cap.over_winners"),
                      "a whole number of winners from 1 to 1000000");
            } else if (positive) {
                // The least pool that pays every winner up to over_winners in full: 25000.00 for
                // 20 winners needs 500000.00.
                const auto full = CheckedProduct(tier.amount, tier.cap->overWinners);
                if (!full || tier.cap->pool < *full || tier.cap->pool > kMaxAmount) {
                    // The least pool can itself pass the largest amount, as 25000.00 for 1000000
                    // winners does. No pool would then do, and the message says so instead of
                    // naming a figure that would be refused.
                    const std::string least =
                        full && *full <= kMaxAmount ? MoneyText(*full) : "more than 9999999999.99";
                    fault(TierField(i, "shared_cap.pool"),
                          "an amount of at least over_winners x amount (" + least +
                              "), at most 9999999999.99, so that the winners it is not split "
                              "among are paid in full");
                }
            }
        }
    }
    return errors;
}

// Takes only the form "2018-09-24", with zeros written out: "2018-9-24" fails on its length. The
// length is checked first because the tests after it read fixed positions. The three numbers then
// go to MakeDrawDate, whose answer is returned.
std::optional<DrawDate> ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day) return std::nullopt;
    return MakeDrawDate(*year, *month, *day);
}

// Each table goes through Set, so the tables may come in any order, and of two that start the same
// day the later in the list stays. The first refusal throws, and no object is made.
PrizeTables::PrizeTables(std::vector<PrizeTable> tables) {
    for (PrizeTable& table : tables) {
        if (const auto refusal = Set(std::move(table))) {
            throw std::invalid_argument(refusal->Text());
        }
    }
}

// Returns the reason for a refusal, or empty once the table is stored. Both refusals come before
// the list is touched, so a refused table leaves it as it was.
std::optional<FieldError> PrizeTables::Set(PrizeTable table) {
    const std::vector<FieldError> errors = ValidatePrizeTable(table);
    if (!errors.empty()) return errors.front();
    for (const PrizeTable& other : m_tables) {
        // A table that starts the same day is exempt because the new one will replace it. A single
        // stored table can thus change its currency, but not while another stays in the old one.
        if (other.currency != table.currency && !(other.validFrom == table.validFrom)) {
            return FieldError{"currency", "the currency of the stored tables, " + other.currency +
                                              ": the ledger sums them"};
        }
    }
    // Finds the first table that starts on or after the new one's day: either the one to replace
    // or the one to insert before. With tables from 2018 and 2022, one from 2020 goes between
    // them; when none is found, the new table goes to the end.
    const auto later = std::find_if(m_tables.begin(), m_tables.end(), [&](const PrizeTable& t) {
        return !IsBefore(t.validFrom, table.validFrom);
    });
    if (later != m_tables.end() && DayNumber(later->validFrom) == DayNumber(table.validFrom)) {
        *later = std::move(table);
    } else {
        m_tables.insert(later, std::move(table));
    }
    return std::nullopt;
}

// Matches the exact start day and returns false when no table starts then. The days a removed
// table covered fall to the table before it, or to none if it was the first.
bool PrizeTables::Remove(const DrawDate& validFrom) {
    const auto at = std::find_if(m_tables.begin(), m_tables.end(), [&](const PrizeTable& t) {
        return DayNumber(t.validFrom) == DayNumber(validFrom);
    });
    if (at == m_tables.end()) return false;
    m_tables.erase(at);
    return true;
}

// Keeps the last table that starts on or before the date; null when the date lies before the first
// table or none is stored. The pointer leads into the list, so a later Set or Remove can change or
// drop what it points at.
const PrizeTable* PrizeTables::ValidOn(const DrawDate& date) const {
    const PrizeTable* valid = nullptr;
    for (const PrizeTable& table : m_tables) {
        // Stopping here relies on the order by date: the tables that follow start later still.
        if (IsBefore(date, table.validFrom)) break;
        valid = &table;
    }
    return valid;
}

// Unlike ValidOn, does not fall back on an earlier table: a date one day after a table's start
// gives null unless another table starts on it.
const PrizeTable* PrizeTables::From(const DrawDate& validFrom) const {
    for (const PrizeTable& table : m_tables) {
        if (DayNumber(table.validFrom) == DayNumber(validFrom)) return &table;
    }
    return nullptr;
}

}  // namespace kelvara
