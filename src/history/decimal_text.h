// Whole numbers written in plain decimal, and a bad value as a message shows it: the one reading
// that the CSV reader and the command line share. Knows nothing of files, lines or options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

enum class Sign { Refused, Allowed };

// Plain decimal digits, with one leading '-' or '+' when a sign is allowed; leading zeros are
// digits like any other ("07" and "0000000007" are 7). nullopt for anything else (blanks, "0x",
// an empty text) and for a value past the range of int.
std::optional<int> ParseDecimal(std::string_view text, Sign sign = Sign::Refused);

// The text is decimal digits (after a sign, when allowed), of any length: a number, though
// perhaps one too large for ParseDecimal.
bool IsDecimalDigits(std::string_view text, Sign sign = Sign::Refused);

// A value as a message shows it: quoted, so that blanks and an empty text are seen; at most
// `longest` bytes, then "..."; every byte that is not printable ASCII (a control character, a
// terminal escape, a newline, a byte of another encoding) as '?'.
std::string PrintableExcerpt(std::string_view text, std::size_t longest = 40);

// A name taken from a file (a column's header) as a message or a table shows it, unquoted:
// printable UTF-8 kept as it is, every control character (a terminal escape, a carriage
// return, a bell, C1 controls), direction override and byte that is not UTF-8 as '?'; at most
// `longest` characters, then "...".
std::string PrintableName(std::string_view text, std::size_t longest = 40);

}  // namespace kelvara
