// backtest RULE: a playing rule walked forward through the history against random tickets;
// backtest all plays every rule and adjusts for their number.
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/backtest.h"
#include "cli/chance_output.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_output.h"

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

DrawRecord ParseTicket(const std::string& text) {
    const std::string accepts = "five distinct numbers from 1 to 35, written a,b,c,d,e";
    if (text.empty()) throw UsageError("TICKET: the ticket rule needs a ticket, " + accepts);
    DrawRecord ticket;
    std::stringstream parts(text);
    std::string part;
    int count = 0;
    while (std::getline(parts, part, ',')) {
        const std::optional<int> number = ParseDecimal(part);
        if (!number || *number < kLowestNumber || *number > kHighestNumber ||
            count == kNumbersPerDraw) {
            throw UsageError("TICKET: \"" + text + "\" is not " + accepts);
        }
        ticket.numbers[count++] = static_cast<std::uint8_t>(*number);
    }
    if (count != kNumbersPerDraw || text.back() == ',' || !IsValidDraw(ticket)) {
        throw UsageError("TICKET: \"" + text + "\" is not " + accepts);
    }
    return ticket;
}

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

Json ResultJson(const chance::BacktestResult& r) {
    Json json = {{"rule", chance::RuleName(r.rule)},
                 {"from", r.from},
                 {"tickets", r.tickets},
                 {"matches", r.matches},
                 {"expected", r.expected},
                 {"mean", r.mean},
                 {"expected_mean", r.expectedMean},
                 {"z", r.z},
                 {"p", r.p}};
    if (r.pHolm) json["p_holm"] = *r.pHolm;
    json["envelope"] = r.envelope;
    json["seed"] = r.seed;
    json["simulations"] = r.simulations;
    json["verdict"] = r.verdict;
    return json;
}

std::string Summary(const chance::BacktestResult& r) {
    return std::string(chance::RuleName(r.rule)) + ": mean " + ChanceText(r.mean) +
           " matches against " + ChanceText(r.expectedMean) + " (z " + ChanceText(r.z) + ", p " +
           ChanceText(r.p) + (r.pHolm ? ", after Holm " + ChanceText(*r.pHolm) : "") +
           "); random tickets' mean lies in " + ChanceText(r.envelope[0]) + " to " +
           ChanceText(r.envelope[1]) + " in 95% of " + std::to_string(r.simulations) +
           " runs (seed " + std::to_string(r.seed) + "); " + std::string(r.verdict);
}

int Backtest(CliContext& context, const BacktestArguments& arguments) {
    const bool all = arguments.rule == kAllRulesName;
    const std::optional<chance::BacktestRule> rule = chance::RuleOfName(arguments.rule);
    chance::BacktestOptions options;
    if (!all) options.rule = *rule;  // CLI11 has checked the name
    if (options.rule == chance::BacktestRule::Ticket && !all) {
        options.ticket = ParseTicket(arguments.ticket);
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

    Report report;
    if (all) {
        Json rules = Json::array();
        report.table.header = {"rule",   "tickets", "mean", "z",    "p",
                               "p_holm", "low",     "high", "seed", "verdict"};
        for (const chance::BacktestResult& r : results) {
            rules.push_back(ResultJson(r));
            report.table.rows.push_back({std::string(chance::RuleName(r.rule)),
                                         std::to_string(r.tickets), ChanceText(r.mean),
                                         ChanceText(r.z), ChanceText(r.p), ChanceText(r.pHolm),
                                         ChanceText(r.envelope[0]), ChanceText(r.envelope[1]),
                                         std::to_string(r.seed), std::string(r.verdict)});
        }
        report.json["rules"] = std::move(rules);
        report.table.notes.push_back(
            "draws " + std::to_string(options.from) + " to " + std::to_string(last) +
            "; low and high: the 95% envelope of random tickets' mean; p_holm adjusted for " +
            std::to_string(results.size()) + " rules");
    } else {
        const chance::BacktestResult& r = results.front();
        report.json = ResultJson(r);
        report.table.header = {"matched", "tickets", "expected"};
        for (int m = 0; m <= kNumbersPerDraw; ++m) {
            report.table.rows.push_back(
                {std::to_string(m), std::to_string(r.matches[m]), ChanceText(r.expected[m])});
        }
        report.table.notes.push_back(std::to_string(r.tickets) + " tickets, draws " +
                                     std::to_string(r.from) + " to " + std::to_string(last));
        report.table.notes.push_back(Summary(r));
    }
    WriteReport(context, report);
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
