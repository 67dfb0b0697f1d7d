// A file of tickets, as `ticket import` reads it: one ticket a line, five numbers and what
// else the line says of it (its draw by date or index, its cost, its number of draws), every
// bad line named with what it accepts. Pure text in, tickets and problems out; knows nothing
// of files, the store or the history's dates (the command turns a date into its draw).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/money.h"
#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara::cli {

// One ticket as its line gives it.
struct TicketLine {
    int line = 0;        // 1-based
    DrawRecord numbers;  // ascending
    std::optional<DrawDate> date;
    std::optional<DrawIndex> draw;
    int draws = 1;
    std::optional<Money> cost;  // none: the prize table's price
};

struct TicketFileProblem {
    int line = 0;  // 0 for the file as a whole
    std::string what;
};

struct TicketFileRead {
    std::vector<TicketLine> tickets;  // complete only when there are no problems
    std::vector<TicketFileProblem> problems;
    bool Ok() const { return problems.empty(); }
};

// The most tickets one file may hold.
inline constexpr std::size_t kMaxTicketLines = 1'000'000;

// Lines end in LF, CRLF or CR; a UTF-8 byte order mark, blank lines and lines starting with
// '#' are skipped. Fields are split by semicolons where the line has one, else by commas, else
// by tabs, else by blanks. A line is
//     n1,n2,n3,n4,n5[,WHEN[,COST[,DRAWS]]]
// WHEN a day YYYY-MM-DD or a draw index (empty: the next draw), COST an amount such as 1.00
// (empty: the prize table's price), DRAWS 1 to 28000 consecutive draws. A first line of names
// says the columns instead: n1..n5 (also "number 1", "ball 1", "b1"), date, draw (or index),
// draws, cost, each at most once, in any order.
TicketFileRead ReadTicketFile(std::string_view text);

}  // namespace kelvara::cli
