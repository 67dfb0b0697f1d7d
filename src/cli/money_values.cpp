/*
 * Turns typed amounts and days into values, and values into report figures. Each option stores a
 * callback that parses the text when the command line is read, then fills the caller's variable or
 * refuses with the option's name and what it takes. That variable is held by reference, so it must
 * outlive the parse. The figures go the other way, giving one text for both parts of a figure.
 */
#include "cli/money_values.h"

#include "analysis/prize_table.h"
#include "cli/usage_errors.h"

namespace kelvara::cli {

CLI::Option* AddMoneyOption(CLI::App* command, const std::string& name, std::optional<Money>& value,
                            const std::string& accepts) {
    const std::string shown = RefusalName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, shown, accepts](const std::string& text) {
                const MoneyReading reading = ReadMoney(text);
                if (!reading.amount) {
                    RefuseValue(shown, ShownValue(text) + " is not an amount (" + reading.problem +
                                           "); it takes " + accepts);
                }
                value = reading.amount;
            },
            accepts)
        ->type_name("AMOUNT");
}

CLI::Option* AddDayOption(CLI::App* command, const std::string& name,
                          std::optional<DrawDate>& value, const std::string& accepts) {
    const std::string shown = RefusalName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, shown, accepts](const std::string& text) {
                // Assigned before the test, so a refused text leaves the value empty; the amount
                // option assigns only after its test.
                value = ParseIsoDate(text);
                if (!value) {
                    RefuseValue(shown, ShownValue(text) + " is not a day written YYYY-MM-DD; it " +
                                           "takes " + accepts);
                }
            },
            accepts)
        ->type_name("YYYY-MM-DD");
}

Figure MoneyFigure(Money amount) {
    const std::string text = MoneyText(amount);
    return {text, text};
}

Figure MoneyFigure(const std::optional<Money>& amount, std::string absent) {
    // With an amount present this calls the one-argument overload, so both show it alike; `absent`
    // is used only without one.
    return amount ? MoneyFigure(*amount) : Absent(std::move(absent));
}

Figure FractionFigure(const Fraction& value) {
    const std::string text = FractionText(value);
    return {text, text};
}

Figure DecimalFigure(const Fraction& value, int places) {
    // With 4 places, 2/3 becomes "0.6667".
    const std::string text = DecimalText(value, places);
    return {text, text};
}

}  // namespace kelvara::cli
