#include "cli/option_values.h"

#include <cctype>
#include <cstring>

namespace kelvara::cli {
namespace {

// A value as a refusal shows it: quoted, so that blanks and an empty text are seen.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    std::string shown = "'";
    for (std::size_t i = 0; i < text.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        shown += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (text.size() > kLongest) shown += "...";
    return shown + "'";
}

std::string DisplayName(const std::string& name) {
    if (!name.empty() && name.front() == '-') return name;
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

[[noreturn]] void Refuse(const std::string& shown, const std::string& what) {
    // CLI11 writes the name before the message: "NAME: what".
    throw CLI::ValidationError(shown, what);
}

std::string NotANumber(std::string_view text, const std::string& accepts) {
    if (text.empty()) return "an empty value; it takes " + accepts;
    if (ParseDecimal(text, Sign::Allowed)) {
        return Quoted(text) + " has a sign, which this value does not take; it takes " + accepts;
    }
    return Quoted(text) + " is not a whole number in decimal digits; it takes " + accepts;
}

const CLI::App* Deepest(const CLI::App& app) {
    const CLI::App* current = &app;
    for (;;) {
        const auto chosen = current->get_subcommands();
        if (chosen.empty()) return current;
        current = chosen.front();
    }
}

std::string CommandPath(const CLI::App* command) {
    std::string path;
    for (const CLI::App* c = command; c != nullptr && c->get_parent() != nullptr;
         c = c->get_parent()) {
        path = path.empty() ? c->get_name() : c->get_name() + " " + path;
    }
    return path;
}

std::string Commands(const CLI::App* command) {
    std::string names;
    for (const CLI::App* sub : command->get_subcommands([](const CLI::App*) { return true; })) {
        if (!names.empty()) names += ", ";
        names += sub->get_name();
    }
    return names;
}

bool HasCommands(const CLI::App* command) {
    return !command->get_subcommands([](const CLI::App*) { return true; }).empty();
}

// What `extra` is, said at the command where it was found.
std::string NotExpected(const CLI::App* where, const std::string& extra) {
    const std::string path = CommandPath(where);
    const std::string prefix = path.empty() ? "" : path + ": ";
    const std::string help = "see kelvara " + (path.empty() ? "" : path + " ") + "--help";
    if (!extra.empty() && extra.front() == '-') {
        return prefix + extra + " is not an option of " + (path.empty() ? "kelvara" : path) + "; " +
               help;
    }
    if (HasCommands(where)) {
        return prefix + Quoted(extra) + " is not " +
               (path.empty() ? "a command; the commands are "
                             : "one of the commands of " + path + "; they are ") +
               Commands(where);
    }
    return prefix + Quoted(extra) + " is more than " + (path.empty() ? "kelvara" : path) +
           " takes; " + help;
}

const CLI::Option* FindOption(const CLI::App* where, const std::string& name) {
    for (const CLI::App* c = where; c != nullptr; c = c->get_parent()) {
        for (const CLI::Option* option : c->get_options()) {
            if (option->check_name(name) || option->get_name() == name) return option;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<int> ParseDecimal(std::string_view text, Sign sign) {
    bool negative = false;
    if (sign == Sign::Allowed && !text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr std::size_t kMostDigits = 9;  // cannot overflow an int
    if (text.empty() || text.size() > kMostDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

CLI::Option* AddIntegerOption(CLI::App* command, const std::string& name, int& value, int lowest,
                              int highest, const std::string& accepts) {
    const std::string shown = DisplayName(name);
    const Sign sign = lowest < 0 ? Sign::Allowed : Sign::Refused;
    return command
        ->add_option_function<std::string>(
            name,
            [&value, lowest, highest, shown, accepts, sign](const std::string& text) {
                const std::optional<int> parsed = ParseDecimal(text, sign);
                if (!parsed) Refuse(shown, NotANumber(text, accepts));
                if (*parsed < lowest || *parsed > highest) {
                    Refuse(shown, std::to_string(*parsed) + " is outside " +
                                      std::to_string(lowest) + " to " + std::to_string(highest) +
                                      "; it takes " + accepts);
                }
                value = *parsed;
            },
            accepts)
        ->type_name("INT");
}

CLI::Option* AddChoiceOption(CLI::App* command, const std::string& name, std::string& value,
                             const std::vector<std::string>& choices, const std::string& accepts) {
    const std::string shown = DisplayName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, choices, shown, accepts](const std::string& text) {
                for (const std::string& choice : choices) {
                    if (text == choice) {
                        value = text;
                        return;
                    }
                }
                Refuse(shown, (text.empty() ? std::string("an empty value") : Quoted(text)) +
                                  " is not accepted; it takes " + accepts);
            },
            accepts)
        ->type_name("WORD");
}

CLI::Option* AddPathOption(CLI::App* command, const std::string& name, std::string& value,
                           const std::string& accepts) {
    const std::string shown = DisplayName(name);
    return command
        ->add_option_function<std::string>(
            name,
            [&value, shown, accepts](const std::string& text) {
                if (text.empty()) Refuse(shown, "an empty file name; it takes " + accepts);
                value = text;
            },
            accepts)
        ->type_name("FILE");
}

CLI::Option* AddNumbersArgument(CLI::App* command, std::vector<int>& numbers) {
    static const std::string kAccepts = "five distinct numbers from 1 to 35";
    return command
        ->add_option_function<std::vector<std::string>>(
            "numbers",
            [&numbers](const std::vector<std::string>& texts) {
                numbers.clear();
                for (const std::string& text : texts) {
                    const std::optional<int> parsed = ParseDecimal(text);
                    if (!parsed) Refuse("NUMBERS", NotANumber(text, kAccepts));
                    if (*parsed < 1 || *parsed > 35) {
                        Refuse("NUMBERS", std::to_string(*parsed) + " is outside 1 to 35; " +
                                              "a draw is " + kAccepts);
                    }
                    numbers.push_back(*parsed);
                }
            },
            kAccepts)
        ->required()
        ->expected(5)
        ->type_name("N");
}

std::string ShownName(const CLI::Option& option) {
    return DisplayName(option.get_name());
}

std::string EmptyAssignedValue(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        if (argument.size() > 3 && argument.substr(0, 2) == "--" && argument.back() == '=') {
            return std::string(argument.substr(0, argument.size() - 1)) +
                   ": an empty value; give the option a value, or leave it out";
        }
    }
    return {};
}

std::string UsageLine(const CLI::App& app, const CLI::ParseError& error) {
    const CLI::App* where = Deepest(app);
    const std::string path = CommandPath(where);
    const std::string prefix = path.empty() ? "" : path + ": ";
    const std::vector<std::string> extras = app.remaining(true);

    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !extras.empty()) {
        return NotExpected(where, extras.front());
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        if (where->get_require_subcommand_min() > 0 && where->get_subcommands().empty()) {
            if (!extras.empty()) return NotExpected(where, extras.front());
            return prefix + "a command is needed after " + path + "; one of " + Commands(where);
        }
        for (const CLI::Option* option : where->get_options()) {
            if (option->get_required() && option->count() == 0) {
                return prefix + ShownName(*option) + " is required; it takes " +
                       option->get_description();
            }
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
        const std::string what = error.what();
        const CLI::Option* option = FindOption(where, what.substr(0, what.find(':')));
        if (option != nullptr) {
            const std::string shown = ShownName(*option);
            const std::size_t count = option->count();
            if (option->get_items_expected_max() == 1 && count > 1) {
                return shown + ": given " +
                       (count == 2 ? std::string("twice") : std::to_string(count) + " times") +
                       "; give it once, with " + option->get_description();
            }
            if (count == 0) return shown + ": needs a value: " + option->get_description();
            return shown + ": " + std::to_string(count) + " given; it takes " +
                   option->get_description();
        }
    }
    // A refused value names its option already.
    if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) return error.what();
    return prefix + error.what();
}

}  // namespace kelvara::cli
