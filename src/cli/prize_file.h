// A prize table's JSON file: reading its text into a table with every fault named by its field
// and what the field accepts, and a table written back in the file's shape. Amounts are read
// from the text as written (never through binary floating point) and written as texts with two
// decimals. Knows nothing of files on disk, the store or the commands that use it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/prize_table.h"

namespace kelvara::cli {

struct PrizeFileRead {
    std::optional<PrizeTable> table;  // only when there is no fault
    // Every fault: those of the file's shape in the file's order, then those of the table's
    // checks (ValidatePrizeTable) on what it could read. The caller adds "FILE:".
    std::vector<FieldError> errors;
};

// The file holds one JSON object:
//   {"game":"My 5 of 35","valid_from":"2018-09-24","currency":"USD","ticket_price":1.00,
//    "free_ticket_value":"face",
//    "tiers":[{"match":5,"kind":"fixed","amount":25000,"shared_cap":{"over_winners":3,
//              "pool":75000}},{"match":2,"kind":"free_ticket"}, ...]}
// free_ticket_value is "face" (the default) or "own_ev"; a tier is "fixed" (amount, optional
// shared_cap), "pari_mutuel" (estimate, optional minimum) or "free_ticket". Amounts are JSON
// numbers or strings in plain decimals ("1.00", 25000). A field twice, an unknown field or one
// that its tier's kind does not use is a fault.
PrizeFileRead ReadPrizeFile(std::string_view text);

// The table in the file's shape, fields in the order above, amounts as texts such as "1.00"
// (which ReadPrizeFile takes back).
nlohmann::ordered_json PrizeTableJson(const PrizeTable& table);

}  // namespace kelvara::cli
