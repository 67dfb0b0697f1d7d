/*
 * Turns a refused command line into one message that names the command or option at fault and says
 * what is accepted. UsageLine finds the deepest command that was chosen, tries the types of
 * CLI11's parse error in turn, and falls back to CLI11's own text. The value helpers word the
 * refusals that RefuseValue throws, and UsageLine passes those on unchanged. EmptyAssignedValue
 * works apart from this, on the raw arguments.
 */
#include "cli/usage_errors.h"

#include <cctype>

namespace kelvara::cli {
namespace {

const CLI::App* Deepest(const CLI::App& app) {
    const CLI::App* current = &app;
    for (;;) {
        // Without a filter CLI11 returns the subcommands the user actually gave; the always-true
        // filter in Commands and HasCommands returns those that are defined.
        const auto chosen = current->get_subcommands();
        if (chosen.empty()) return current;
        current = chosen.front();
    }
}

std::string CommandPath(const CLI::App* command) {
    std::string path;
    // The walk stops before the root, which has no parent, so the program itself gives an empty
    // path; callers use that to leave out the prefix.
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

const CLI::Option* FindOption(const CLI::App* where, const std::string& name) {
    // Starts at the command and climbs to the root, so a command's own option wins over a global
    // one of the same name.
    for (const CLI::App* c = where; c != nullptr; c = c->get_parent()) {
        for (const CLI::Option* option : c->get_options()) {
            if (option->check_name(name) || option->get_name() == name) return option;
        }
    }
    return nullptr;
}

}  // namespace

std::string RefusalName(const std::string& declaredName) {
    // Options keep their dashes and positionals go to upper case: --date-order stays, index
    // becomes INDEX.
    if (!declaredName.empty() && declaredName.front() == '-') return declaredName;
    std::string upper = declaredName;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

std::string ShownName(const CLI::Option& option) {
    return RefusalName(option.get_name());
}

std::string ShownValue(std::string_view text) {
    return text.empty() ? std::string("an empty value") : PrintableExcerpt(text);
}

void RefuseValue(const std::string& shown, const std::string& what) {
    throw CLI::ValidationError(shown, what);
}

// For text the caller has already refused; the range is not tested here. Digits that obey sign are
// therefore reported as out of range: 40 for 1 to 35. Where signs are not allowed, -5 fails that
// test, passes the next and is told about its sign; 3x passes neither.
std::string NotAWholeNumber(std::string_view text, int lowest, int highest,
                            const std::string& accepts, Sign sign) {
    if (text.empty()) return "an empty value; it takes " + accepts;
    if (IsDecimalDigits(text, sign)) {
        return PrintableExcerpt(text) + " is outside " + std::to_string(lowest) + " to " +
               std::to_string(highest) + "; it takes " + accepts;
    }
    if (IsDecimalDigits(text, Sign::Allowed)) {
        return PrintableExcerpt(text) + " has a sign, which this value does not take; it takes " +
               accepts;
    }
    return PrintableExcerpt(text) + " is not a whole number in decimal digits; it takes " + accepts;
}

std::string NotExpected(const CLI::App* where, const std::string& extra) {
    const std::string path = CommandPath(where);
    const std::string prefix = path.empty() ? "" : path + ": ";
    const std::string help = "see kelvara " + (path.empty() ? "" : path + " ") + "--help";
    if (!extra.empty() && extra.front() == '-') {
        return prefix + extra + " is not an option of " + (path.empty() ? "kelvara" : path) + "; " +
               help;
    }
    if (HasCommands(where)) {
        return prefix + PrintableExcerpt(extra) + " is not " +
               (path.empty() ? "a command; the commands are "
                             : "one of the commands of " + path + "; they are ") +
               Commands(where);
    }
    return prefix + PrintableExcerpt(extra) + " is more than " + (path.empty() ? "kelvara" : path) +
           " takes; " + help;
}

std::string EmptyAssignedValue(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") break;
        // More than three characters means at least one between the dashes and the equals sign:
        // --a= counts, --= does not. Only the first such argument is reported.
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
    // CLI11 raises this for a missing command as well as a missing option. The command is checked
    // first, and a leftover word is named as unknown, so a mistyped command is not reported as
    // missing.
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
        // The option is known only by the name before the first colon in CLI11's text. If no
        // option matches, control falls through to the returns at the end.
        const std::string what = error.what();
        const CLI::Option* option = FindOption(where, what.substr(0, what.find(':')));
        if (option != nullptr) {
            const std::string shown = ShownName(*option);
            const std::size_t count = option->count();
            // Two values for a single-value option read "given twice", three read "given 3 times".
            // Three values for an option that takes five reach the last return of this block as "3
            // given".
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
