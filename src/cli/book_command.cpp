// book: the report book, one self-contained HTML page of every analysis with its chance band,
// written as export and render write their files. The figures come from the book layer; the
// reports' JSON for the page's data block is built here from the same figures, field for field
// as `kelvara report ... --format json` and `kelvara backtest all --format json` write it.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "book/analysis_sections.h"
#include "book/book_figures.h"
#include "book/book_page.h"
#include "cli/chance_output.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "cli/report_output.h"
#include "history/store/file_digest.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

using book::BookFigures;

struct BookArguments {
    std::string output;
    int number = 0;  // 0: the one that stands out most
    int seed = static_cast<int>(chance::kDefaultSeed);
};

// ---- The reports' JSON, from the book's figures. Each function gives the JSON its report
// writes; the shape and the order of the fields are the report's.

std::vector<int> PerNumber(const NumberCounts& counts) {
    return {counts.begin() + kLowestNumber, counts.end()};
}

// The chance helpers fill a report's table as well as its JSON; they need its rows.
Report WithRows(std::size_t rows) {
    Report report;
    report.table.rows.resize(rows);
    return report;
}

Json FrequencyJson(const book::FrequencyFigures& span) {
    Report report = WithRows(kHighestNumber);
    report.json["span"] = span.span;
    report.json["counts"] = PerNumber(span.counts.counts);
    report.json["lowest"] = span.counts.range.lowest;
    report.json["highest"] = span.counts.range.highest;
    AddNumberCountChance(report, span.counts.chance);
    return report.json;
}

Json ChartJson(const book::ChartFigures& chart) {
    Report report = WithRows(kHighestNumber);
    report.json["to"] = chart.to;
    report.json["counts"] = PerNumber(chart.counts.counts);
    report.json["lowest"] = chart.counts.range.lowest;
    report.json["highest"] = chart.counts.range.highest;
    report.json["span_text"] = chart.spanText;
    AddNumberCountChance(report, chart.counts.chance);
    return report.json;
}

Json SkipsJson(const book::SkipsFigures& skips, int drawCount) {
    Report report = WithRows(10);
    report.json["number"] = skips.number;
    report.json["span"] = SpanName(Span::AllDraws);
    report.json["draw_count"] = drawCount;
    report.json["cells"] = skips.cells;
    AddSkipChance(report, skips.chance);
    return report.json;
}

Json OverdueJson(const book::OverdueFigures& overdue) {
    Report report = WithRows(kHighestNumber);
    const auto& scores = overdue.scores.overdueScores;
    report.json["scores"] = std::vector<double>(scores.begin() + kLowestNumber, scores.end());
    report.json["range"] = overdue.scores.overdueRange;
    AddGapChance(report, overdue.gaps);
    return report.json;
}

Json RegressionJson(const book::RegressionFigures& regression) {
    Report report = WithRows(kSpanCount);
    report.json["number"] = regression.number;
    report.json["expected_frequency_text"] = kExpectedFrequencyText;
    Json spans = Json::array();
    for (const RegressionResult& r : regression.spans) {
        spans.push_back({{"span", r.n},
                         {"frequency", r.frequency},
                         {"slope", r.slope},
                         {"intercept", r.intercept},
                         {"end_value", r.endValue},
                         {"correlation", r.correlation ? Json(*r.correlation) : Json(nullptr)},
                         {"frequency_text", r.frequencyText},
                         {"regression_factor_text", r.regressionFactorText},
                         {"correlation_text", r.correlationText},
                         {"determination_text", r.determinationText}});
    }
    report.json["spans"] = std::move(spans);
    AddSlopeChance(report, regression.pSlope);
    return report.json;
}

Json TrendJson(const book::TrendFigures& trend) {
    Report report;
    report.json["number"] = trend.number;
    report.json["start"] = trend.start;
    report.json["span"] = trend.series.span;
    report.json["plotted"] = trend.series.plotted;
    report.json["end"] = trend.series.end;
    report.json["start_text"] = trend.startText;
    report.json["end_text"] = trend.endText;
    report.json["values"] = trend.series.values;
    AddTrendChance(report, trend.chance, trend.series.values.back());
    return report.json;
}

Json ConjunctionJson(const book::ConjunctionFigures& conjunction) {
    Report report = WithRows(kHighestNumber);
    report.json["number"] = conjunction.number;
    report.json["span"] = conjunction.span;
    report.json["drawn"] = conjunction.result.drawn;
    report.json["counts"] = PerNumber(conjunction.result.companions);
    report.json["lowest"] = conjunction.range.lowest;
    report.json["highest"] = conjunction.range.highest;
    AddCompanionChance(report, conjunction.chance);
    return report.json;
}

Json FairnessJson(const book::FairnessFigures& fairness) {
    Json spans = Json::array();
    for (const chance::SpanFairness& span : fairness.spans) {
        const auto& chi = span.chiSquare;
        spans.push_back(
            {{"span", span.length == chance::kWholeHistory ? Json("all") : Json(span.length)},
             {"draws", span.draws},
             {"chi_square", chi ? Json(chi->chiSquare) : Json(nullptr)},
             {"df", chi ? chi->df : chance::kPoolSize - 1},
             {"p_value", chi ? Json(chi->pValue) : Json(nullptr)},
             {"holm_flagged", span.holmFlagged},
             {"overlap",
              {{"mean", span.overlapMean},
               {"expected", chance::kExpectedMatches},
               {"z", span.overlapZ},
               {"p", span.overlapP}}},
             {"verdict", span.verdict}});
    }
    return {{"spans", std::move(spans)}};
}

Json BacktestJson(const book::BacktestFigures& backtest) {
    Json rules = Json::array();
    for (const chance::BacktestResult& r : backtest.results) {
        Json rule = {{"rule", chance::RuleName(r.rule)},
                     {"from", r.from},
                     {"tickets", r.tickets},
                     {"matches", r.matches},
                     {"expected", r.expected},
                     {"mean", r.mean},
                     {"expected_mean", r.expectedMean},
                     {"z", r.z},
                     {"p", r.p}};
        if (r.pHolm) rule["p_holm"] = *r.pHolm;
        rule["envelope"] = r.envelope;
        rule["seed"] = r.seed;
        rule["simulations"] = r.simulations;
        rule["verdict"] = r.verdict;
        rules.push_back(std::move(rule));
    }
    return {{"rules", std::move(rules)}};
}

// One report of the data block: the section it belongs to, the command that prints the same
// JSON (after `kelvara --history FILE --format json`), and that JSON.
Json Entry(std::string_view section, std::vector<std::string> command, Json report) {
    return {{"section", section}, {"command", std::move(command)}, {"report", std::move(report)}};
}

Json ReportsJson(const BookFigures& figures, const BookArguments& arguments) {
    const std::string number = std::to_string(figures.chosen.number);
    const std::string seed = std::to_string(arguments.seed);
    Json reports = Json::array();
    for (const book::FrequencyFigures& span : figures.frequency) {
        reports.push_back(Entry("frequency",
                                {"report", "frequency", "--span", std::to_string(span.span)},
                                FrequencyJson(span)));
    }
    reports.push_back(Entry("chart", {"report", "chart", "--to", std::to_string(figures.chart.to)},
                            ChartJson(figures.chart)));
    for (const book::SkipsFigures& skips : figures.skips) {
        reports.push_back(Entry("skips",
                                {"report", "skips", "--number", std::to_string(skips.number),
                                 "--span", SpanName(Span::AllDraws)},
                                SkipsJson(skips, figures.drawCount)));
    }
    reports.push_back(
        Entry("overdue", {"report", "overdue", "--seed", seed}, OverdueJson(figures.overdue)));
    reports.push_back(Entry("regression", {"report", "regression", "--number", number},
                            RegressionJson(figures.regression)));
    reports.push_back(Entry(
        "trend",
        {"report", "trend", "--number", number, "--start", std::to_string(figures.trend.start)},
        TrendJson(figures.trend)));
    reports.push_back(Entry("conjunction",
                            {"report", "conjunction", "--number", number, "--span",
                             std::to_string(figures.conjunction.span)},
                            ConjunctionJson(figures.conjunction)));
    reports.push_back(Entry("fairness", {"report", "fairness"}, FairnessJson(figures.fairness)));
    if (figures.backtest) {
        const chance::BacktestOptions& options = figures.backtest->options;
        reports.push_back(Entry("backtest",
                                {"backtest", "all", "--from", std::to_string(options.from),
                                 "--span", std::to_string(options.span), "--seed", seed},
                                BacktestJson(*figures.backtest)));
    }
    return reports;
}

// ---- The page's facts and bands.

Json BandJson(std::string_view figure, double expected, const book::CountBand& one,
              const book::CountBand& all) {
    return {{"figure", figure},
            {"expected", expected},
            {"one", {one.low, one.high}},
            {"all", {all.low, all.high}}};
}

// The chance bands the charts draw, which no report prints.
Json BandsJson(const BookFigures& figures) {
    Json bands = Json::array();
    for (const book::FrequencyFigures& span : figures.frequency) {
        bands.push_back(BandJson(book::FrequencyFigureId(span.span), span.counts.chance.expected,
                                 span.counts.one, span.counts.all));
    }
    const book::CountsFigures& chart = figures.chart.counts;
    bands.push_back(BandJson("chart", chart.chance.expected, chart.one, chart.all));
    const double expectedGap = (1 - chance::kHitProbability) / chance::kHitProbability;
    bands.push_back(BandJson("overdue", expectedGap, {0, figures.overdue.oneLimit},
                             {0, figures.overdue.allLimit}));
    const book::ConjunctionFigures& conjunction = figures.conjunction;
    bands.push_back(
        BandJson("conjunction", conjunction.chance.expected, conjunction.one, conjunction.all));
    return bands;
}

// UTC now, or SOURCE_DATE_EPOCH where it is set (for a page that is the same every time).
std::string MadeAt() {
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && *end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string FileSha256(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CommandFailure(file.string() + ": cannot be read for its SHA-256");
    Sha256 digest;
    std::string buffer(1 << 16, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        digest.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    if (in.bad()) throw CommandFailure(file.string() + ": cannot be read for its SHA-256");
    return digest.HexDigest();
}

int Book(CliContext& context, const BookArguments& arguments) {
    const std::filesystem::path historyFile = CommandHistoryFile(context);
    SqliteDrawStore store(historyFile);
    HistoryLoad load = store.Load();
    if (!load.Ok()) throw CommandFailure(load.error);
    const DrawHistory& history = *load.history;

    book::BookChoices choices;
    if (arguments.number != 0) choices.number = arguments.number;
    choices.seed = static_cast<std::uint64_t>(arguments.seed);
    const BookFigures figures = book::ComputeBookFigures(history, choices);

    book::BookHeader header;
    header.builtIn = load.origin == HistoryOrigin::BuiltIn;
    header.historyName = historyFile.filename().string();
    if (!header.builtIn) header.sha256 = FileSha256(historyFile);
    header.drawCount = figures.drawCount;
    header.firstDate = DrawIsoDate(figures.firstDate);
    header.firstDateText = DrawDateText(figures.firstDate);
    header.newestDate = DrawIsoDate(figures.newestDate);
    header.newestDateText = DrawDateText(figures.newestDate);
    header.version = std::string("kelvara ") + KELVARA_VERSION;
    header.madeAt = MadeAt();

    Json data;
    data["book"] = {{"version", header.version},
                    {"made", header.madeAt},
                    {"history",
                     {{"file", header.builtIn ? Json(nullptr) : Json(header.historyName)},
                      {"sha256", header.builtIn ? Json(nullptr) : Json(header.sha256)},
                      {"draw_count", header.drawCount},
                      {"first_date", header.firstDate},
                      {"newest_date", header.newestDate}}},
                    {"number", figures.chosen.number},
                    {"number_given", figures.chosen.given},
                    {"bands", BandsJson(figures)}};
    data["reports"] = ReportsJson(figures, arguments);

    const std::vector<book::BookSection> sections = book::AnalysisSections(figures);
    // A name that is not UTF-8 is written with replacement characters, as the reports do.
    const std::string page = book::WriteBookPage(
        header, sections, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (arguments.output == "-") {
        context.out << page;
        return kExitDone;
    }
    WriteOutputFile(arguments.output, page, historyFile);
    context.err << "kelvara: the report book of " << figures.drawCount << " draws is in "
                << arguments.output << '\n';
    return kExitDone;
}

}  // namespace

void AddBookCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    auto arguments = std::make_shared<BookArguments>();
    CLI::App* command = app.add_subcommand(
        "book",
        "write every analysis with its chance band as one HTML page that any browser "
        "opens offline");
    AddPathOption(command, "--output", arguments->output,
                  "the HTML file to write (-: standard output)")
        ->required();
    AddIntegerOption(command, "--number", arguments->number, kLowestNumber, kHighestNumber,
                     "the number the regression, trend, conjunction and skip table follow, 1 to "
                     "35 (default: the one whose count over the last 200 draws stands out most)");
    AddIntegerOption(command, "--seed", arguments->seed, 0, 999999999,
                     "the seed of the overdue report's simulation and of the backtest's random "
                     "tickets, 0 to 999999999")
        ->default_str(std::to_string(chance::kDefaultSeed));
    registry.Add(command, [&context, arguments] { return Book(context, *arguments); });
}

}  // namespace kelvara::cli
