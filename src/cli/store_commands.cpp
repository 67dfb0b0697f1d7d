// The commands that change or move the stored history: import, export, add, set, check.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/chance_figures.h"
#include "analysis/ticket_check.h"
#include "cli/chance_output.h"
#include "cli/cli_context.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "cli/report_output.h"
#include "history/csv_history.h"
#include "history/draw_calendar.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kShownProblems = 20;
// A change that meets another program's change is tried again on the history as it now is.
constexpr int kStoreAttempts = 100;

// Five distinct numbers 1..35 (CLI11 has checked the range), ascending as the entry view
// keeps them.
DrawRecord EntryRecord(const std::vector<int>& numbers) {
    // The loop reads kNumbersPerDraw elements without looking at the vector's size, so a caller
    // must pass at least that many, each small enough for an eight-bit slot.
    DrawRecord record;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        record.numbers[i] = static_cast<std::uint8_t>(numbers[i]);
    }
    // Sorting comes first because the check below compares neighbours only: 7 3 7 1 9 becomes 1 3
    // 7 7 9, where the two sevens meet and 7 is reported.
    std::sort(record.numbers.begin(), record.numbers.end());
    for (int i = 1; i < kNumbersPerDraw; ++i) {
        if (record.numbers[i] == record.numbers[i - 1]) {
            throw UsageError("NUMBERS: " + std::to_string(record.numbers[i]) +
                             " is given twice; a draw has five distinct numbers");
        }
    }
    return record;
}

void AddNumbersOption(CLI::App* command, std::vector<int>& numbers) {
    AddNumbersArgument(command, numbers);
}

// Reads the CSV piece by piece, so that a file of any size costs one line of memory; stops
// where the reader has seen enough.
CsvReadResult ReadCsvFile(const fs::path& file, const CsvReadOptions& options) {
    // O_CLOEXEC keeps the descriptor out of any program started meanwhile, and O_NOCTTY keeps a
    // terminal named as the file from becoming the controlling one.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw CommandFailure(file.string() + ": cannot be read: " + std::strerror(errno));
    struct stat status {};
    // open() accepts a folder for reading, so it is refused here by its type rather than by a
    // later read error. If fstat itself fails, the read loop goes on and reports whatever error it
    // meets.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw CommandFailure(file.string() + ": is a folder, not a CSV file; nothing was changed");
    }
    HistoryCsvReader reader(options);
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close(), which may overwrite errno and so change the reason shown.
            const int error = errno;
            ::close(fd);
            throw CommandFailure(file.string() + ": cannot be read: " + std::strerror(error) +
                                 "; nothing was changed");
        }
        // Zero bytes mean the end of the file. Pieces are cut at the buffer size, not at line
        // ends, so joining a split line is left to the reader. Feed returning false ends the
        // reading early; Finish gives the result in both cases.
        if (n == 0 || !reader.Feed({buffer.data(), static_cast<std::size_t>(n)})) break;
    }
    ::close(fd);
    return reader.Finish();
}

Report DrawReport(DrawIndex index, const DrawRecord& record, const DrawDate& date) {
    Report report;
    report.json["index"] = index;
    report.json["date"] = DrawIsoDate(date);
    report.json["date_text"] = DrawDateText(date);
    report.json["numbers"] = NumbersOf(record);
    report.table.header = {"index", "date", "date_text", "numbers"};
    report.table.rows.push_back({std::to_string(index), DrawIsoDate(date), DrawDateText(date),
                                 JoinNumbers(NumbersOf(record))});
    return report;
}

// Loads, chooses the draw, stores it; another program's change in between starts again.
template <typename ChooseIndex>
int StoreCommandDraw(CliContext& context, const DrawRecord& record, ChooseIndex chooseIndex) {
    SqliteDrawStore store(CommandHistoryFile(context));
    for (int attempt = 0;; ++attempt) {
        // Each attempt loads afresh, so the index is chosen from the history as it now stands and
        // the commit is not repeated on a stale copy. The history reference points into load and
        // ends with this pass.
        HistoryLoad load = store.Load();
        if (!load.Ok()) throw CommandFailure(load.error + "; nothing was stored");
        DrawHistory& history = *load.history;
        const DrawIndex index = chooseIndex(history);
        const StoreOutcome outcome = CommitDraw(store, history, index, record);
        if (outcome.Ok()) {
            WriteReport(context, DrawReport(index, history.Draw(index), history.DateOf(index)));
            return kExitDone;
        }
        // Only Changed is tried again; any other failure ends at once with the store's reason.
        // attempt counts from 0, so with a limit of 100 the last try is attempt 99, and a Changed
        // there is reported as a failure.
        if (outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(outcome.reason);
        }
    }
}

// Indexes count from 0, so the draw count is the index just past the newest draw: with 1000 draws
// stored the new one gets 1000. If a retry finds that another program added one meanwhile, the
// lambda gives 1001.
int Add(CliContext& context, const std::vector<int>& numbers) {
    const DrawRecord record = EntryRecord(numbers);
    return StoreCommandDraw(context, record,
                            [](const DrawHistory& history) { return history.DrawCount(); });
}

// The window of changeable draws is tested inside the lambda, on the history just loaded, because
// the newest draw can change between attempts. A refusal there comes before the commit, so nothing
// is stored.
int Set(CliContext& context, int index, const std::vector<int>& numbers) {
    const DrawRecord record = EntryRecord(numbers);
    return StoreCommandDraw(context, record, [index](const DrawHistory& history) {
        // An empty history gives -1, so every index is refused below, as the option's range starts
        // at 0.
        const int newest = history.DrawCount() - 1;
        if (index > newest) {
            throw UsageError("INDEX: " + std::to_string(index) + " is after the newest draw " +
                             std::to_string(newest) + "; add stores the next draw");
        }
        // With 1000 draws and 200 slots, oldest is 800 and newest 999, and both are still
        // accepted. With 150 draws oldest is -50, so the test below refuses nothing and every
        // stored draw can be changed.
        const int oldest = history.DrawCount() - DrawHistory::kRingSlots;
        if (index < oldest) {
            throw UsageError("INDEX: " + std::to_string(index) +
                             " is older than the last 200 draws (" + std::to_string(oldest) +
                             " to " + std::to_string(newest) + "), which alone can be changed");
        }
        return index;
    });
}

int Check(CliContext& context, const std::vector<int>& numbers) {
    const DrawRecord ticket = EntryRecord(numbers);
    const DrawHistory history = LoadCommandHistory(context);
    const TicketCheck check = CheckTicket(history.DrawArchive(), ticket);

    Report report;
    report.json["numbers"] = NumbersOf(ticket);
    Json matches = Json::object();
    // drawsMatching is indexed by the number of matches. The loop runs downward and ordered_json
    // keeps insertion order, so the keys come out as 5, 4, 3, 2; draws with fewer matches are not
    // counted in the report.
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        matches[std::to_string(count)] = check.drawsMatching[count];
    }
    report.json["matches"] = std::move(matches);
    Json draws = Json::array();
    report.table.header = {"index", "date_text", "numbers", "matched"};
    for (const TicketMatch& match : check.draws) {
        const std::string dateText = DrawDateText(history.DateOf(match.index));
        const DrawRecord& record = history.Draw(match.index);
        draws.push_back({{"index", match.index},
                         {"date_text", dateText},
                         {"numbers", NumbersOf(record)},
                         {"matched", match.matched}});
        report.table.rows.push_back({std::to_string(match.index), dateText,
                                     JoinNumbers(NumbersOf(record)), JoinNumbers(match.matched)});
    }
    report.json["draws"] = std::move(draws);
    std::string summary = "ticket " + JoinNumbers(NumbersOf(ticket)) + " over " +
                          std::to_string(history.DrawCount()) + " draws:";
    // Gives for example "5 matched 0, 4 matched 2, 3 matched 40, 2 matched 500"; the comma is
    // dropped after the last count.
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        summary += " " + std::to_string(count) + " matched " +
                   std::to_string(check.drawsMatching[count]) + (count > 2 ? "," : "");
    }
    report.table.notes.push_back(summary);
    // One count for each table row, in row order, since both loops walk check.draws; a filter or
    // sort added to one loop must be added to the other.
    std::vector<int> rowMatchCounts;
    for (const TicketMatch& match : check.draws) {
        rowMatchCounts.push_back(static_cast<int>(match.matched.size()));
    }
    AddCheckChance(report, chance::JudgeCheck(check, history.DrawCount()), rowMatchCounts);
    WriteReport(context, report);
    return kExitDone;
}

// DryRun reads and checks the file as Store does and then reports. StoreImportedHistory is not
// called, so its refusal of draws off the schedule does not occur and they are listed instead.
enum class ImportMode { Store, DryRun };

// Puts an imported history in place of the stored one. The stored history keeps the
// schedule's dates only, so a history off the schedule is refused rather than stored on days
// it was not drawn on.
StoreOutcome StoreImportedHistory(SqliteDrawStore& store, const ImportedHistory& imported,
                                  BackupKind* backup) {
    // Tested before the store is asked to replace anything, so the old history stays and *backup
    // keeps the value the caller gave it.
    if (!imported.history.FollowsSchedule()) {
        return {StoreStatus::Refused,
                imported.summary.fileName + ": " +
                    std::to_string(imported.summary.offScheduleCount) +
                    " draws off the schedule, and the stored history keeps the schedule's "
                    "dates only (--dry-run shows them)"};
    }
    return store.ReplaceHistory(imported.history.DrawArchive(), backup);
}

// The summary's facts beyond the draw count, as JSON and as sentences.
void DescribeImport(Report& report, const fs::path& file, const CsvReadResult& read,
                    const ImportedHistory& imported) {
    report.json["lines"] = imported.summary.lineCount;
    report.json["newest_first"] = read.newestFirst;
    report.json["ignored_columns"] = read.ignoredColumns;
    Json offSchedule = Json::array();
    for (const OffScheduleDraw& off : imported.offSchedule) {
        Json entry = {{"kind", std::string(OffScheduleKindName(off.kind))},
                      {"index", off.index},
                      {"date", DrawIsoDate(off.date)}};
        // Only a moved draw has a scheduled date to show; the other kinds get null, so the key is
        // present in each entry. line is likewise null unless it is above 0.
        entry["scheduled"] =
            off.kind == OffScheduleKind::Moved ? Json(DrawIsoDate(off.scheduled)) : Json(nullptr);
        entry["line"] = off.line > 0 ? Json(off.line) : Json(nullptr);
        offSchedule.push_back(std::move(entry));
    }
    report.json["off_schedule"] = std::move(offSchedule);
    if (read.newestFirst) {
        report.table.notes.push_back(file.string() +
                                     ": the draws run newest first; read in reverse");
    }
    if (!read.ignoredColumns.empty()) {
        std::string names;
        for (const std::string& name : read.ignoredColumns) {
            names += (names.empty() ? "" : ", ") + name;
        }
        report.table.notes.push_back(file.string() + ": columns ignored: " + names);
    }
    for (const OffScheduleDraw& off : imported.offSchedule) {
        report.table.notes.push_back(file.string() + ": " + OffScheduleText(off));
    }
    if (!imported.offSchedule.empty()) {
        report.table.notes.push_back(file.string() + ": " +
                                     std::to_string(imported.summary.offScheduleCount) +
                                     " off the schedule, dates as given");
    }
}

int Import(CliContext& context, const fs::path& file, ImportMode mode,
           const CsvReadOptions& options) {
    // The file is read and judged before the store is opened, so a bad line anywhere leaves the
    // stored history untouched.
    const CsvReadResult read = ReadCsvFile(file, options);
    if (!read.Ok()) {
        // With 25 problems, 20 are printed and the closing line says 5 more. A problem whose line
        // is 0 is printed with the file name alone.
        for (std::size_t i = 0; i < read.problems.size() && i < kShownProblems; ++i) {
            const CsvProblem& problem = read.problems[i];
            context.err << file.string();
            if (problem.line > 0) context.err << ':' << problem.line;
            context.err << ": " << problem.what << '\n';
        }
        if (read.problems.size() > kShownProblems) {
            context.err << file.string() << ": " << read.problems.size() - kShownProblems
                        << " more problems\n";
        }
        context.err << "kelvara: " << file.string() << ": not imported; nothing was changed\n";
        return kExitFailed;
    }

    const ImportedHistory imported = MakeImportedHistory(file.filename().string(), read);
    const int count = imported.summary.drawCount;
    SqliteDrawStore store(CommandHistoryFile(context));
    Report report;
    report.json["file"] = file.string();
    report.json["draw_count"] = count;
    report.json["history"] = store.File().string();
    if (mode == ImportMode::DryRun) {
        report.json["stored"] = false;
        report.json["backup"] = nullptr;
        report.table.notes.push_back(file.string() + ": " + std::to_string(count) +
                                     " draws, every line good; nothing was written (--dry-run)");
    } else {
        // Starts as None and is passed down for ReplaceHistory to set. Only Copied makes the
        // report name the backup file; any other value gives null.
        BackupKind backup = BackupKind::None;
        const StoreOutcome outcome = StoreImportedHistory(store, imported, &backup);
        if (!outcome.Ok()) throw CommandFailure(outcome.reason + "; nothing was imported");
        report.json["stored"] = true;
        std::string note = file.string() + ": " + std::to_string(count) + " draws imported into " +
                           store.File().string();
        if (backup == BackupKind::Copied) {
            report.json["backup"] = store.BackupFile().string();
            note += "; the previous history is in " + store.BackupFile().string();
        } else {
            report.json["backup"] = nullptr;
        }
        report.table.notes.push_back(note);
    }
    DescribeImport(report, file, read, imported);
    // For text the header stays empty, and WriteText then prints the notes alone.
    if (context.format == OutputFormat::Csv) {
        // The text format says it in a sentence; CSV gives the same as a row.
        report.table.header = {"file", "draw_count", "history", "stored", "backup"};
        // stored and backup are read back from the JSON, so both branches above must have set them
        // before this row is built.
        report.table.rows.push_back(
            {file.string(), std::to_string(count), store.File().string(),
             report.json["stored"].get<bool>() ? "yes" : "no",
             report.json["backup"].is_null() ? "" : report.json["backup"].get<std::string>()});
    }
    WriteReport(context, report);
    return kExitDone;
}

// The CSV is built whole in memory before anything is written, so a history that cannot be loaded
// leaves an existing output file alone. context.format plays no part here.
int Export(CliContext& context, const std::string& file) {
    const DrawHistory history = LoadCommandHistory(context);
    const std::string text = WriteHistoryCsv(history.DrawArchive(), history.DrawDates());
    // A FILE that was left out arrives as an empty string, because the argument is not marked
    // required and its variable starts empty.
    if (file.empty() || file == "-") {
        context.out << text;
        return kExitDone;
    }
    WriteOutputFile(file, text);
    context.err << "kelvara: " << history.DrawCount() << " draws exported to " << file << '\n';
    return kExitDone;
}

}  // namespace

// Each command follows one pattern: a shared_ptr holds the option values, CLI11 keeps references
// into it and fills them while parsing, and the registered action reads them afterwards. The
// action's copy of the pointer keeps the values alive after this function returns; plain locals
// would leave dangling references. context is captured by reference and must outlive the
// registered actions.
void AddStoreCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct ImportOptions {
        std::string file;
        bool dryRun = false;
        bool datesAsGiven = false;
        std::string dateOrder;
    };
    auto importOptions = std::make_shared<ImportOptions>();
    CLI::App* import = app.add_subcommand(
        "import", "replace the stored history by a CSV file, after copying it to .bak");
    AddPathOption(import, "file", importOptions->file, "the CSV file to import")->required();
    import->add_flag("--dry-run", importOptions->dryRun, "check and report, write nothing");
    import->add_flag("--dates-as-given", importOptions->datesAsGiven,
                     "take the file's dates, and list every draw off the schedule");
    AddChoiceOption(import, "--date-order", importOptions->dateOrder, {"dmy", "mdy"},
                    "dmy (18/11/1994) or mdy (11/18/1994), for dates the file leaves open");
    registry.Add(import, [&context, importOptions] {
        CsvReadOptions options;
        options.schedule = importOptions->datesAsGiven ? ScheduleCheck::DatesAsGiven
                                                       : ScheduleCheck::Required;
        // Without --date-order the string is empty, neither line applies, and CsvReadOptions keeps
        // its own default.
        if (importOptions->dateOrder == "dmy") options.dateOrder = DateOrder::DayFirst;
        if (importOptions->dateOrder == "mdy") options.dateOrder = DateOrder::MonthFirst;
        return Import(context, importOptions->file,
                      importOptions->dryRun ? ImportMode::DryRun : ImportMode::Store, options);
    });

    auto exportFile = std::make_shared<std::string>();
    CLI::App* exportCommand =
        app.add_subcommand("export", "write the history as CSV (standard output without FILE)");
    AddPathOption(exportCommand, "file", *exportFile,
                  "the CSV file to write (- or none: standard output)");
    registry.Add(exportCommand, [&context, exportFile] { return Export(context, *exportFile); });

    auto addNumbers = std::make_shared<std::vector<int>>();
    CLI::App* add = app.add_subcommand("add", "store the next draw");
    AddNumbersOption(add, *addNumbers);
    registry.Add(add, [&context, addNumbers] { return Add(context, *addNumbers); });

    struct SetOptions {
        int index = 0;
        std::vector<int> numbers;
    };
    auto setOptions = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand("set", "change the numbers of one of the last 200 draws");
    // This range only bounds the index by what a history can ever hold. Whether the draw can still
    // be changed depends on the stored count, which Set checks after loading.
    AddIntegerOption(set, "index", setOptions->index, 0, DrawHistory::kMaxDraws - 1,
                     "the index of one of the last 200 draws")
        ->required();
    AddNumbersOption(set, setOptions->numbers);
    registry.Add(set, [&context, setOptions] {
        return Set(context, setOptions->index, setOptions->numbers);
    });

    auto checkNumbers = std::make_shared<std::vector<int>>();
    CLI::App* check =
        app.add_subcommand("check", "how many draws match 5, 4, 3 and 2 numbers of a ticket");
    AddNumbersOption(check, *checkNumbers);
    registry.Add(check, [&context, checkNumbers] { return Check(context, *checkNumbers); });
}

}  // namespace kelvara::cli
