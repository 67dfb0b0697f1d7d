// report calendar: the schedule's date and texts of draw indices, also past the newest draw.
#include <memory>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"

namespace kelvara::cli {
namespace {

// Lists the draw indices of a range with the date and texts that the calendar computes for each.
// No history is loaded, so the result depends on the two indices alone. AddReportCalendar ties the
// options to a shared range that parsing fills in; the callback then passes it to ReportCalendar,
// which checks the order before it builds a row.
int ReportCalendar(CliContext& context, const IndexRange& range) {
    CheckOrder(range);
    ReportFields report;
    report.Rows("dates");
    const auto index = report.AddColumn("index");
    const auto weekday = report.AddColumn("weekday");
    const auto day = report.AddColumn("day");
    const auto month = report.AddColumn("month");
    const auto year = report.AddColumn("year");
    const auto dateText = report.AddColumn("date_text");
    const auto spanText = report.AddColumn("span_text");
    // Both ends are included: 5 to 7 gives three rows, and 5 to 5 gives one.
    for (DrawIndex i = range.from; i <= range.to; ++i) {
        const DrawDate date = DrawCalendar(i);
        report.AddRow()
            .Set(index, i)
            .Set(weekday, date.WeekdayName())
            .Set(day, date.day)
            .Set(month, date.month)
            .Set(year, date.year)
            .Set(dateText, DrawDateText(date))
            .Set(spanText, DrawSpanText(i));
    }
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddReportCalendar(CLI::App& report, CliContext& context, CommandRegistry& registry) {
    auto range = std::make_shared<IndexRange>();
    CLI::App* command =
        report.add_subcommand("calendar", "the schedule's date and texts of draw indices");
    AddIndexRangeOptions(command, *range, kCalendarIndexLimit);
    // Both ends must be given, as there is no newest draw here to supply a default.
    command->get_option("--from")->required();
    command->get_option("--to")->required();
    registry.Add(command, [&context, range] { return ReportCalendar(context, *range); });
}

}  // namespace kelvara::cli
