// The reports of the history itself: draws and calendar.
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_output.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
namespace {

// Draw indices start at 0, so -1 can never be an index the user typed, and 0 stays a real choice.
struct IndexRange {
    int from = -1;  // -1: not given
    int to = -1;
};

// The limit itself is excluded: with a limit of 100 the options accept 0 to 99. This is checked
// while parsing, before any history is loaded, so it can't take account of how many draws are
// stored.
void AddRangeOptions(CLI::App* command, IndexRange& range, int limit) {
    const std::string accepts = " draw index, 0 to " + std::to_string(limit - 1);
    AddIntegerOption(command, "--from", range.from, 0, limit - 1, "the first" + accepts);
    AddIntegerOption(command, "--to", range.to, 0, limit - 1, "the last" + accepts);
}

// Equal ends pass and give one draw; --from 10 --to 5 is refused. Call it once both ends hold real
// indices, since an end still at -1 would be compared as if it were one.
void CheckOrder(const IndexRange& range) {
    if (range.from > range.to) {
        throw UsageError("--from: " + std::to_string(range.from) + " is after --to " +
                         std::to_string(range.to));
    }
}

// Takes the range by value because it fills in the ends that were not given. With 300 draws and
// --from 290 alone, the last index is 299 and ten draws are reported, 290 to 299.
int ReportDraws(CliContext& context, IndexRange range) {
    const DrawHistory history = LoadCommandHistory(context);
    const int last = history.DrawCount() - 1;
    if (range.from < 0) range.from = 0;
    if (range.to < 0) range.to = last;
    // Parsing only held the ends below kMaxDraws. These checks hold them to the draws really
    // loaded, so that the loop asks for no index beyond the last. They come after the defaults, as
    // -1 would fail them.
    CheckRange("--from", range.from, 0, last);
    CheckRange("--to", range.to, 0, last);
    CheckOrder(range);

    Report report;
    report.json["draw_count"] = history.DrawCount();
    Json draws = Json::array();
    report.table.header = {"index", "date", "date_text", "n1", "n2", "n3", "n4", "n5"};
    for (DrawIndex d = range.from; d <= range.to; ++d) {
        const DrawDate date = history.DateOf(d);
        const DrawRecord& record = history.Draw(d);
        draws.push_back({{"index", d},
                         {"date", DrawIsoDate(date)},
                         {"date_text", DrawDateText(date)},
                         {"numbers", NumbersOf(record)}});
        // JSON keeps the numbers as one array, while the table gives each its own column: three
        // cells here and five from the loop fill the eight of the header.
        std::vector<std::string> row = {std::to_string(d), DrawIsoDate(date), DrawDateText(date)};
        for (auto n : record.numbers) row.push_back(std::to_string(n));
        report.table.rows.push_back(std::move(row));
    }
    report.json["draws"] = std::move(draws);
    WriteReport(context, report);
    return kExitDone;
}

// Works from the schedule alone and loads no history, so it can date draws that are not stored.
// Both ends are required options, so neither is still -1 here.
int ReportCalendar(CliContext& context, const IndexRange& range) {
    CheckOrder(range);
    Report report;
    Json dates = Json::array();
    report.table.header = {"index", "weekday", "day", "month", "year", "date_text", "span_text"};
    for (DrawIndex i = range.from; i <= range.to; ++i) {
        const DrawDate date = DrawCalendar(i);
        const std::string weekday(date.WeekdayName());
        dates.push_back({{"index", i},
                         {"weekday", weekday},
                         {"day", date.day},
                         {"month", date.month},
                         {"year", date.year},
                         {"date_text", DrawDateText(date)},
                         {"span_text", DrawSpanText(i)}});
        report.table.rows.push_back({std::to_string(i), weekday, std::to_string(date.day),
                                     std::to_string(date.month), std::to_string(date.year),
                                     DrawDateText(date), DrawSpanText(i)});
    }
    report.json["dates"] = std::move(dates);
    WriteReport(context, report);
    return kExitDone;
}

}  // namespace

void AddHistoryReports(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    // The options write into this range during parsing and the callback reads it later, both after
    // this function has returned. The callback's shared pointer keeps it alive until then.
    auto drawsRange = std::make_shared<IndexRange>();
    CLI::App* draws = report.add_subcommand("draws", "every draw with its date and numbers");
    AddRangeOptions(draws, *drawsRange, DrawHistory::kMaxDraws);
    registry.Add(draws, [&context, drawsRange] { return ReportDraws(context, *drawsRange); });

    auto calendarRange = std::make_shared<IndexRange>();
    CLI::App* calendar =
        report.add_subcommand("calendar", "the schedule's date and texts of draw indices");
    AddRangeOptions(calendar, *calendarRange, kCalendarIndexLimit);
    // There is no stored last draw to fall back on here, unlike in the draws report, so both ends
    // must be given.
    calendar->get_option("--from")->required();
    calendar->get_option("--to")->required();
    registry.Add(calendar,
                 [&context, calendarRange] { return ReportCalendar(context, *calendarRange); });
}

}  // namespace kelvara::cli
