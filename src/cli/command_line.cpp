#include "cli/command_line.h"

#include <cstdio>
#include <exception>
#include <iostream>

#include "cli/cli_context.h"

namespace kelvara::cli {
namespace {

const CLI::App* DeepestChosen(const CLI::App& app) {
    const CLI::App* current = &app;
    for (;;) {
        auto chosen = current->get_subcommands();
        if (chosen.empty()) return current;
        current = chosen.front();
    }
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err,
                   const WindowStarter& startWindow) {
    CliContext context{out, err, OutputFormat::Text, {}};
    CommandRegistry registry;

    CLI::App app{"Kelvara Lottery Analyzer: five numbers from 1 to 35, every draw since "
                 "Friday November 18, 1994.\nWithout a command it starts the window.",
                 "kelvara"};
    app.set_version_flag("--version", std::string("kelvara ") + KELVARA_VERSION);
    app.fallthrough();
    app.add_option("--history", context.historyFile,
                   "the stored history (default: $KELVARA_HISTORY, else "
                   "$XDG_DATA_HOME/kelvara/history.sqlite3)");
    std::string format = "text";
    app.add_option("--format", format, "output: text, json or csv")
        ->check(CLI::IsMember({"text", "json", "csv"}))
        ->capture_default_str();

    CLI::App* report = app.add_subcommand("report", "print an analysis of the history");
    report->require_subcommand(1);
    AddHistoryReports(*report, context, registry);
    AddAnalysisReports(*report, context, registry);
    AddStoreCommands(app, context, registry);
    AddWindowCommands(app, context, registry);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e, out, err);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e, out, err);
    } catch (const CLI::ParseError& e) {
        err << "kelvara: " << e.what() << '\n';
        return kExitUsage;
    }
    context.format = format == "json"  ? OutputFormat::Json
                     : format == "csv" ? OutputFormat::Csv
                                       : OutputFormat::Text;

    const CLI::App* chosen = DeepestChosen(app);
    if (chosen == &app && startWindow) return startWindow(context.historyFile);
    const CommandRegistry::Action* action = registry.Find(chosen);
    if (action == nullptr) {
        out << app.help();
        return kExitDone;
    }
    try {
        const int code = (*action)();
        out.flush();
        return code;
    } catch (const UsageError& e) {
        err << "kelvara: " << e.what() << '\n';
        return kExitUsage;
    } catch (const CommandFailure& e) {
        err << "kelvara: " << e.what() << '\n';
        return kExitFailed;
    } catch (const std::exception& e) {
        err << "kelvara: " << e.what() << '\n';
        return kExitFailed;
    }
}

}  // namespace kelvara::cli
