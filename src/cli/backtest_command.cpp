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
#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

constexpr std::string_view kAllRulesName = "all";

struct BacktestArguments {
    std::string rule;
    std::string ticket;  // "a,b,c,d,e" for the ticket rule
    int from = chance::kDefaultBacktestFrom;
    int span = chance::kDefaultBacktestSpan;
    int seed = static_cast<int>(chance::kDefaultSeed);
};

// A line on standard error that keeps its place, once the run has taken a second.
class ProgressLine {
  public:
    explicit ProgressLine(std::ostream& err) : m_err(err) {}
    ~ProgressLine() {
        if (m_shown) m_err << '\n' << std::flush;
    }
    void Show(std::string_view rule, int played, int total) {
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        if (elapsed < std::chrono::seconds(1)) return;
        m_shown = true;
        std::string line = "kelvara: backtest " + std::string(rule) + ": " +
                           std::to_string(played) + " of " + std::to_string(total) + " draws";
        // Blanks over what is left of a longer line before it.
        const std::size_t length = line.size();
        if (line.size() < m_lastLength) line.append(m_lastLength - line.size(), ' ');
        m_lastLength = length;
        m_err << '\r' << line << std::flush;
    }

  private:
    std::ostream& m_err;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    bool m_shown = false;
    std::size_t m_lastLength = 0;
};

// A result's fields in the order of its JSON object, whether it stands alone (backtest RULE)
// or is one of the rules (backtest all). A figure added here reaches both, in every format.
std::vector<std::pair<std::string, Figure>> ResultFigures(const chance::BacktestResult& r) {
    std::vector<std::pair<std::string, Figure>> figures = {
        {"rule", chance::RuleName(r.rule)},
        {"from", r.from},
        {"tickets", r.tickets},
        {"matches", Numbers({r.matches.begin(), r.matches.end()})},
        {"expected", Chances({r.expected.begin(), r.expected.end()})},
        {"mean", Chance(r.mean)},
        {"expected_mean", Chance(r.expectedMean)},
        {"z", Chance(r.z)},
        {"p", Chance(r.p)}};
    if (r.pHolm) figures.emplace_back("p_holm", Chance(r.pHolm));
    figures.emplace_back("envelope", Chances({r.envelope.begin(), r.envelope.end()}));
    figures.emplace_back("seed", r.seed);
    figures.emplace_back("simulations", r.simulations);
    figures.emplace_back("verdict", r.verdict);
    return figures;
}

const std::vector<std::string> kEnvelopeNames = {"envelope_low", "envelope_high"};

std::vector<std::string> TierNames(const std::string& prefix) {
    std::vector<std::string> names;
    for (int m = 0; m <= kNumbersPerDraw; ++m) names.push_back(prefix + "_" + std::to_string(m));
    return names;
}

// One rule: its matches and their expected counts as rows by tiers, the rest as its summary.
ReportFields OneRuleReport(const chance::BacktestResult& r, int last) {
    ReportFields report;
    const auto matched = report.AddColumn("matched").NotInJson();
    for (int m = 0; m <= kNumbersPerDraw; ++m) report.AddRow().Set(matched, m);
    for (auto& [name, figure] : ResultFigures(r)) {
        if (name == "matches" || name == "expected") {
            auto column = report.AddColumnArray(name, name);
            if (name == "matches") column.Header("tickets");
            for (int m = 0; m <= kNumbersPerDraw; ++m) {
                report.RowAt(m).Set(column, Figure(figure.value[m], figure.parts[m]));
            }
        } else {
            auto field = report.Add(name, figure);
            // The analysis words the exact envelope; nothing is simulated.
            if (name == "envelope") field.Spread(kEnvelopeNames).NotInText();
            if (name == "simulations") field.NotInText();
        }
    }
    report.Add("to", last).NotInJson();
    report.Say("{tickets} tickets, draws {from} to {to}");
    report.Note(
        report.Fill(
            std::string("{rule}: mean {mean} matches against {expected_mean} (z {z}, p {p}") +
            (r.pHolm ? ", after Holm {p_holm}" : "") + "); ") +
        chance::EnvelopeText(r, 1) + report.Fill(" (random tickets' seed {seed}); {verdict}"));
    return report;
}

// Every rule, a row each; the text's table leaves out what every rule shares.
ReportFields AllRulesReport(const std::vector<chance::BacktestResult>& results, int last) {
    static const std::set<std::string> kShared = {"from", "matches", "expected", "expected_mean",
                                                  "simulations"};
    ReportFields report;
    report.Rows("rules");
    std::vector<ReportFields::Field> columns;
    for (const auto& [name, figure] : ResultFigures(results.front())) {
        auto column = report.AddColumn(name);
        if (kShared.count(name) != 0) column.NotInText();
        if (name == "matches" || name == "expected") column.Spread(TierNames(name));
        if (name == "envelope") column.Spread(kEnvelopeNames, {"low", "high"});
        columns.push_back(column);
    }
    for (const chance::BacktestResult& r : results) {
        ReportFields::Row row = report.AddRow();
        std::vector<std::pair<std::string, Figure>> figures = ResultFigures(r);
        for (std::size_t i = 0; i < columns.size(); ++i) row.Set(columns[i], figures[i].second);
    }
    report.Add("to", last).NotInJson();
    report.Add("rule_count", static_cast<int>(results.size())).NotInJson();
    report.Note(report.Fill(
        "draws {from} to {to}; low and high: the envelope of random tickets' mean that holds "
        "for all {rule_count} rules at once in 95% of fair runs; p_holm adjusted for "
        "{rule_count} rules",
        0));
    return report;
}

int Backtest(CliContext& context, const BacktestArguments& arguments) {
    const bool all = arguments.rule == kAllRulesName;
    const std::optional<chance::BacktestRule> rule = chance::RuleOfName(arguments.rule);
    chance::BacktestOptions options;
    if (!all) options.rule = *rule;  // CLI11 has checked the name
    if (options.rule == chance::BacktestRule::Ticket && !all) {
        if (arguments.ticket.empty()) {
            throw UsageError(
                "TICKET: the ticket rule needs a ticket, five distinct numbers from 1 to 35, "
                "written a,b,c,d,e");
        }
        const FiveNumbers ticket =
            ReadFiveNumbers("TICKET", {arguments.ticket}, NumbersWritten::AsList);
        std::copy(ticket.begin(), ticket.end(), options.ticket.numbers.begin());
    } else if (!arguments.ticket.empty()) {
        throw UsageError("TICKET: only the ticket rule takes a ticket");
    }
    const DrawHistory history = LoadCommandHistory(context);
    const int last = history.DrawCount() - 1;
    const bool needsRating = all || options.rule == chance::BacktestRule::Overdue;
    const int lowest = needsRating ? chance::kOverdueRuleHistory : 1;
    if (arguments.from < lowest || arguments.from > last) {
        throw UsageError("--from: " + std::to_string(arguments.from) + " is outside " +
                         std::to_string(lowest) + " to " + std::to_string(last) +
                         (needsRating ? " (the overdue rating reads the 200 draws before)" : ""));
    }
    options.from = arguments.from;
    options.span = arguments.span;
    options.seed = static_cast<std::uint64_t>(arguments.seed);

    ProgressLine progress(context.err);
    const std::vector<chance::BacktestRule> rules =
        all ? std::vector(chance::kAllRules.begin(), chance::kAllRules.end())
            : std::vector{options.rule};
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
    auto arguments = std::make_shared<BacktestArguments>();
    CLI::App* command = app.add_subcommand(
        "backtest", "play a rule's ticket before every draw and compare it with random tickets");
    AddChoiceOption(command, "rule", arguments->rule,
                    {"hot", "cold", "overdue", "repeat", "ticket", "random", "all"},
                    "hot, cold, overdue, repeat, ticket, random or all")
        ->required();
    command
        ->add_option("ticket", arguments->ticket,
                     "the ticket rule's five numbers, written a,b,c,d,e")
        ->type_name("N,N,N,N,N");
    AddIntegerOption(command, "--from", arguments->from, 1, DrawHistory::kMaxDraws - 1,
                     "the first draw played, 1 to the newest (200 or more for overdue and all)")
        ->default_str(std::to_string(chance::kDefaultBacktestFrom));
    AddIntegerOption(command, "--span", arguments->span, 1, DrawHistory::kMaxDraws,
                     "the draws hot and cold look back on, 1 to 28000")
        ->default_str(std::to_string(chance::kDefaultBacktestSpan));
    AddIntegerOption(command, "--seed", arguments->seed, 0, 999999999,
                     "the seed of the random tickets, 0 to 999999999")
        ->default_str(std::to_string(chance::kDefaultSeed));
    registry.Add(command, [&context, arguments] { return Backtest(context, *arguments); });
}

}  // namespace kelvara::cli
