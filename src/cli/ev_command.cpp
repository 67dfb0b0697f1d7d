// ev: what one ticket is worth by chance under a prize table, tier by tier as exact fractions,
// the return per unit spent, the jackpot at which a ticket breaks even and, with tickets sold,
// the expected share of a jackpot split between its winners (analysis/ticket_odds.h).
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "analysis/ticket_odds.h"
#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/money_values.h"
#include "cli/option_values.h"
#include "cli/prize_source.h"
#include "cli/report_fields.h"

namespace kelvara::cli {
namespace {

// Builds one report from one prize table and writes it at the end. AddEvCommand binds the command
// line to a shared EvOptions, and Ev runs from the registered callback. ChosenTable supplies the
// table from a file or the stored history, and Ev may put a given jackpot into a copy. Chances,
// values and the break-even jackpot stay exact fractions; only the split-jackpot part, which needs
// both tickets sold and a jackpot, works in doubles. Figures are added to the report under names
// that the later sentences refer to in braces.
struct EvOptions {
    std::string prizes;
    std::optional<DrawDate> date;
    std::optional<Money> jackpot;
    int sold = -1;  // -1: not given
};

// "1 in 2,164.21"; a whole number without decimals: "1 in 324,632".
std::string OddsText(const Fraction& chance) {
    // A rational of cpp_int compared with a plain 0 recurses without end in Boost 1.74.
    if (chance.numerator() == 0) return "never";
    // The zero test has to come first, since this inverts the chance. Matching 4 of 5 from 35 has
    // the chance 150/324632, reduced to 75/162316; inverted, the denominator is 75, so two
    // decimals are shown: 1 in 2,164.21. Matching all 5 inverts to 324632/1, so none are.
    const Fraction odds = 1 / chance;
    return "1 in " + DecimalText(odds, odds.denominator() == 1 ? 0 : 2, DigitGrouping::Thousands);
}

// A table file wins outright and the history is not opened for it. Otherwise the table comes from
// the store: the last one without a date, or the one valid on the date.
PrizeTable ChosenTable(CliContext& context, const EvOptions& options) {
    if (!options.prizes.empty()) {
        return ReadPrizeTableFile(context, options.prizes, "not a prize table");
    }
    SqliteDrawStore store(CommandHistoryFile(context));
    const PrizeTables tables = StoredPrizeTables(store);
    // Checked before anything else is asked of the tables, because back() and front() below need
    // at least one element.
    if (tables.Empty()) {
        throw CommandFailure(store.File().string() +
                             ": no prize table is stored; give one with --prizes FILE, or store "
                             "one with kelvara prizes set FILE");
    }
    if (!options.date) return tables.All().back();
    // Null when no stored table covers the day; the message then names the first table's start.
    // The pointer leads to a table owned elsewhere, so the function returns a copy and not the
    // pointer.
    const PrizeTable* valid = tables.ValidOn(*options.date);
    if (valid == nullptr) {
        throw UsageError("--date: no stored prize table is valid on " + DrawIsoDate(*options.date) +
                         "; the first is valid from " +
                         DrawIsoDate(tables.All().front().validFrom));
    }
    return *valid;
}

// The format must take exactly one double. The buffer holds 47 characters and the terminator;
// snprintf cuts a longer result instead of writing past the end.
std::string Printed(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int Ev(CliContext& context, const EvOptions& options) {
    const PrizeTable given = ChosenTable(context, options);
    // Both tables are kept: the expectation uses the one with the jackpot put in, while the
    // break-even figures further down start from the given one, as there the jackpot is the
    // unknown.
    const PrizeTable table = options.jackpot ? WithJackpot(given, *options.jackpot) : given;
    const TicketExpectation ev = ExpectTicket(table);

    ReportFields report;
    report.Add("game", table.game);
    report.Add("valid_from", DrawIsoDate(table.validFrom));
    report.Add("ticket_price", MoneyFigure(table.ticketPrice));
    report.Add("jackpot", MoneyFigure(options.jackpot, "")).NotInText();
    report.Add("expected_value", DecimalFigure(ev.value, 4));
    report.Add("expected_value_exact", FractionFigure(ev.value));
    report.Add("per_unit_spent", DecimalFigure(ev.perUnitSpent, 4));
    report.Add("per_unit_spent_exact", FractionFigure(ev.perUnitSpent));
    report.Add("free_ticket_value", FreeTicketValueName(ev.freeTicket)).NotInText();
    report.Add("free_ticket_worth", DecimalFigure(ev.freeTicketWorth, 4)).NotInText();
    report.Add("estimates", Flag(ev.estimates, ev.estimates ? "yes" : "no")).NotInText();
    report.Add("shared_cap_left_out", Flag(ev.sharedCapLeftOut, ev.sharedCapLeftOut ? "yes" : "no"))
        .NotInText();
    const std::optional<Fraction> breakEven = BreakEvenJackpot(given);
    // Rounding gives an optional of its own, so the branches below test the exact fraction and not
    // the cents.
    const std::optional<Money> breakEvenCents = breakEven ? RoundToCents(*breakEven) : std::nullopt;
    // The two handles are kept because whether these fields appear in the text is decided only
    // after the sign of the result is known.
    auto breakEvenField = report.Add("break_even_jackpot", MoneyFigure(breakEvenCents, ""));
    auto breakEvenExact =
        report.Add("break_even_jackpot_exact", breakEven ? FractionFigure(*breakEven) : Absent());

    report.Rows("tiers");
    const auto match = report.AddColumn("match");
    const auto kind = report.AddColumn("kind");
    const auto chance = report.AddColumn("chance");
    const auto chanceValue = report.AddColumn("chance_value").NotInText();
    const auto odds = report.AddColumn("odds");
    const auto value = report.AddColumn("value");
    const auto valueExact = report.AddColumn("value_exact").NotInText();
    const auto contribution = report.AddColumn("contribution");
    const auto contributionExact = report.AddColumn("contribution_exact");
    // Tiers are indexed by the count of matches, so the index runs from 5 down to 0 and the
    // jackpot tier becomes the first row.
    for (int k = kNumbersPerDraw; k >= 0; --k) {
        const TierExpectation& tier = ev.tiers[static_cast<std::size_t>(k)];
        report.AddRow()
            .Set(match, k)
            .Set(kind, tier.kind ? Figure(TierKindName(*tier.kind)) : Absent("none"))
            .Set(chance, FractionFigure(tier.chance))
            .Set(chanceValue, Real(ToDouble(tier.chance)))
            .Set(odds, OddsText(tier.chance))
            .Set(value, DecimalFigure(tier.value, 2))
            .Set(valueExact, FractionFigure(tier.value))
            .Set(contribution, DecimalFigure(tier.contribution, 6))
            .Set(contributionExact, FractionFigure(tier.contribution));
    }

    report.Say(
        "{game} (the table of {valid_from}), a ticket at {ticket_price}: expected value "
        "{expected_value} (exactly {expected_value_exact})");
    report.Say(
        "return per unit spent: {per_unit_spent} (exactly {per_unit_spent_exact}), the "
        "expected value divided by the ticket's price");
    if (!breakEven) {
        breakEvenField.NotInText();
        breakEvenExact.NotInText();
        report.Note("no break-even jackpot: match 5 pays a free ticket");
    } else if (breakEven->numerator() <= 0) {
        // Zero or below means no jackpot is needed. With no free ticket, a price of 2.00 and other
        // tiers worth 2.10, match 5 would have to add -0.10, a jackpot of -0.10 x 324,632 =
        // -32,463.20.
        report.Say(
            "break-even jackpot {break_even_jackpot}: the other tiers alone return the "
            "price");
        breakEvenExact.NotInText();
    } else {
        report.Say(
            "break-even jackpot: {break_even_jackpot} (exactly {break_even_jackpot_exact}), "
            "the match-5 prize at which the expected value is the price");
    }
    if (options.jackpot) {
        report.Note("match 5 counts at the jackpot " + MoneyText(*options.jackpot) +
                    " (as a pari-mutuel estimate) in place of the table's tier");
    }
    if (ev.freeTicket == FreeTicketValue::Face) {
        report.Note("a free ticket counts at face, the ticket price");
    } else {
        // Solved for EV, the equation gives S / (1 - P(free)): with S = 0.90 and P(free) = 0.1, a
        // ticket is worth 1.00.
        report.Note("a free ticket counts at its own expected value, " +
                    DecimalText(ev.freeTicketWorth, 4) + " (the fixed point EV = S + P(free) EV)");
    }
    if (ev.estimates) report.Note("pari-mutuel tiers count at their estimate");
    if (ev.sharedCapLeftOut) {
        report.Note(
            "a shared cap is left out: the figures hold where no more tickets win it than "
            "the cap allows, and are at most that otherwise");
    }
    if (options.sold >= 0) {
        // The jackpot is read without a test because --sold needs --jackpot. Zero tickets sold is
        // a real answer, which is why "not given" is -1.
        const double jackpot = static_cast<double>(options.jackpot->cents) / 100.0;
        // With 324,632 others sold and p = 1/324,632, Np is 1 and the share is 0.632 of the
        // jackpot: 1580301.40 of 2500000.
        const double share = ExpectedJackpotShare(jackpot, options.sold);
        report.Add("floating.others_sold", options.sold);
        // Said in the sentences below, with the words that they are floating point.
        report.Add("floating.expected_share", Real(share)).NotInText();
        const std::optional<double> shared = BreakEvenSharedJackpot(given, options.sold);
        auto sharedField =
            report.Add("floating.break_even_shared_jackpot", shared ? Real(*shared) : Absent());
        report.Note(report.Fill("with {floating_others_sold} other tickets sold, a ticket that "
                                "wins the jackpot expects a share of ") +
                    Printed("%.2f", share) +
                    " (floating point: J(1 - e^(-Np))/(Np), the other winners Poisson)");
        if (shared) {
            report.Note("the jackpot at which that share breaks even: " + Printed("%.2f", *shared) +
                        " (floating point)");
        }
        sharedField.NotInText();
    }
    report.Write(context);
    return kExitDone;
}

}  // namespace

// The options are shared with the callback because parsing fills them after this function has
// returned. The context is held by reference and must outlive the registry's callbacks.
void AddEvCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    auto options = std::make_shared<EvOptions>();
    CLI::App* command = app.add_subcommand(
        "ev",
        "the expected value of one ticket, tier by tier as exact fractions: P(match k) = "
        "C(5,k) C(30,5-k) / C(35,5), the odds, the return per unit spent and the break-even "
        "jackpot");
    AddPathOption(command, "--prizes", options->prizes,
                  "a prize table's JSON file (default: the newest table the history keeps)");
    CLI::Option* date =
        AddDayOption(command, "--date", options->date, "take the stored table valid on this day");
    CLI::Option* jackpot =
        AddMoneyOption(command, "--jackpot", options->jackpot,
                       "a rolling jackpot for match 5, such as 2500000, in place of the table's "
                       "match-5 tier");
    AddIntegerOption(command, "--sold", options->sold, 0, std::numeric_limits<int>::max(),
                     "how many other tickets are sold for the draw: gives the expected share of "
                     "the jackpot split between its winners (floating point)")
        ->needs(jackpot);
    // ChosenTable returns a file's table without looking at the date, so the pair is refused
    // instead of the date being dropped silently. The lookup by name needs --prizes to be added
    // already.
    date->excludes(command->get_option("--prizes"));
    registry.Add(command, [&context, options] { return Ev(context, *options); });
}

}  // namespace kelvara::cli
