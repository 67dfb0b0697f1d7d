/*
 * Builds the whole command tree, parses the arguments once and runs the action registered for the
 * deepest command chosen. Options write into the context or into locals, and the actions read the
 * context only after parsing, when the format has been set. Without a command, control goes to the
 * window starter or, if there is none, to the help text. Parse errors and exceptions end as one
 * line on err and an exit code, while normal output passes through Finished, which can still turn
 * success into failure.
 */
#include "cli/command_line.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "cli/cli_context.h"
#include "cli/commands.h"
#include "cli/fd_output.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "history/decimal_text.h"

namespace kelvara::cli {
namespace {

// Called without arguments, get_subcommands gives the subcommands that were parsed, so "report
// frequency" leads from the app through report to frequency. With no command the result is the app
// itself, which the caller tests for.
const CLI::App* DeepestChosen(const CLI::App& app) {
    const CLI::App* current = &app;
    for (;;) {
        auto chosen = current->get_subcommands();
        if (chosen.empty()) return current;
        current = chosen.front();
    }
}

// A failure's one line: the names in it (a file's, a history's) may hold a line end or a
// terminal escape, shown as '?'; a file size limit reached is named as that.
std::string ShownMessage(std::string_view what) {
    return WithFileSizeLimitNamed(PrintableName(what, std::string_view::npos));
}

// What was written must have reached standard output: a full disk or a closed pipe is a
// failure, as it is for cat and git.
int Finished(std::ostream& out, std::ostream& err, int code) {
    // Cleared first so that an old error is not reported as the reason when the flush fails
    // without setting errno.
    errno = 0;
    out.flush();
    if (out) return code;
    int error = errno;
    // An FdOutputBuffer keeps its own error, which is preferred because the write may have failed
    // earlier, before errno was cleared here.
    if (const auto* buffer = dynamic_cast<const FdOutputBuffer*>(out.rdbuf()); buffer != nullptr) {
        error = buffer->Error();
    }
    err << "kelvara: cannot write to standard output"
        << (error != 0 ? ": " + SystemReason(error) : std::string()) << '\n';
    // Only success is replaced; a command that already failed keeps its more specific code.
    return code == kExitDone ? kExitFailed : code;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                   const WindowStarter& startWindow) {
    // Commands hold references to the context, so it has to live until the chosen action has
    // returned.
    CliContext context{out, err, OutputFormat::Text, {}};
    CommandRegistry registry;

    CLI::App app{
        "Kelvara Lottery Analyzer: five numbers from 1 to 35, every draw since "
        "Friday November 18, 1994.\nWithout a command it starts the window.",
        "kelvara"};
    app.set_version_flag("--version", std::string("kelvara ") + KELVARA_VERSION);
    // Lets global options stand after a command, as in "report frequency --format json".
    // Subcommands inherit this setting when they are created, so it must come before the first
    // add_subcommand.
    app.fallthrough();
    AddPathOption(&app, "--history", context.historyFile,
                  "the stored history, a file name (default: $KELVARA_HISTORY, else "
                  "$XDG_DATA_HOME/kelvara/history.sqlite3)");
    std::string format = "text";
    AddChoiceOption(&app, "--format", format, {"text", "json", "csv"}, "text, json or csv")
        ->default_str(format);

    CLI::App* report = app.add_subcommand("report", "print an analysis of the history");
    // A bare "report" is thereby a usage error and never reaches the lookup of an action.
    report->require_subcommand(1);
    for (const auto add : {AddReportDraws, AddReportCalendar, AddReportFrequency,
                           AddReportRegression, AddReportConjunction, AddReportOverdue,
                           AddReportSkips, AddReportTrend, AddReportChart, AddReportFairness}) {
        add(*report, context, registry);
    }
    // In the order --help lists them.
    for (const auto add :
         {AddImportCommand, AddExportCommand, AddAddCommand, AddHistoryCommands, AddSetCommand,
          AddCheckCommand, AddRenderCommand, AddBacktestCommand, AddBookCommand, AddPrizesCommands,
          AddTicketCommands, AddLedgerCommand, AddEvCommand}) {
        add(app, context, registry);
    }

    // Checked ahead of the parse, so it ends the run even when --help is also given.
    if (const std::string empty = EmptyAssignedValue(argc, argv); !empty.empty()) {
        err << "kelvara: " << empty << '\n';
        return kExitUsage;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return Finished(out, err, app.exit(e, out, err));
    } catch (const CLI::CallForAllHelp& e) {
        return Finished(out, err, app.exit(e, out, err));
    } catch (const CLI::CallForVersion& e) {
        return Finished(out, err, app.exit(e, out, err));
    } catch (const CLI::ParseError& e) {
        err << "kelvara: " << UsageLine(app, e) << '\n';
        return kExitUsage;
    }
    context.format = format == "json"  ? OutputFormat::Json
                     : format == "csv" ? OutputFormat::Csv
                                       : OutputFormat::Text;

    const CLI::App* chosen = DeepestChosen(app);
    // "kelvara -- add 1 2 3 4 5": words after "--" are no command (CLI11 reads them and
    // forgets them), and the window is not what was asked for.
    if (chosen == &app) {
        // Starts past the program name and needs a word after the "--": in "kelvara -- add 1" it
        // stops at i = 1 and names "add". A closing "--" with nothing behind it is let through.
        for (int i = 1; i + 1 < argc; ++i) {
            if (std::string_view(argv[i]) == "--") {
                err << "kelvara: " << PrintableExcerpt(argv[i + 1])
                    << " is not taken after \"--\"; a command comes first, see kelvara --help\n";
                return kExitUsage;
            }
        }
    }
    if (chosen == &app && startWindow) return startWindow(context.historyFile);
    const CommandRegistry::Action* action = registry.Find(chosen);
    // Reached without a command when no window starter was given, since the app itself has no
    // action; printing the help then counts as done.
    if (action == nullptr) {
        out << app.help();
        return Finished(out, err, kExitDone);
    }
    try {
        return Finished(out, err, (*action)());
    } catch (const UsageError& e) {
        err << "kelvara: " << ShownMessage(e.what()) << '\n';
        return kExitUsage;
    } catch (const CommandFailure& e) {
        err << "kelvara: " << ShownMessage(e.what()) << '\n';
        return kExitFailed;
    } catch (const std::exception& e) {
        err << "kelvara: " << ShownMessage(e.what()) << '\n';
        return kExitFailed;
    }
}

}  // namespace kelvara::cli
