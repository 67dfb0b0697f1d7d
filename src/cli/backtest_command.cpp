// backtest RULE: a playing rule walked forward through the history against random tickets;
// backtest all plays every rule and adjusts for their number.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/backtest.h"
#include "cli/chance_fields.h"
#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_builders.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

// Not the name of a single rule: Backtest compares with it first and does not read the result of
// RuleOfName when it matches.
constexpr std::string_view kAllRulesName = "all";

struct BacktestArguments {
    std::string rule;
    std::string ticket;  // "a,b,c,d,e" for the ticket rule
    int from = chance::kDefaultBacktestFrom;
    int span = chance::kDefaultBacktestSpan;
    int seed = static_cast<int>(chance::kDefaultSeed);
    // Kept apart from the values, because an option typed with its default value cannot be told
    // from one left out by the value alone. Both flags are set once the command line has been
    // parsed.
    bool fromGiven = false;
    bool spanGiven = false;
};

// Hot and cold look back on a span; `all` plays them too.
bool UsesSpan(bool all, chance::BacktestRule rule) {
    // `all` has to be asked as well, because options.rule keeps its default when every rule is
    // played.
    return all || rule == chance::BacktestRule::Hot || rule == chance::BacktestRule::Cold;
}

// A line on standard error that keeps its place, once the run has taken a second.
class ProgressLine {
  public:
    explicit ProgressLine(std::ostream& err) : m_err(err) {}
    // Ends the kept line, so that what is written to this stream next does not run on from it. A
    // run that showed nothing leaves no empty line, and a line shown before an exception is ended
    // too as the stack unwinds.
    ~ProgressLine() {
        if (m_shown) m_err << '\n' << std::flush;
    }
    // Called again and again while the rules are played; calls in the first second after
    // construction return at once, so a short run prints nothing.
    void Show(std::string_view rule, int played, int total) {
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        if (elapsed < std::chrono::seconds(1)) return;
        m_shown = true;
        std::string line = "kelvara: backtest " + std::string(rule) + ": " +
                           std::to_string(played) + " of " + std::to_string(total) + " draws";
        // Blanks over what is left of a longer line before it.
        const std::size_t length = line.size();
        // A carriage return does not erase, so the end of a longer line would stay on the screen.
        // After a line of 60 characters one of 55 gets 5 blanks.
        if (line.size() < m_lastLength) line.append(m_lastLength - line.size(), ' ');
        // The length without the blanks: in the example the next line has to cover 55 characters,
        // not 60, as the rest is blank already.
        m_lastLength = length;
        // The line has no line break at its end, so it is flushed by hand to be seen at once.
        m_err << '\r' << line << std::flush;
    }

  private:
    std::ostream& m_err;
    // Taken when the object is made, so it has to be made right before the run. The steady clock
    // does not jump when the time of day is set.
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_shown = false;
    std::size_t m_lastLength = 0;
};

// These words are for scripts to compare, so changing one changes the output they read. The switch
// has no default, which lets a compiler warn when a new finding is left out; the empty text is for
// a value that is none of the three.
const char* FindingName(chance::BacktestFinding finding) {
    switch (finding) {
        case chance::BacktestFinding::NotShownBetter:
            return "not_shown_better";
        case chance::BacktestFinding::Better:
            return "better";
        case chance::BacktestFinding::Worse:
            return "worse";
    }
    return "";
}

// A result's fields in the order of its JSON object, whether it stands alone (backtest RULE)
// or is one of the rules (backtest all). A figure added here reaches both, in every format.
std::vector<std::pair<std::string, Figure>> ResultFigures(const chance::BacktestResult& r) {
    // The order of this list is the order of the output, and AllRulesReport also pairs figures
    // with columns by their position in it.
    std::vector<std::pair<std::string, Figure>> figures = {
        {"rule", chance::RuleName(r.rule)},
        {"from", r.from},
        {"tickets", r.tickets},
        {"matches", Numbers({r.matches.begin(), r.matches.end()})},
        {"expected", Chances({r.expected.begin(), r.expected.end()})},
        {"mean", Chance(r.mean)},
        {"expected_mean", Chance(r.expectedMean)},
        {"z", Chance(r.z)},
        {"p", PValue(r.p)}};
    // This entry shifts the ones after it: `envelope` is the tenth figure without it and the
    // eleventh with it. Results shown in one table must therefore all have a p_holm, or none of
    // them.
    if (r.pHolm) figures.emplace_back("p_holm", PValue(r.pHolm));
    figures.emplace_back("envelope", Chances({r.envelope.begin(), r.envelope.end()}));
    figures.emplace_back("seed", r.seed);
    figures.emplace_back("simulations", r.simulations);
    figures.emplace_back("verdict", r.verdict);
    // Added after the fields of old: the envelope's level and the chance that random tickets'
    // mean lies inside it, and the verdict as a word a script can compare.
    figures.emplace_back("envelope_level", Chance(r.envelopeLevel));
    figures.emplace_back("envelope_coverage", Chance(r.envelopeCoverage));
    figures.emplace_back("finding", FindingName(r.finding));
    return figures;
}

// The fields the text says in its sentences (the envelope's, the finding by the verdict's
// words) or nowhere (nothing is simulated).
const std::set<std::string> kSaidInWords = {"envelope", "envelope_level", "envelope_coverage",
                                            "finding", "simulations"};

// The 5/7 in the text is the mean of a random ticket: five numbers, each drawn with chance 5/35,
// make 25/35, about 0.714. The text also speaks of five rules, so it has to follow if a rule is
// added to backtest all.
std::string BacktestHelp() {
    return ChanceHelp(
        {{"matches, expected",
          "how many tickets matched 0 to 5 numbers, and how many random tickets do on average"},
         {"mean, z, p",
          "the rule's mean matches a ticket, against random tickets' 5/7 (expected_mean), and "
          "the exact chance that random tickets over the same draws end at least this far from "
          "it"},
         {"p_holm",
          "backtest all: p adjusted for the five rules played together (Holm); the verdicts "
          "follow it"},
         {"envelope_low, _high",
          "the range that random tickets' mean stays within with chance envelope_coverage, at "
          "the level envelope_level (5%; backtest all: 5% shared among the rules, so that all "
          "five hold at once in 95% of fair runs): a mean outside it has a p below the level"}},
        "Verdict: \"not shown to be better (p 0.86)\" means that the rule did no better than "
        "random tickets often do; it is no proof that the rule is no better, only that these "
        "draws do not show it. \"better than random tickets at the 5% level\" (or worse) means "
        "that random tickets do this well (or this badly) less than once in 20 times; finding "
        "says which of the three.");
}

// In the order of the envelope's two values, the low end first; both reports spread the figure
// over these names.
const std::vector<std::string> kEnvelopeNames = {"envelope_low", "envelope_high"};

// One name for each possible number of matches, none included: "matches" gives the six names
// matches_0 to matches_5.
std::vector<std::string> TierNames(const std::string& prefix) {
    std::vector<std::string> names;
    for (int m = 0; m <= kNumbersPerDraw; ++m) names.push_back(prefix + "_" + std::to_string(m));
    return names;
}

// One rule: its matches and their expected counts as rows by tiers, the rest as its summary.
ReportFields OneRuleReport(const chance::BacktestResult& r, int last) {
    ReportFields report;
    const auto matched = report.AddColumn("matched").NotInJson();
    // The six rows are made before the figures are read, because the loop below fills them through
    // RowAt(m).
    for (int m = 0; m <= kNumbersPerDraw; ++m) report.AddRow().Set(matched, m);
    for (auto& [name, figure] : ResultFigures(r)) {
        // These two hold a value for each number of matches, so they become columns beside
        // `matched`; every other figure becomes a field of the summary.
        if (name == "matches" || name == "expected") {
            auto column = report.AddColumnArray(name, name);
            if (name == "matches") column.Header("tickets");
            for (int m = 0; m <= kNumbersPerDraw; ++m) {
                // Takes element m of the figure's value and of its parts, so both need an entry
                // for each of the six rows.
                report.RowAt(m).Set(column, Figure(figure.value[m], figure.parts[m]));
            }
        } else {
            auto field = report.Add(name, figure);
            // The analysis words the exact envelope; nothing is simulated.
            if (name == "envelope") field.Spread(kEnvelopeNames);
            if (kSaidInWords.count(name) != 0) field.NotInText();
            // Only the random rule's tickets follow the seed.
            if (name == "seed" && r.rule != chance::BacktestRule::Random) field.NotInText();
        }
    }
    // The sentence below names {to}, so there has to be a field for it; it is not one of the
    // result's figures and stays out of the JSON.
    report.Add("to", last).NotInJson();
    report.Say("{tickets} tickets, draws {from} to {to}");
    const bool seeded = r.rule == chance::BacktestRule::Random;
    // {p_holm} is named only where the result has one, since otherwise no such field was added.
    // The 1 given to EnvelopeText says that this rule has the level to itself; AllRulesReport
    // gives the number of rules that share it.
    report.Note(
        report.Fill(
            std::string("{rule}: mean {mean} matches against {expected_mean} (z {z}, p {p}") +
            (r.pHolm ? ", after Holm {p_holm}" : "") + "); ") +
        chance::EnvelopeText(r, 1) +
        report.Fill(std::string(seeded ? " (seed {seed})" : "") + "; {verdict}"));
    return report;
}

// Every rule, a row each; the text's table leaves out what every rule shares.
}  // namespace

// Outside the unnamed namespace, so code in other files can call it. `results` must not be empty:
// the first one gives the columns and the words of the envelope.
ReportFields AllRulesReport(const std::vector<chance::BacktestResult>& results, int last) {
    // `finding` is here for another reason than the rest: it can differ from rule to rule, but the
    // verdict's column says it in words.
    static const std::set<std::string> kShared = {
        "from",        "matches",        "expected",          "expected_mean",
        "simulations", "envelope_level", "envelope_coverage", "finding"};
    ReportFields report;
    report.Rows("rules");
    std::vector<ReportFields::Field> columns;
    // The columns are made from the first result alone; the other results fill them without adding
    // any.
    for (const auto& [name, figure] : ResultFigures(results.front())) {
        auto column = report.AddColumn(name);
        if (kShared.count(name) != 0) column.NotInText();
        if (name == "matches" || name == "expected") column.Spread(TierNames(name));
        // The table uses the short headings low and high, which the note at the end takes up.
        if (name == "envelope") column.Spread(kEnvelopeNames, {"low", "high"});
        columns.push_back(column);
    }
    for (const chance::BacktestResult& r : results) {
        ReportFields::Row row = report.AddRow();
        std::vector<std::pair<std::string, Figure>> figures = ResultFigures(r);
        // Figure i goes to column i without a look at its name. This holds because ResultFigures
        // lists every result in the same order, with p_holm present in all of them or in none.
        for (std::size_t i = 0; i < columns.size(); ++i) row.Set(columns[i], figures[i].second);
    }
    report.Add("to", last).NotInJson();
    report.Add("rule_count", static_cast<int>(results.size())).NotInJson();
    const int count = static_cast<int>(results.size());
    // {from} is a column here and not a field, so Fill is given row 0 to take it from; every rule
    // starts at the same draw, so the first row speaks for all. `to` and `rule_count` were added
    // above to be named here.
    report.Note(report.Fill("draws {from} to {to}; low and high: ", 0) +
                chance::EnvelopeText(results.front(), count) +
                report.Fill("; p_holm adjusted for {rule_count} rules, the verdicts follow it", 0));
    return report;
}

namespace {

// What can be judged from the arguments alone is checked first, then the history is loaded and the
// limits that depend on its length are checked, and only then does the run begin.
int Backtest(CliContext& context, const BacktestArguments& arguments) {
    const bool all = arguments.rule == kAllRulesName;
    const std::optional<chance::BacktestRule> rule = chance::RuleOfName(arguments.rule);
    chance::BacktestOptions options;
    // Under `all` options.rule keeps its default, so the tests of it further down are joined with
    // `all` or its opposite.
    if (!all) options.rule = *rule;  // CLI11 has checked the name
    if (options.rule == chance::BacktestRule::Ticket && !all) {
        if (arguments.ticket.empty()) {
            throw UsageError(
                "TICKET: the ticket rule needs a ticket, five distinct numbers from 1 to 35, "
                "written a,b,c,d,e");
        }
        // The ticket is one word, "a,b,c,d,e", so it is read as a list, unlike the five separate
        // words that add and set take.
        const FiveNumbers ticket =
            ReadFiveNumbers("TICKET", {arguments.ticket}, NumbersWritten::AsList);
        std::copy(ticket.begin(), ticket.end(), options.ticket.numbers.begin());
    } else if (!arguments.ticket.empty()) {
        throw UsageError("TICKET: only the ticket rule takes a ticket");
    }
    // An option the rule does not use is refused, not ignored: the run would seem to use it.
    if (arguments.spanGiven && !UsesSpan(all, options.rule)) {
        throw UsageError("--span: the " + arguments.rule +
                         " rule does not use it; only hot, cold and all look back on a span");
    }
    const DrawHistory history = LoadCommandHistory(context);
    const int count = history.DrawCount();
    const int last = count - 1;
    const bool needsRating = all || options.rule == chance::BacktestRule::Overdue;
    // Draw n has n draws before it, as indexes start at 0. The overdue rating needs its full 200,
    // so it can first play draw 200; for the other rules one earlier draw is enough.
    const int lowest = needsRating ? chance::kOverdueRuleHistory : 1;
    // A history of the fewest draws leaves no draw after the rating's 200, whatever --from says.
    if (lowest > last) {
        // With 200 draws the newest is 199 and the overdue rule could start at 200 at the
        // earliest, so the message asks for at least 201. This is no usage error, since no value
        // of --from would help.
        throw CommandFailure(CommandHistoryFile(context).string() + ": its " +
                             std::to_string(count) + " draws are too few for " +
                             (all ? std::string("backtest all, whose overdue rule needs")
                                  : std::string("the overdue rule, which needs")) +
                             " at least " + std::to_string(lowest + 1) +
                             ": the overdue rating reads the " + std::to_string(lowest) +
                             " draws before the first one played");
    }
    // The user did not type this value, so the message explains the default and names the range to
    // choose from. That range is never empty, because lowest > last has been dealt with above.
    if (!arguments.fromGiven && arguments.from > last) {
        throw UsageError("--from: the history's " + std::to_string(count) +
                         " draws are too few for the default " + std::to_string(arguments.from) +
                         ", which needs at least " + std::to_string(arguments.from + 1) +
                         " draws; give --from " + std::to_string(lowest) + " to " +
                         std::to_string(last));
    }
    // Covers typed and default values alike. With 437 draws the overdue rule may start from 200 to
    // 436, the other rules from 1 to 436.
    if (arguments.from < lowest || arguments.from > last) {
        throw UsageError("--from: " + std::to_string(arguments.from) + " is outside " +
                         std::to_string(lowest) + " to " + std::to_string(last) +
                         (needsRating ? " (the overdue rating reads the 200 draws before)" : ""));
    }
    options.from = arguments.from;
    options.span = arguments.span;
    options.seed = static_cast<std::uint64_t>(arguments.seed);

    // Made after the checks and right before the run, so that its first second is a second of
    // playing.
    ProgressLine progress(context.err);
    // The round brackets matter: they build the vector from a range, while braces around the two
    // iterators would make a vector of two iterators. The braces in the other branch give a vector
    // of one rule.
    const std::vector<chance::BacktestRule> rules =
        all ? std::vector(chance::kAllRules.begin(), chance::kAllRules.end())
            : std::vector{options.rule};
    // The rules go in together because the Holm adjustment needs all their p values: the smallest
    // of five is multiplied by 5, so a p of 0.012 becomes 0.06 and no longer passes the 5% level.
    // The callback refers to `progress`, which outlives the call.
    const std::vector<chance::BacktestResult> results =
        chance::RunBacktests(history.DrawArchive(), options, rules,
                             [&progress](chance::BacktestRule rule, int done, int total) {
                                 progress.Show(chance::RuleName(rule), done, total);
                             });

    const ReportFields report =
        all ? AllRulesReport(results, last) : OneRuleReport(results.front(), last);
    report.Write(context);
    return kExitDone;
}

}  // namespace

void AddBacktestCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    // Shared with the lambda below, as the parser writes to it after this function has returned.
    auto arguments = std::make_shared<BacktestArguments>();
    CLI::App* command = app.add_subcommand(
        "backtest", "play a rule's ticket before every draw and compare it with random tickets");
    // Given as a function and not as its text, so the help is put together when it is asked for.
    command->footer(BacktestHelp);
    // This list is what lets Backtest read the optional from RuleOfName without a test: every name
    // in it but "all" has to be one that RuleOfName knows.
    AddChoiceOption(command, "rule", arguments->rule,
                    {"hot", "cold", "overdue", "repeat", "ticket", "random", "all"},
                    "hot, cold, overdue, repeat, ticket, random or all")
        ->required();
    // Not required here, since whether a ticket is needed or refused depends on the rule; Backtest
    // decides that.
    command
        ->add_option("ticket", arguments->ticket,
                     "the ticket rule's five numbers, written a,b,c,d,e")
        ->type_name("N,N,N,N,N");
    // The bound of 1 suits the rules without a rating; the 200 for overdue and all is checked in
    // Backtest. The upper bound is an index, kMaxDraws - 1, while --span counts draws and goes up
    // to kMaxDraws.
    CLI::Option* from =
        AddIntegerOption(command, "--from", arguments->from, 1, DrawHistory::kMaxDraws - 1,
                         "the first draw played, 1 to the newest (200 or more for overdue and all)")
            ->default_str(std::to_string(chance::kDefaultBacktestFrom));
    CLI::Option* span =
        AddIntegerOption(command, "--span", arguments->span, 1, DrawHistory::kMaxDraws,
                         "the draws hot and cold (and all) look back on, 1 to 28000")
            ->default_str(std::to_string(chance::kDefaultBacktestSpan));
    AddIntegerOption(command, "--seed", arguments->seed, 0, 999999999,
                     "the seed of the random tickets, 0 to 999999999")
        ->default_str(std::to_string(chance::kDefaultSeed));
    // count() says how often an option was typed, which is known only after parsing, so it is
    // asked inside the lambda. The option pointers belong to the command and stay valid as long as
    // it does.
    registry.Add(command, [&context, arguments, from, span] {
        arguments->fromGiven = from->count() > 0;
        arguments->spanGiven = span->count() > 0;
        return Backtest(context, *arguments);
    });
}

}  // namespace kelvara::cli
