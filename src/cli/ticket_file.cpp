/*
 * Turns the text of a ticket file into tickets and into problems that carry their line numbers.
 * ReadTicketFile cuts the text into lines and holds a list of columns, either the built-in one or
 * the one a header names; the fields of each later line are matched to that list by position.
 * ReadTicket then adds one ticket or at least one problem, so a bad line does not stop the
 * reading, while a bad header or too many tickets does. Whether a day has a draw is left to the
 * caller, who has the history.
 */
#include "cli/ticket_file.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "analysis/prize_table.h"
#include "analysis/ticket_settlement.h"
#include "history/decimal_text.h"

namespace kelvara::cli {
namespace {

// N1 to N5 have to stay first and in this order: their values 0 to 4 are the places of the five
// numbers, and a value below kNumberColumns marks a number column. `When` takes a day or a draw
// index and occurs only in the layout without a header, as ColumnNamed does not give it.
enum class Column { N1, N2, N3, N4, N5, When, Date, Draw, Cost, Draws };

constexpr int kNumberColumns = 5;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The line's fields, into `fields` (kept from line to line, so that its room is made once).
void Fields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    char separator = 0;
    // The first of these found, in this order, cuts the whole line, so a line with semicolons
    // keeps its commas inside the fields: "1;2;3;4;5;;1,50" has seven fields, the last "1,50".
    for (char candidate : {';', ',', '\t'}) {
        if (line.find(candidate) != std::string_view::npos) {
            separator = candidate;
            break;
        }
    }
    if (separator != 0) {
        // Empty fields are kept, so that those behind them stay under their columns: "1,2,,4,5"
        // gives five fields with the third empty. The last field has no separator behind it and
        // takes the rest.
        for (;;) {
            const std::size_t at = line.find(separator);
            fields.push_back(Trimmed(line.substr(0, at)));
            if (at == std::string_view::npos) break;
            line.remove_prefix(at + 1);
        }
        return;
    }
    // With blanks alone a run of them counts as one, so no field is empty and a value in the
    // middle cannot be left out.
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

// A header's name without case, blanks, '_' or '#': "Ball 1" is "ball1".
std::string Folded(std::string_view name) {
    std::string folded;
    // Unsigned, because std::tolower is undefined for the negative values that bytes from 128 up
    // can have as plain char.
    for (unsigned char c : name) {
        if (c == ' ' || c == '_' || c == '#' || c == '-') continue;
        folded += static_cast<char>(std::tolower(c));
    }
    return folded;
}

std::optional<Column> ColumnNamed(std::string_view name) {
    const std::string folded = Folded(name);
    // "Ball 2" folds to "ball2", matches the stem "ball" at k = 2 and gives the value 1, which is
    // N2.
    for (int k = 1; k <= kNumberColumns; ++k) {
        const std::string digit = std::to_string(k);
        for (const char* stem : {"n", "number", "ball", "b"}) {
            if (folded == stem + digit) return static_cast<Column>(k - 1);
        }
    }
    if (folded == "date" || folded == "day") return Column::Date;
    if (folded == "draw" || folded == "index" || folded == "drawindex") return Column::Draw;
    if (folded == "draws") return Column::Draws;
    if (folded == "cost" || folded == "price") return Column::Cost;
    return std::nullopt;
}

// A line of names, not of a ticket: its first field is not a number.
bool IsHeader(const std::vector<std::string_view>& fields) {
    // A line with an empty first field counts as a ticket, so it is reported as a number left
    // empty and not as an unknown column.
    return !fields.empty() && !IsDecimalDigits(fields.front()) && !fields.front().empty();
}

constexpr std::string_view kLineAccepts =
    "a line is five numbers, then optionally a day YYYY-MM-DD or a draw index, a cost and a "
    "number of draws";

void ReadTicket(const std::vector<std::string_view>& fields, const std::vector<Column>& columns,
                int line, TicketFileRead& read) {
    const auto problem = [&](std::string what) {
        read.problems.push_back({line, std::move(what)});
    };
    // More fields than columns would read past the end of `columns` below. Fewer are let through:
    // missing numbers show in the count, and the other values keep TicketLine's defaults.
    if (fields.size() > columns.size()) {
        problem(std::to_string(fields.size()) + " fields, more than the " +
                std::to_string(columns.size()) + " a line may have; " + std::string(kLineAccepts));
        return;
    }
    TicketLine ticket;
    ticket.line = line;
    std::array<int, kNumbersPerDraw> numbers{};
    int numbersGiven = 0;
    // A bad field clears this without leaving the loop, so that one run names every bad field of
    // the line.
    bool sound = true;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::string_view field = fields[f];
        const Column column = columns[f];
        const auto shown = [field] { return PrintableExcerpt(field); };
        if (static_cast<int>(column) < kNumberColumns) {
            const std::optional<int> number = ParseDecimal(field);
            if (!number || *number < kLowestNumber || *number > kHighestNumber) {
                problem("number " + std::to_string(static_cast<int>(column) + 1) + ": " +
                        (field.empty() ? std::string("left empty") : shown() + " is not a number") +
                        "; a ticket holds five distinct numbers from 1 to 35");
                sound = false;
                continue;
            }
            // The column picks the place, not the field's position, since a header may name the
            // numbers in another order.
            numbers[static_cast<std::size_t>(column)] = *number;
            ++numbersGiven;
            continue;
        }
        // An optional value left empty is the same as one not given.
        if (field.empty()) continue;
        switch (column) {
            case Column::When:
                // Digits alone are a draw index, so 20240105 is refused as past 27999 and not read
                // as a day.
                if (IsDecimalDigits(field)) {
                    const std::optional<int> draw = ParseDecimal(field);
                    if (!draw || *draw >= kCalendarIndexLimit) {
                        problem("draw " + shown() +
                                " is past 27999, the last draw the calendar has");
                        sound = false;
                    } else {
                        ticket.draw = *draw;
                    }
                } else if (const std::optional<DrawDate> date = ParseIsoDate(field)) {
                    ticket.date = *date;
                } else {
                    problem(shown() + " is neither a day written YYYY-MM-DD nor a draw index");
                    sound = false;
                }
                break;
            case Column::Date:
                ticket.date = ParseIsoDate(field);
                if (!ticket.date) {
                    problem("date: " + shown() + " is not a day written YYYY-MM-DD");
                    sound = false;
                }
                break;
            case Column::Draw: {
                const std::optional<int> draw = ParseDecimal(field);
                if (!draw || *draw >= kCalendarIndexLimit) {
                    problem("draw: " + shown() + " is not a draw index from 0 to 27999");
                    sound = false;
                } else {
                    ticket.draw = *draw;
                }
                break;
            }
            case Column::Cost: {
                const MoneyReading cost = ReadMoney(field);
                if (!cost.amount) {
                    problem("cost: " + shown() + " is not an amount (" + cost.problem +
                            "); it takes " + std::string(kAmountAccepts));
                    sound = false;
                }
                ticket.cost = cost.amount;
                break;
            }
            case Column::Draws: {
                const std::optional<int> draws = ParseDecimal(field);
                if (!draws || *draws < 1 || *draws > kCalendarIndexLimit) {
                    problem("draws: " + shown() + " is not a number of draws from 1 to 28000");
                    sound = false;
                } else {
                    ticket.draws = *draws;
                }
                break;
            }
            default:
                break;
        }
    }
    // Refused numbers were not counted, so the check below would add a second, misleading problem
    // to the line.
    if (!sound) return;
    // The columns hold each number once, so this can only mean too few.
    if (numbersGiven != kNumbersPerDraw) {
        problem(std::to_string(numbersGiven) +
                " numbers; a ticket holds five distinct numbers "
                "from 1 to 35");
        return;
    }
    std::string why;
    const std::optional<DrawRecord> ascending = TicketNumbers(numbers, why);
    if (!ascending) {
        problem("a number is given twice; " + why);
        return;
    }
    // This takes a header that names both columns; a `When` field fills one or the other.
    if (ticket.date && ticket.draw) {
        problem("both a date and a draw; a ticket's first draw is given by one of them");
        return;
    }
    ticket.numbers = *ascending;
    read.tickets.push_back(ticket);
}

}  // namespace

TicketFileRead ReadTicketFile(std::string_view text) {
    TicketFileRead read;
    // A UTF-8 byte order mark would stick to the first field and make a first line of numbers look
    // like a header.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::vector<Column> columns = {Column::N1, Column::N2,   Column::N3,   Column::N4,
                                   Column::N5, Column::When, Column::Cost, Column::Draws};
    bool first = true;
    int line = 0;
    std::vector<std::string_view> fields;
    // About one ticket a line of at least eleven bytes.
    read.tickets.reserve(std::min<std::size_t>(text.size() / 11 + 1, kMaxTicketLines));
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view content = text.substr(0, end);
        ++line;
        if (end == std::string_view::npos) {
            text = {};
        } else {
            // "\r\n" ends one line and not two, so that the numbers in the problems match those of
            // an editor.
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            text.remove_prefix(end + (crlf ? 2 : 1));
        }
        const std::string_view trimmed = Trimmed(content);
        // Skipped lines have been counted already and leave `first` as it is, so a header may
        // follow blank lines and remarks.
        if (trimmed.empty() || trimmed.front() == '#') continue;
        Fields(trimmed, fields);
        if (first && IsHeader(fields)) {
            first = false;
            columns.clear();
            for (const std::string_view name : fields) {
                const std::optional<Column> column = ColumnNamed(name);
                if (!column) {
                    read.problems.push_back(
                        {line, "column " + PrintableExcerpt(name) +
                                   " is not one a ticket file has: n1 to n5, date, draw, draws, "
                                   "cost"});
                    // Without a full list of columns the later lines cannot be matched, so a bad
                    // header ends the reading with this one problem.
                    return read;
                }
                // Columns are compared, not names, so "n1" and "ball 1" in one header clash.
                if (std::find(columns.begin(), columns.end(), *column) != columns.end()) {
                    read.problems.push_back(
                        {line, "column " + PrintableExcerpt(name) + " is named twice"});
                    return read;
                }
                columns.push_back(*column);
            }
            const auto numberColumns = std::count_if(columns.begin(), columns.end(), [](Column c) {
                return static_cast<int>(c) < kNumberColumns;
            });
            // Repeats are refused above, so a count of five means that each of n1 to n5 is there.
            if (numberColumns != kNumberColumns) {
                read.problems.push_back({line, "the header names " + std::to_string(numberColumns) +
                                                   " of the five number columns n1 to n5"});
                return read;
            }
            continue;
        }
        first = false;
        // Tickets kept are counted, not lines, and before the next one is read, so a file with
        // exactly the limit passes.
        if (read.tickets.size() >= kMaxTicketLines) {
            read.problems.push_back(
                {line, "more than " + std::to_string(kMaxTicketLines) + " tickets in one file"});
            return read;
        }
        ReadTicket(fields, columns, line, read);
    }
    // Reached by an empty file and by a header alone.
    if (read.tickets.empty() && read.problems.empty()) {
        read.problems.push_back({0, "holds no ticket; " + std::string(kLineAccepts)});
    }
    return read;
}

}  // namespace kelvara::cli
