/*
 * Declares options that check their text before the caller's variable is set. Each function
 * registers a callback that runs at parse time, so names, limits and choices are copied into it,
 * while the target is a reference that must still be alive then. A refusal has to leave the
 * callback, since the assignment follows it.
 */
#include "cli/option_values.h"

#include <optional>

namespace kelvara::cli {

CLI::Option* AddIntegerOption(CLI::App* command, const std::string& name, int& value, int lowest,
                              int highest, const std::string& accepts) {
    const std::string shown = RefusalName(name);
    // A minus sign is accepted only where the range reaches below zero.
    const Sign sign = lowest < 0 ? Sign::Allowed : Sign::Refused;
    return command
        ->add_option_function<std::string>(
            name,
            [&value, lowest, highest, shown, accepts, sign](const std::string& text) {
                const std::optional<int> parsed = ParseDecimal(text, sign);
                // Text that is no number is refused here, before `parsed` is dereferenced below.
                if (!parsed)
                    RefuseValue(shown, NotAWholeNumber(text, lowest, highest, accepts, sign));
                // Both limits are allowed values: for 1 to 70, 70 passes and 71 is refused as "71
                // is outside 1 to 70".
                if (*parsed < lowest || *parsed > highest) {
                    RefuseValue(shown, std::to_string(*parsed) + " is outside " +
                                           std::to_string(lowest) + " to " +
                                           std::to_string(highest) + "; it takes " + accepts);
                }
                value = *parsed;
            },
            accepts)
        ->type_name("INT");
}

CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, std::string& value,
                             const std::vector<std::string>& choices, const std::string& accepts) {
    const std::string shown = RefusalName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, choices, shown, accepts](const std::string& text) {
                for (const std::string& choice : choices) {
                    // The match is exact, so "Json" does not pass for "json"; the return keeps a
                    // match from reaching the refusal below.
                    if (text == choice) {
                        value = text;
                        return;
                    }
                }
                RefuseValue(shown, ShownValue(text) + " is not accepted; it takes " + accepts);
            },
            accepts)
        ->type_name("WORD");
}

CLI::Option* AddPathOption(CLI::App* command, const std::string& name, std::string& value,
                           const std::string& accepts) {
    const std::string shown = RefusalName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, shown, accepts](const std::string& text) {
                // Only emptiness is tested; whether the file exists is left to the code that opens
                // it.
                if (text.empty()) RefuseValue(shown, "an empty file name; it takes " + accepts);
                value = text;
            },
            accepts)
        ->type_name("FILE");
}

}  // namespace kelvara::cli
