// Bad usage of every command: exit code 2, nothing on standard output, one line on standard
// error that names what was wrong. The program runs on the built-in history, or on a history
// too short for what is asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "own_history.h"
#include "run_kelvara.h"

namespace kelvara {
namespace {

using test_support::RunKelvara;

// One row of the tables below, which feed a single test body. A new case is a new row, with no new
// code.
struct BadCall {
    // Becomes the last part of the test's name through the lambda at the end of each table, so it
    // must be unique within its table and hold just letters, digits and underscores, as GoogleTest
    // demands.
    const char* name;
    // The command line without the program's name, one element per word. An option and its value
    // are two elements, so "-1" after "--from" reaches the program as a separate word.
    std::vector<std::string> arguments;
    // Searched for as a substring, so it may be a bare option or a longer piece of the message.
    // Longer text pins down more: "--index: 437 is outside 236 to 436" also fixes the range that
    // is reported, while "--from" accepts any wording that mentions the option.
    const char* named;  // what the one line on stderr must name
    // GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
    // failing row would be shown as a dump of the struct's bytes.
    friend void PrintTo(const BadCall& row, std::ostream* os) { *os << row.name; }
};

// Empty because the rows share no state: each one is a single run of the program. The three tables
// below instantiate it under different prefixes, which keep their test names apart.
class BadUsage : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadUsage, OneLineOnStderrAndExitTwo) {
    // The path lies in a folder that does not exist, so the run falls back on the built-in history
    // whatever the user has stored. Bounds in the tables depend on that history's 436 draws: they
    // have indexes 0 to 435, so 436 is the first one refused. If the built-in history grows, those
    // rows must change with it.
    const auto result =
        RunKelvara(GetParam().arguments, {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"});
    // These are EXPECT checks and not ASSERT, so one run shows the exit code and both streams even
    // when the first check fails.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(GetParam().named), std::string::npos) << result.err;
    // Counts line ends. A message without its final newline gives 0, and a message followed by a
    // line of usage help gives 2; both fail.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

// Several rows sit just past a limit. Numbers run from 1 to 35, so 0 and 36 are tried; the newest
// draw is 435, so 436 is. In from_after_to both values are valid alone and the pair is wrong; the
// message must then name --from.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadUsage,
    testing::Values(
        BadCall{"unknown_command", {"reprot"}, "reprot"},
        BadCall{"unknown_option", {"report", "draws", "--frm", "1"}, "--frm"},
        BadCall{"span_30", {"report", "frequency", "--span", "30"}, "--span"},
        BadCall{"from_negative", {"report", "calendar", "--from", "-1", "--to", "3"}, "--from"},
        BadCall{"to_28000", {"report", "calendar", "--from", "0", "--to", "28000"}, "--to"},
        BadCall{"from_after_to", {"report", "calendar", "--from", "9", "--to", "3"}, "--from"},
        BadCall{"word_for_number", {"report", "draws", "--from", "ten"}, "--from"},
        BadCall{"draw_past_newest", {"report", "draws", "--to", "436"}, "--to"},
        BadCall{"bad_format", {"report", "draws", "--format", "xml"}, "--format"},
        BadCall{"calendar_needs_range", {"report", "calendar"}, "--from"},
        BadCall{"regression_number_0", {"report", "regression", "--number", "0"}, "--number"},
        BadCall{"regression_number_36", {"report", "regression", "--number", "36"}, "--number"},
        BadCall{"conjunction_span_30", {"report", "conjunction", "--span", "30"}, "--span"},
        BadCall{"conjunction_span_all", {"report", "conjunction", "--span", "all"}, "--span"},
        BadCall{"skips_span_6", {"report", "skips", "--span", "6"}, "--span"},
        BadCall{"skips_number_word", {"report", "skips", "--number", "seven"}, "--number"},
        BadCall{"trend_start_past_newest", {"report", "trend", "--start", "436"}, "--start"},
        BadCall{"trend_start_negative", {"report", "trend", "--start", "-1"}, "--start"},
        BadCall{"chart_to_past_newest", {"report", "chart", "--to", "436"}, "--to"},
        BadCall{"chart_to_negative", {"report", "chart", "--to", "-1"}, "--to"},
        // The entry view reaches the next new draw (436 after the built-in 436), no further.
        BadCall{"entry_index_past_the_next_draw",
                {"render", "entry", "--index", "437", "--output", "/nonexistent/entry.png"},
                "--index: 437 is outside 236 to 436"},
        BadCall{"overdue_takes_no_number", {"report", "overdue", "--number", "3"}, "--number"}),
    [](const auto& info) { return std::string(info.param.name); });

// backtest's rules, tickets and bounds, and a seed that is no number.
INSTANTIATE_TEST_SUITE_P(
    Backtest, BadUsage,
    testing::Values(BadCall{"UnknownRule", {"backtest", "warm"}, "warm"},
                    BadCall{"NoRule", {"backtest"}, "RULE is required"},
                    BadCall{"TicketWithoutNumbers", {"backtest", "ticket"}, "TICKET"},
                    BadCall{"TicketOfFour", {"backtest", "ticket", "1,2,3,4"}, "TICKET"},
                    BadCall{"TicketTwice", {"backtest", "ticket", "1,2,3,4,4"}, "TICKET"},
                    BadCall{"TicketOutside", {"backtest", "ticket", "1,2,3,4,36"}, "TICKET"},
                    BadCall{"TicketTrailingComma", {"backtest", "ticket", "1,2,3,4,5,"}, "TICKET"},
                    BadCall{"TicketForHot", {"backtest", "hot", "1,2,3,4,5"}, "TICKET"},
                    BadCall{"OverdueTooEarly", {"backtest", "overdue", "--from", "100"}, "--from"},
                    BadCall{"AllTooEarly", {"backtest", "all", "--from", "199"}, "--from"},
                    BadCall{"FromPastNewest", {"backtest", "hot", "--from", "436"}, "--from"},
                    BadCall{"FromZero", {"backtest", "hot", "--from", "0"}, "--from"},
                    BadCall{"SpanZero", {"backtest", "hot", "--span", "0"}, "--span"},
                    BadCall{"SeedNegative", {"backtest", "random", "--seed", "-1"}, "--seed"},
                    BadCall{"OverdueSeedWord", {"report", "overdue", "--seed", "x"}, "--seed"},
                    // Only hot and cold (and all, which plays them) look back on a span.
                    BadCall{"SpanForRepeat",
                            {"backtest", "repeat", "--span", "5"},
                            "--span: the repeat rule does not use it"},
                    BadCall{"SpanForOverdue",
                            {"backtest", "overdue", "--span", "200"},
                            "--span: the overdue rule does not use it"},
                    BadCall{"SpanForRandom",
                            {"backtest", "random", "--span", "50"},
                            "--span: the random rule does not use it"},
                    BadCall{"SpanForTicket",
                            {"backtest", "ticket", "1,2,3,4,5", "--span", "10"},
                            "--span: the ticket rule does not use it"}),
    [](const auto& info) { return std::string(info.param.name); });

// import's reading options.
INSTANTIATE_TEST_SUITE_P(
    Import, BadUsage,
    testing::Values(BadCall{"CenturyPivot100",
                            {"import", "/nonexistent/draws.csv", "--century-pivot", "100"},
                            "--century-pivot: 100 is outside 0 to 99"},
                    BadCall{"CenturyPivotNegative",
                            {"import", "/nonexistent/draws.csv", "--century-pivot", "-5"},
                            "--century-pivot"},
                    BadCall{"CenturyPivotOfFourDigits",
                            {"import", "/nonexistent/draws.csv", "--century-pivot", "1950"},
                            "--century-pivot: 1950 is outside 0 to 99"},
                    BadCall{"CenturyPivotWord",
                            {"import", "/nonexistent/draws.csv", "--century-pivot", "fifty"},
                            "--century-pivot"},
                    BadCall{"DateOrderYmd",
                            {"import", "/nonexistent/draws.csv", "--date-order", "ymd"},
                            "--date-order"}),
    [](const auto& info) { return std::string(info.param.name); });

// The rules that look back on a span take one.
TEST(BacktestSpan, IsTakenByEveryRuleThatUsesIt) {
    // "all" belongs here although it also plays rules that refuse --span when called alone, such
    // as repeat and random: hot and cold within it use the span.
    for (const char* rule : {"hot", "cold", "all"}) {
        // Starting at 420 plays draws 420 to 435, 16 tickets, which keeps the runs small. It also
        // leaves the overdue rule, part of "all", more than the 200 earlier draws it reads.
        const auto result =
            RunKelvara({"backtest", rule, "--span", "25", "--from", "420", "--format", "json"},
                       {"KELVARA_HISTORY=/nonexistent/kelvara-test.sqlite3"});
        // The rule goes into the message because the three runs share one test, whose name does
        // not tell them apart.
        EXPECT_EQ(result.exitCode, 0) << rule << ": " << result.err;
    }
}

// A history of the fewest draws, 200: the default --from 200 leaves no draw to play.
struct ShortCase {
    const char* name;
    std::vector<std::string> arguments;
    // 2 where the --from in force, given or default, is at fault and another value would work; 1
    // where the history itself is too short for the rule, so that no argument helps.
    int exitCode;
    const char* message;  // the whole line, after the history's name where it starts with ':'
    friend void PrintTo(const ShortCase& row, std::ostream* os) { *os << row.name; }
};

// The parameter comes from WithParamInterface and not TestWithParam, because OwnHistoryTest
// already brings GoogleTest's Test base and a second one would make the fixture ambiguous.
class ShortHistory : public test_support::OwnHistoryTest,
                     public testing::WithParamInterface<ShortCase> {};

TEST_P(ShortHistory, SaysTheHistoryIsTooShortAndHowManyDrawsItNeeds) {
    // The export must run before Import: it supplies the draws from which the short history is
    // made.
    std::istringstream exported(Run({"export"}).out);
    std::string csv, line;
    // Keeps 201 lines, the header and 200 draws. With i < 200 the history would have 199 draws and
    // the expected messages would no longer match. getline drops the line end, so it is put back.
    for (int i = 0; i <= 200 && std::getline(exported, line); ++i) csv += line + "\n";
    Import("short.csv", csv);

    const ShortCase& c = GetParam();
    const test_support::RunResult result = Run(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
    EXPECT_EQ(result.out, "");
    // The history's path is known to the fixture and not to the table, so a message that starts
    // with ':' gets it put in front. Overdue becomes "kelvara: ", the path, then ": its 200 draws
    // are too few..."; HotFrom200 becomes "kelvara: --from: 200 is outside 1 to 199".
    const std::string expected = std::string("kelvara: ") +
                                 (c.message[0] == ':' ? m_history.string() : std::string()) +
                                 c.message + "\n";
    // Compares the whole of stderr, unlike BadUsage, so a changed word or an extra line fails.
    EXPECT_EQ(result.err, expected);
}

// The 200 draws have indexes 0 to 199, so --from 200 points one past the newest and 201 draws are
// needed to play it. The overdue rule needs 200 draws before its first ticket, so it cannot start
// below 200 either, and no start is left. AllFrom200 fixes which error wins when both apply: the
// short history, with exit code 1, and not the --from out of range.
INSTANTIATE_TEST_SUITE_P(
    Backtest, ShortHistory,
    testing::Values(
        ShortCase{"HotByDefault",
                  {"backtest", "hot"},
                  2,
                  "--from: the history's 200 draws are too few for the default 200, which needs "
                  "at least 201 draws; give --from 1 to 199"},
        ShortCase{"TicketByDefault",
                  {"backtest", "ticket", "1,2,3,4,5"},
                  2,
                  "--from: the history's 200 draws are too few for the default 200, which needs "
                  "at least 201 draws; give --from 1 to 199"},
        ShortCase{"HotFrom200",
                  {"backtest", "hot", "--from", "200"},
                  2,
                  "--from: 200 is outside 1 to 199"},
        // No --from helps: the rating reads 200 draws before the first one played.
        ShortCase{"Overdue",
                  {"backtest", "overdue"},
                  1,
                  ": its 200 draws are too few for the overdue rule, which needs at least 201: "
                  "the overdue rating reads the 200 draws before the first one played"},
        ShortCase{"AllFrom200",
                  {"backtest", "all", "--from", "200"},
                  1,
                  ": its 200 draws are too few for backtest all, whose overdue rule needs at "
                  "least 201: the overdue rating reads the 200 draws before the first one "
                  "played"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelvara
