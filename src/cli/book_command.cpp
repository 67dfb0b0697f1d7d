// book: the report book, one self-contained HTML page of every analysis with its chance band
// (and of the player's tickets, where the history keeps any), written as export and render
// write their files. The figures come from the book layer; the
// page's data block holds the reports' JSON, built by the reports' own builders from the same
// figures.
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
#include "book/ticket_section.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "cli/report_builders.h"
#include "history/store/file_digest.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

using book::BookFigures;

// The parser fills this after AddBookCommand has returned. --number takes 1 to 35, so 0 cannot be
// typed and is free to mean that none was given.
struct BookArguments {
    std::string output;
    int number = 0;  // 0: the one that stands out most
    // An int holds the option's whole range, 0 to 999999999, and no negative is accepted, so Book
    // widens it to 64 bits without a change of value.
    int seed = static_cast<int>(chance::kDefaultSeed);
};

// One report of the data block: the section it belongs to, the command that prints the same
// JSON (after `kelvara --history FILE --format json`), and that JSON.
Json Entry(std::string_view section, std::vector<std::string> command, Json report) {
    // Each inner pair starts with a string, so the JSON library builds an object from the list,
    // while `command` becomes an array with one element per word.
    return {{"section", section}, {"command", std::move(command)}, {"report", std::move(report)}};
}

// Every report of the page, from the book's figures by the reports' own builders.
Json ReportsJson(const DrawHistory& history, const BookFigures& figures,
                 const BookArguments& arguments) {
    // Taken from the figures, not from the arguments, which hold 0 when no number was given: the
    // commands below must name the number the figures were computed for.
    const std::string number = std::to_string(figures.chosen.number);
    const std::string seed = std::to_string(arguments.seed);
    Json reports = Json::array();
    for (const book::FrequencyFigures& span : figures.frequency) {
        reports.push_back(Entry("frequency",
                                {"report", "frequency", "--span", std::to_string(span.span)},
                                FrequencyReport(span.span, span.counts.counts).ToJson()));
    }
    const FrequencyChartCounts chart{figures.chart.counts.counts, figures.chart.counts.range};
    reports.push_back(Entry("chart", {"report", "chart", "--to", std::to_string(figures.chart.to)},
                            ChartReport(history, figures.chart.to, chart).ToJson()));
    // Each table's command takes the number from its own figures, not from `number`, so command
    // and report agree whichever numbers the book follows.
    for (const book::SkipsFigures& skips : figures.skips) {
        reports.push_back(Entry(
            "skips",
            {"report", "skips", "--number", std::to_string(skips.number), "--span",
             SpanName(Span::AllDraws)},
            SkipsReport(skips.number, Span::AllDraws, figures.drawCount, skips.cells).ToJson()));
    }
    // The seed is spelled out even at its default, so the command shown repeats this book's
    // choice.
    reports.push_back(Entry("overdue", {"report", "overdue", "--seed", seed},
                            OverdueReport(figures.overdue.scores, figures.overdue.gaps).ToJson()));
    reports.push_back(
        Entry("regression", {"report", "regression", "--number", number},
              RegressionReport(figures.regression.number, figures.regression.hits).ToJson()));
    const book::TrendFigures& trend = figures.trend;
    reports.push_back(Entry(
        "trend", {"report", "trend", "--number", number, "--start", std::to_string(trend.start)},
        TrendReport(history, trend.number, trend.start, trend.series).ToJson()));
    const book::ConjunctionFigures& conjunction = figures.conjunction;
    reports.push_back(Entry(
        "conjunction",
        {"report", "conjunction", "--number", number, "--span", std::to_string(conjunction.span)},
        ConjunctionReport(conjunction.number, conjunction.span, conjunction.result).ToJson()));
    reports.push_back(Entry("fairness", {"report", "fairness"},
                            FairnessReport(figures.fairness.report).ToJson()));
    // The backtest is optional. Without it the analyses end at the fairness report, so a report is
    // to be found by its section and not by its place in the array.
    if (figures.backtest) {
        const chance::BacktestOptions& options = figures.backtest->options;
        reports.push_back(
            Entry("backtest",
                  {"backtest", "all", "--from", std::to_string(options.from), "--span",
                   std::to_string(options.span), "--seed", seed},
                  AllRulesReport(figures.backtest->results, figures.backtest->last).ToJson()));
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
    // A draw holds a given number with chance 1/7, so the misses before a hit average (6/7) /
    // (1/7) = 6 draws.
    const double expectedGap = (1 - chance::kHitProbability) / chance::kHitProbability;
    // A gap cannot be below 0, so both bands start there and only their upper limits come from the
    // figures.
    bands.push_back(BandJson("overdue", expectedGap, {0, figures.overdue.oneLimit},
                             {0, figures.overdue.allLimit}));
    const book::ConjunctionFigures& conjunction = figures.conjunction;
    bands.push_back(
        BandJson("conjunction", conjunction.chance.expected, conjunction.one, conjunction.all));
    return bands;
}

// UTC now, or SOURCE_DATE_EPOCH where it is set (for a page that is the same every time).
std::string MadeAt() {
    // The clock's time stands unless the variable passes every check below; a value that fails one
    // is passed over without an error.
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        // strtoll sets errno on overflow but does not clear it on success, so a value left by an
        // earlier call would make a good number look bad.
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        // `*end` must be the terminator: "12x" stops at the x and is refused, as are negative and
        // overflowing values.
        if (errno == 0 && *end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
    }
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Reads in blocks of 64 KiB, so memory use does not grow with the file. A failed read throws, and
// no digest of a partly read file is returned.
std::string FileSha256(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw CommandFailure(file.string() + ": cannot be read for its SHA-256");
    Sha256 digest;
    std::string buffer(1 << 16, '\0');
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // A short last read sets the stream's fail state, yet gcount still gives its bytes, so
        // they are fed before the loop tests the stream again. A file of 70000 bytes feeds 65536,
        // then 4464.
        digest.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(in.gcount())));
    }
    // Reaching the end also sets failbit, so badbit is what tells a read error from a normal
    // finish.
    if (in.bad()) throw CommandFailure(file.string() + ": cannot be read for its SHA-256");
    return digest.HexDigest();
}

// Everything is loaded, computed and rendered in memory before the output is touched, so a failure
// in the history, the digest or the ledger leaves no partial page.
int Book(CliContext& context, const BookArguments& arguments) {
    const std::filesystem::path historyFile = CommandHistoryFile(context);
    SqliteDrawStore store(historyFile);
    HistoryLoad load = store.Load();
    if (!load.Ok()) throw CommandFailure(load.error);
    // A reference into `load`, which must live as long as `history` is used. It is taken after the
    // Ok check because it dereferences the loaded result.
    const DrawHistory& history = *load.history;

    book::BookChoices choices;
    // Left unset, the choice falls to ComputeBookFigures, which gives the number back in
    // figures.chosen.
    if (arguments.number != 0) choices.number = arguments.number;
    choices.seed = static_cast<std::uint64_t>(arguments.seed);
    const BookFigures figures = book::ComputeBookFigures(history, choices);

    book::BookHeader header;
    header.builtIn = load.origin == HistoryOrigin::BuiltIn;
    // Only the last component of the path, so the page does not show the directories above it.
    header.historyName = historyFile.filename().string();
    // The built-in history gets no digest, and the data block below writes null for both its file
    // name and its digest.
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
    data["reports"] = ReportsJson(history, figures, arguments);

    // The player's tickets, where the history keeps any: their ledger over every draw.
    std::string error;
    // No value means a failed read and ends the command; a ticket count of 0 is a normal result
    // and merely leaves the section out.
    const std::optional<StoredLedger> stored = ReadStoredLedger(store, LedgerSpan{}, error);
    if (!stored) throw CommandFailure(error);
    std::optional<book::TicketFigures> tickets;
    if (stored->ticketCount > 0) {
        tickets = book::TicketFigures{stored->result.ledger, stored->result.problem,
                                      stored->settledAgain};
        // Tickets can be stored and still have no ledger. Their section is then added all the
        // same, with the problem handed to it, but no JSON entry is made.
        if (tickets->ledger) {
            data["reports"].push_back(Entry(
                book::kTicketsSectionId, {"ledger"},
                LedgerReport(*tickets->ledger, LedgerSpan{}, stored->settledAgain, true).ToJson()));
        }
    }

    std::vector<book::BookSection> sections = book::AnalysisSections(figures);
    if (tickets) sections.push_back(book::TicketsSection(*tickets));
    // A name that is not UTF-8 is written with replacement characters, as the reports do.
    const std::string page = book::WriteBookPage(
        header, sections, data.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    // With "-" standard output carries the page alone. The message below goes to the error stream,
    // and only once the file has been written.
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
    // Shared ownership keeps the options' storage alive after this function returns: the parser
    // writes into the fields bound below, and the registered callback holds its own copy of the
    // pointer. `context` is held by reference and must outlive that callback.
    auto arguments = std::make_shared<BookArguments>();
    CLI::App* command = app.add_subcommand(
        "book",
        "write every analysis with its chance band, and the ledger of your tickets where "
        "any are stored, as one HTML page that any browser opens offline");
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
