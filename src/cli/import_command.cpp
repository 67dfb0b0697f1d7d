// import: replaces the stored history by a CSV file after checking every line, keeping the
// previous one as .bak; --dry-run checks and reports, writes nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_fields.h"
#include "history/csv_history.h"
#include "history/draw_calendar.h"
#include "history/store/csv_file_read.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// The most problems listed one by one; the rest are given as a count, so that a file of the wrong
// kind doesn't flood the terminal.
constexpr std::size_t kShownProblems = 20;

// One reading of the file: its parsed content, with the digest and line count that are recorded
// beside the import.
struct CsvFile {
    CsvReadResult read;
    std::string sha256;  // of every byte read
    int lines = 0;
};

// Reads the CSV piece by piece and refuses a file that changed while it was read.
CsvFile ReadCsvFile(const fs::path& file, const CsvReadOptions& options) {
    CsvFileRead fileRead = ReadHistoryCsvFile(file, options);
    // This covers a file that could not be read as a whole. Bad lines are not a failure here: they
    // stay in the result as problems, which Import lists.
    if (!fileRead.Ok()) throw CommandFailure(fileRead.failure);
    const int lines = fileRead.read.lineCount;
    return {std::move(fileRead.read), std::move(fileRead.sha256), lines};
}

// Both modes read and check the file in the same way; they part just before the store is changed.
enum class ImportMode { Store, DryRun };

// Puts an imported history, with its dates, in place of the stored one, and records the
// import with the file's digest.
StoreOutcome StoreImportedHistory(SqliteDrawStore& store, const ImportedHistory& imported,
                                  const CsvFile& csv, BackupKind* backup) {
    // The history and the record of its import go to the store in one call. The backup argument is
    // filled in by the store and tells the caller whether a copy was made.
    return store.ReplaceHistory(imported.history,
                                ImportFile{imported.summary.fileName, csv.sha256, csv.lines,
                                           imported.summary.offScheduleCount},
                                backup);
}

// What the import did and found: the summary, and a row for each draw off the schedule.
ReportFields ImportReport(const fs::path& file, const CsvReadResult& read,
                          const ImportedHistory& imported, const std::string& history,
                          ImportMode mode, const std::optional<std::string>& backup) {
    // Fields are added by name, and the sentences further down refer to them in braces, as in
    // {draw_count}. Renaming a field therefore means changing those sentences too. Many fields are
    // kept out of the text because a sentence already tells what they hold.
    ReportFields report;
    report.Add("file", FileNameFigure(file.string()));
    report.Add("draw_count", imported.summary.drawCount);
    // This handle and the one for the backup are kept because whether they appear in the text is
    // decided further down, by the mode and by whether a backup exists.
    auto historyField = report.Add("history", FileNameFigure(history));
    report.Add("stored", Flag(mode == ImportMode::Store, mode == ImportMode::Store ? "yes" : "no"))
        .NotInText();
    // Absent both for a dry run and for an import that copied no previous history.
    auto backupField = report.Add("backup", backup ? FileNameFigure(*backup) : Absent());
    report.Add("lines", imported.summary.lineCount).NotInText();
    report.Add("newest_first", Flag(read.newestFirst, read.newestFirst ? "yes" : "no")).NotInText();
    report.Add("ignored_columns", WordList(read.ignoredColumns)).NotInText();
    // The columns taken, as the reader names them; the text says them in one sentence.
    report.Add("columns.date", WordList(read.dateColumns)).NotInText();
    report.Add("columns.numbers", WordList(read.numberColumns)).NotInText();
    report.Add("columns.index", read.indexColumn.empty() ? Absent() : Figure(read.indexColumn))
        .NotInText();
    report.Rows("off_schedule");
    const auto kind = report.AddColumn("kind").NotInText();
    const auto index = report.AddColumn("index").NotInText();
    const auto date = report.AddColumn("date").NotInText();
    const auto scheduled = report.AddColumn("scheduled").NotInText();
    const auto line = report.AddColumn("line").NotInText();
    // A scheduled date is given for a moved draw alone, and a line only where it is above 0;
    // otherwise the cell holds an empty figure.
    for (const OffScheduleDraw& off : imported.offSchedule) {
        report.AddRow()
            .Set(kind, OffScheduleKindName(off.kind))
            .Set(index, off.index)
            .Set(date, DrawIsoDate(off.date))
            .Set(scheduled,
                 off.kind == OffScheduleKind::Moved ? Figure(DrawIsoDate(off.scheduled)) : Figure())
            .Set(line, off.line > 0 ? Figure(off.line) : Figure());
    }

    // One of three sentences is chosen: nothing written, imported with a backup, or imported
    // without one. Fields the chosen sentence has no use for are taken out of the text, so that a
    // dry run doesn't name a history file as if it had been written.
    if (mode == ImportMode::DryRun) {
        historyField.NotInText();
        backupField.NotInText();
        report.Say("{file}: {draw_count} draws, every line good; nothing was written (--dry-run)");
    } else if (backup) {
        report.Say(
            "{file}: {draw_count} draws imported into {history}; the previous history is in "
            "{backup}");
    } else {
        backupField.NotInText();
        report.Say("{file}: {draw_count} draws imported into {history}");
    }
    // Only the prefix goes through Fill; the text about the columns is joined on afterwards, as it
    // is already complete.
    report.Note(report.Fill("{file}: columns taken: ") + TakenColumnsText(read));
    if (read.newestFirst) report.Say("{file}: the draws run newest first; read in reverse");
    if (!read.ignoredColumns.empty()) report.Say("{file}: columns ignored: {ignored_columns}");
    for (const OffScheduleDraw& off : imported.offSchedule) {
        report.Note(report.Fill("{file}: ") + OffScheduleText(off));
    }
    // JSON leaves the count out, since the off_schedule rows there already show it. The text needs
    // it as a field for the sentence below, and drops it when there are no such draws.
    auto offScheduleCount =
        report.Add("off_schedule_count", imported.summary.offScheduleCount).NotInJson();
    if (imported.offSchedule.empty()) {
        offScheduleCount.NotInText();
    } else {
        report.Say("{file}: {off_schedule_count} off the schedule, dates as given");
    }
    return report;
}

// Runs in a fixed order: read the file, stop at any problem, build the history, and only then
// replace the stored one. A file with a single bad line therefore changes nothing.
int Import(CliContext& context, const fs::path& file, ImportMode mode,
           const CsvReadOptions& options) {
    const CsvFile csv = ReadCsvFile(file, options);
    const CsvReadResult& read = csv.read;
    if (!read.Ok()) {
        const std::string shown = ShownFileName(file.string());
        // With 23 problems, 20 are listed and the line after them says that 3 more exist.
        for (std::size_t i = 0; i < read.problems.size() && i < kShownProblems; ++i) {
            const CsvProblem& problem = read.problems[i];
            context.err << shown;
            // A problem without a line number above 0 is shown with the file name alone.
            if (problem.line > 0) context.err << ':' << problem.line;
            context.err << ": " << problem.what << '\n';
        }
        if (read.problems.size() > kShownProblems) {
            context.err << shown << ": " << read.problems.size() - kShownProblems
                        << " more problems\n";
        }
        context.err << "kelvara: " << shown << ": not imported; nothing was changed\n";
        // Returns the exit code rather than throwing, because the problems and the closing message
        // have already been written.
        return kExitFailed;
    }

    // Takes the bare file name, without its directories, while messages and the report use the
    // path as it was given.
    const ImportedHistory imported = MakeImportedHistory(file.filename().string(), read);
    SqliteDrawStore store(CommandHistoryFile(context));
    const std::string history = store.File().string();
    // Leaves before ReplaceHistory is reached, which is what keeps a dry run from importing. The
    // report still needs the store's file name, so the store object is made first.
    if (mode == ImportMode::DryRun) {
        ImportReport(file, read, imported, history, mode, std::nullopt).Write(context);
        return kExitDone;
    }
    BackupKind backupKind = BackupKind::None;
    const StoreOutcome outcome = StoreImportedHistory(store, imported, csv, &backupKind);
    if (!outcome.Ok()) throw CommandFailure(outcome.reason + "; nothing was imported");
    // The backup file is named only when this import made a copy. The store can give its path in
    // any case, so the path alone doesn't prove that a backup was written.
    const std::optional<std::string> backup = backupKind == BackupKind::Copied
                                                  ? std::optional(store.BackupFile().string())
                                                  : std::nullopt;
    // Made ready before the report is written: if the output fails, this sentence opens the error
    // message, so the user learns that the import itself went through.
    const std::string stored = std::to_string(imported.summary.drawCount) +
                               " draws were imported into " + history +
                               (backup ? "; the previous history is in " + *backup : std::string());
    WriteStoredChangeReport(context, ImportReport(file, read, imported, history, mode, backup),
                            stored);
    return kExitDone;
}

}  // namespace

void AddImportCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    // Holds the parsed values between registration and the run. It is shared with the callback,
    // since the options write into it after this function has returned.
    struct ImportOptions {
        std::string file;
        bool dryRun = false;
        bool datesAsGiven = false;
        std::string dateOrder;
        // A pivot of 0 is a valid choice, so "not given" needs a value outside 0 to 99.
        int centuryPivot = -1;  // not given
    };
    auto importOptions = std::make_shared<ImportOptions>();
    CLI::App* import = app.add_subcommand(
        "import", "replace the stored history by a CSV file, after copying it to .bak");
    AddPathOption(import, "file", importOptions->file, "the CSV file to import")->required();
    import->add_flag("--dry-run", importOptions->dryRun, "check and report, write nothing");
    import->add_flag("--dates-as-given", importOptions->datesAsGiven,
                     "take the file's dates, and list every draw off the schedule");
    AddChoiceOption(import, "--date-order", importOptions->dateOrder, {"dmy", "mdy"},
                    "dmy (18/11/1994, 18.11.1994) or mdy (11/18/1994), for dates the file "
                    "leaves open");
    // With a pivot of 50, the year 94 is read as 1994, 50 as 1950 and 07 as 2007.
    AddIntegerOption(import, "--century-pivot", importOptions->centuryPivot, 0, 99,
                     "a year YY from 0 to 99 (two-digit years from YY to 99 are 19YY, those below "
                     "20YY)")
        ->type_name("YY");
    registry.Add(import, [&context, importOptions] {
        CsvReadOptions options;
        options.schedule =
            importOptions->datesAsGiven ? ScheduleCheck::DatesAsGiven : ScheduleCheck::Required;
        // When no order was given the text is empty and neither line applies, so the reader's own
        // default stands. The same holds for the pivot below, where the test must let 0 through.
        if (importOptions->dateOrder == "dmy") options.dateOrder = DateOrder::DayFirst;
        if (importOptions->dateOrder == "mdy") options.dateOrder = DateOrder::MonthFirst;
        if (importOptions->centuryPivot >= 0) options.centuryPivot = importOptions->centuryPivot;
        return Import(context, importOptions->file,
                      importOptions->dryRun ? ImportMode::DryRun : ImportMode::Store, options);
    });
}

}  // namespace kelvara::cli
