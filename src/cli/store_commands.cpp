// The commands that change or move the stored history: import, export, add, set, check, and
// the history's journal and imports record: history log, undo and imports.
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
#include "cli/commands.h"
#include "cli/fd_output.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "cli/report_output.h"
#include "history/csv_history.h"
#include "history/draw_calendar.h"
#include "history/store/file_digest.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

namespace fs = std::filesystem;

// Import prints this many problems of a bad file and then gives the number left over: 23 problems
// make 20 lines and "3 more problems".
constexpr std::size_t kShownProblems = 20;
// A change that meets another program's change is tried again on the history as it now is.
constexpr int kStoreAttempts = 100;

// Five distinct numbers 1..35 (CLI11 has checked the range), ascending as the entry view
// keeps them.
DrawRecord EntryRecord(const std::vector<int>& numbers) {
    // The loop reads kNumbersPerDraw entries without looking at the vector's size, so the caller
    // must pass at least that many. The order they were typed in is lost.
    DrawRecord record;
    for (int i = 0; i < kNumbersPerDraw; ++i) {
        record.numbers[i] = static_cast<std::uint8_t>(numbers[i]);
    }
    // Sorting first puts equal numbers side by side, so comparing neighbours finds any repeat: 7 3
    // 7 12 1 becomes 1 3 7 7 12 and is refused at i = 3.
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

// What one pass over the file yields. The parsed draws, the digest and the line count come from
// the same bytes, so the import record describes exactly what was parsed even if the file changes
// afterwards.
struct CsvFile {
    CsvReadResult read;
    std::string sha256;  // of every byte read
    // Counts newlines, plus one for a last line that lacks its own: "a\nb" and "a\nb\n" both give
    // 2, an empty file 0.
    int lines = 0;
};

// Reads the CSV piece by piece, so that a file of any size costs one line of memory; stops
// where the reader has seen enough.
CsvFile ReadCsvFile(const fs::path& file, const CsvReadOptions& options) {
    // O_NOCTTY keeps a terminal device named as the file from becoming the controlling terminal;
    // O_CLOEXEC keeps the descriptor out of programs started by exec.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw CommandFailure(file.string() + ": cannot be read: " + std::strerror(errno));
    struct stat status {};
    // Opening a folder for reading succeeds, and the failure would come only at the first read, so
    // it is caught here with a clearer message. Should fstat itself fail, the read below decides.
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        throw CommandFailure(file.string() + ": is a folder, not a CSV file; nothing was changed");
    }
    HistoryCsvReader reader(options);
    CsvFile result;
    Sha256 digest;
    // True while the last byte seen was not a newline, that is, while a line has begun that the
    // newline count does not yet include.
    bool lineOpen = false;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0) {
            // A signal arrived before any byte was read; nothing is lost and the same read is made
            // again.
            if (errno == EINTR) continue;
            // Saved before close, which may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw CommandFailure(file.string() + ": cannot be read: " + std::strerror(error) +
                                 "; nothing was changed");
        }
        // At the end of the file n is 0 and the view is empty: the digest and the newline count
        // are then unchanged.
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        digest.Feed(bytes);
        for (char c : bytes) {
            if (c == '\n') ++result.lines;
        }
        // back() must not be called on an empty view, and the final empty read must not wipe what
        // the last real piece left in lineOpen.
        if (n > 0) lineOpen = bytes.back() != '\n';
        // The end is tested first, so the reader is not fed an empty piece. When the reader asks
        // to stop, this piece is already in the digest and the line count, but the rest of the
        // file is not.
        if (n == 0 || !reader.Feed(bytes)) break;
    }
    ::close(fd);
    if (lineOpen) ++result.lines;
    result.sha256 = digest.HexDigest();
    result.read = reader.Finish();
    return result;
}

// Shared by add and set. The JSON takes the numbers as a value, the table takes them joined into
// one text cell.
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
int StoreCommandDraw(CliContext& context, const DrawRecord& record, ChooseIndex chooseIndex,
                     std::optional<DrawDate> date = std::nullopt) {
    // The store is opened once, while the history is loaded afresh in each attempt, so a retry
    // works on what the other program has stored.
    SqliteDrawStore store(CommandHistoryFile(context));
    for (int attempt = 0;; ++attempt) {
        HistoryLoad load = store.Load();
        if (!load.Ok()) throw CommandFailure(load.error + "; nothing was stored");
        DrawHistory& history = *load.history;
        // Chosen again in each attempt because the answer can move: if add meets another program's
        // draw 812, its own draw becomes 813 on the next round. A UsageError thrown by chooseIndex
        // leaves the loop at once.
        const DrawIndex index = chooseIndex(history);
        const StoreOutcome outcome =
            CommitDraw(store, history, index, record, ChangeSource::CommandLine, date);
        if (outcome.Ok()) {
            // The report reads the draw and its date back from history, not from the arguments, so
            // it relies on a successful CommitDraw having put the new draw there.
            WriteReport(context, DrawReport(index, history.Draw(index), history.DateOf(index)));
            return kExitDone;
        }
        // Only Changed is worth another try; other failures end the command at once. Attempts run
        // from 0 to 99, so a hundredth Changed is reported with its reason instead of looping on.
        if (outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(outcome.reason);
        }
    }
}

// "YYYY-MM-DD", a real day.
DrawDate DateOption(const std::string& text) {
    // Takes plain digits alone, so a sign or a space gives no value. It does not check the length
    // of text; the size test below has to come first.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The size is tested before the dashes are looked at, which keeps the indexes inside the text.
    // "2024-1-05" has nine characters and goes straight to the error.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year && month && day) {
            // Three good numbers need not make a day, so MakeDrawDate may still return nothing,
            // and the text then falls through to the same error.
            if (const auto date = MakeDrawDate(*year, *month, *day)) return *date;
        }
    }
    std::string shown;
    // The message repeats at most 40 bytes, with control characters shown as '?', so that odd
    // input cannot upset the terminal. The unsigned type matters: as a negative char, a byte from
    // 0x80 up would count as below 0x20 and be replaced too.
    for (unsigned char c : text.substr(0, 40)) shown += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    throw UsageError("--date: '" + shown + "' is not a day written YYYY-MM-DD");
}

// Numbers and date are checked before the store is opened, so a mistake in either ends the command
// early. The index chosen is the draw count, one past the newest draw, or 0 in an empty history.
int Add(CliContext& context, const std::vector<int>& numbers, const std::string& dateText) {
    const DrawRecord record = EntryRecord(numbers);
    std::optional<DrawDate> date;
    // An empty text means that no date was given; the optional then stays empty and is passed on
    // that way.
    if (!dateText.empty()) date = DateOption(dateText);
    return StoreCommandDraw(
        context, record, [](const DrawHistory& history) { return history.DrawCount(); }, date);
}

Json NumbersJson(const DrawRecord& record) {
    return NumbersOf(record);
}

int HistoryLog(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    std::string error;
    const auto entries = store.Corrections(error);
    // No list means that the journal could not be read. An empty list is a good result and gets a
    // note further down.
    if (!entries) throw CommandFailure(error);
    Report report;
    Json list = Json::array();
    report.table.header = {"index", "old", "new", "at", "source"};
    for (const CorrectionEntry& entry : *entries) {
        // Each entry is written twice, as a JSON object and as a table row; a new field has to go
        // into both, and into the header in the same place.
        list.push_back({{"index", entry.index},
                        {"old", NumbersJson(entry.old)},
                        {"new", NumbersJson(entry.replacement)},
                        {"at", entry.at},
                        {"source", SourceName(entry.source)}});
        report.table.rows.push_back({std::to_string(entry.index), JoinNumbers(NumbersOf(entry.old)),
                                     JoinNumbers(NumbersOf(entry.replacement)), entry.at,
                                     SourceName(entry.source)});
    }
    report.json["corrections"] = std::move(list);
    // Notes appear in the text format only; the JSON shows the same by an empty array, the CSV by
    // a header without rows.
    if (entries->empty()) report.table.notes.push_back("no draw has been corrected");
    WriteReport(context, report);
    return kExitDone;
}

int HistoryImports(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    std::string error;
    const auto entries = store.Imports(error);
    // As in HistoryLog, a missing list is a failure, while an empty one is reported as a normal
    // result.
    if (!entries) throw CommandFailure(error);
    Report report;
    Json list = Json::array();
    report.table.header = {"file", "sha256", "at", "lines", "draws", "off_schedule"};
    // The cells follow the order of the header above, so a new column has to be put in the same
    // place in both.
    for (const ImportEntry& entry : *entries) {
        list.push_back({{"file", entry.file},
                        {"sha256", entry.sha256},
                        {"at", entry.at},
                        {"lines", entry.lines},
                        {"draws", entry.draws},
                        {"off_schedule", entry.offSchedule}});
        report.table.rows.push_back({entry.file, entry.sha256, entry.at,
                                     std::to_string(entry.lines), std::to_string(entry.draws),
                                     std::to_string(entry.offSchedule)});
    }
    report.json["imports"] = std::move(list);
    if (entries->empty()) report.table.notes.push_back("no history has been imported");
    WriteReport(context, report);
    return kExitDone;
}

// Takes back the newest correction not taken back yet, through the same commit step as set.
int HistoryUndo(CliContext& context) {
    SqliteDrawStore store(CommandHistoryFile(context));
    const std::string file = store.File().string();
    for (int attempt = 0;; ++attempt) {
        HistoryLoad load = store.Load();
        if (!load.Ok()) throw CommandFailure(load.error + "; nothing was changed");
        DrawHistory& history = *load.history;
        std::string error;
        // Asked for again in each attempt, since another program may have added or undone a
        // correction in the meantime.
        const std::optional<CorrectionEntry> entry = store.NewestUndoable(error);
        // An absent entry can mean a failed read or a journal with nothing to undo. Testing the
        // error first tells the two apart.
        if (!error.empty()) throw CommandFailure(error + "; nothing was changed");
        if (!entry) {
            throw CommandFailure(file +
                                 ": the journal holds no correction to undo; nothing was "
                                 "changed");
        }
        const DrawIndex index = entry->index;
        // Undo goes ahead only while the draw still holds what the correction stored; otherwise it
        // would overwrite a later change. The bounds test stands first because the history may now
        // be shorter than the index, and Draw must not be asked for such a draw.
        if (index >= history.DrawCount() || !(history.Draw(index) == entry->replacement)) {
            throw CommandFailure(
                file + ": draw " + std::to_string(index) + " has changed since it was corrected" +
                (index < history.DrawCount()
                     ? " (it holds " + JoinNumbers(NumbersOf(history.Draw(index))) +
                           ", the correction stored " + JoinNumbers(NumbersOf(entry->replacement)) +
                           ")"
                     : std::string()) +
                "; nothing was changed");
        }
        // With 1000 draws and 200 slots, 800 is the oldest index that can still be changed and 799
        // is refused. In a history shorter than the slots the difference is negative, so nothing
        // is refused here.
        if (index < history.DrawCount() - DrawHistory::kRingSlots) {
            throw CommandFailure(file + ": draw " + std::to_string(index) +
                                 " is no longer one of the last 200 draws, which alone can be "
                                 "changed; nothing was changed");
        }
        // The old numbers go back in as a change of their own, marked as Undo. No date is given,
        // and the entry's id is handed over so that the commit knows which correction it takes
        // back.
        const StoreOutcome outcome = CommitDraw(store, history, index, entry->old,
                                                ChangeSource::Undo, std::nullopt, entry->id);
        if (outcome.Ok()) {
            Report report;
            report.json["index"] = index;
            report.json["restored"] = NumbersJson(entry->old);
            report.json["replaced"] = NumbersJson(entry->replacement);
            report.table.header = {"index", "restored", "replaced"};
            report.table.rows.push_back({std::to_string(index), JoinNumbers(NumbersOf(entry->old)),
                                         JoinNumbers(NumbersOf(entry->replacement))});
            WriteReport(context, report);
            return kExitDone;
        }
        // The same retry rule as in StoreCommandDraw: another round for Changed, up to the limit,
        // and an error for the rest.
        if (outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(outcome.reason);
        }
    }
}

// The index is checked inside the lambda and not before it, because the range of changeable draws
// moves whenever another program adds one. With 1000 draws and 200 slots, 800 to 999 pass.
int Set(CliContext& context, int index, const std::vector<int>& numbers) {
    const DrawRecord record = EntryRecord(numbers);
    return StoreCommandDraw(context, record, [index](const DrawHistory& history) {
        const int newest = history.DrawCount() - 1;
        // In an empty history newest is -1, so each index from the command line, which starts at
        // 0, is refused here.
        if (index > newest) {
            throw UsageError("INDEX: " + std::to_string(index) + " is after the newest draw " +
                             std::to_string(newest) + "; add stores the next draw");
        }
        // Negative while the history has fewer draws than slots; each stored draw can then be
        // changed.
        const int oldest = history.DrawCount() - DrawHistory::kRingSlots;
        if (index < oldest) {
            throw UsageError("INDEX: " + std::to_string(index) +
                             " is older than the last 200 draws (" + std::to_string(oldest) +
                             " to " + std::to_string(newest) + "), which alone can be changed");
        }
        return index;
    });
}

// Reads the history and writes nothing to it. The ticket goes through EntryRecord, so the same
// rules on distinct numbers hold for it as for a draw.
int Check(CliContext& context, const std::vector<int>& numbers) {
    const DrawRecord ticket = EntryRecord(numbers);
    const DrawHistory history = LoadCommandHistory(context);
    const TicketCheck check = CheckTicket(history.DrawArchive(), ticket);

    Report report;
    report.json["numbers"] = NumbersOf(ticket);
    Json matches = Json::object();
    // drawsMatching is indexed by the number of matches itself, not by a position counted from 2.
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
    // A comma follows each count but the last, 2, giving for example "5 matched 0, 4 matched 1, 3
    // matched 12, 2 matched 140".
    for (int count = kNumbersPerDraw; count >= 2; --count) {
        summary += " " + std::to_string(count) + " matched " +
                   std::to_string(check.drawsMatching[count]) + (count > 2 ? "," : "");
    }
    report.table.notes.push_back(summary);
    // One count per table row, in the order of check.draws as in the loop above, so that
    // AddCheckChance can match its figures to the rows. A draw that shares 7, 12 and 30 with the
    // ticket gives 3.
    std::vector<int> rowMatchCounts;
    for (const TicketMatch& match : check.draws) {
        rowMatchCounts.push_back(static_cast<int>(match.matched.size()));
    }
    // Comes after the rows have been added, since the counts passed to it refer to them by
    // position.
    AddCheckChance(report, chance::JudgeCheck(check, history.DrawCount()), rowMatchCounts);
    WriteReport(context, report);
    return kExitDone;
}

// DryRun reads and checks the file and builds the history just as Store does; what it leaves out
// is the call to StoreImportedHistory.
enum class ImportMode { Store, DryRun };

// Puts an imported history, with its dates, in place of the stored one, and records the
// import with the file's digest.
StoreOutcome StoreImportedHistory(SqliteDrawStore& store, const ImportedHistory& imported,
                                  const CsvFile& csv, BackupKind* backup) {
    // The digest and the line count come from the pass over the bytes, the file name and the
    // off-schedule count from the parsed summary. The kind of backup made is handed back through
    // the pointer.
    return store.ReplaceHistory(imported.history,
                                ImportFile{imported.summary.fileName, csv.sha256, csv.lines,
                                           imported.summary.offScheduleCount},
                                backup);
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
        // Only a moved draw has a scheduled day to compare with; for the other kinds the field is
        // present but null.
        entry["scheduled"] =
            off.kind == OffScheduleKind::Moved ? Json(DrawIsoDate(off.scheduled)) : Json(nullptr);
        // Lines count from 1, so 0 means that the entry belongs to no line of the file.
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
            // The separator goes before each name but the first, which gives "a, b, c".
            names += (names.empty() ? "" : ", ") + name;
        }
        report.table.notes.push_back(file.string() + ": columns ignored: " + names);
    }
    // The list is walked a second time so that its sentences come after the notes on reading order
    // and ignored columns, with the total last.
    for (const OffScheduleDraw& off : imported.offSchedule) {
        report.table.notes.push_back(file.string() + ": " + OffScheduleText(off));
    }
    if (!imported.offSchedule.empty()) {
        report.table.notes.push_back(file.string() + ": " +
                                     std::to_string(imported.summary.offScheduleCount) +
                                     " off the schedule, dates as given");
    }
}

// The file is read and checked in full before the store is opened, so a bad file cannot touch the
// history. A good one is stored, or not for a dry run, and then described. Failures after storing
// must say that the draws are in, which is why the end of the method handles its own output
// errors.
int Import(CliContext& context, const fs::path& file, ImportMode mode,
           const CsvReadOptions& options) {
    const CsvFile csv = ReadCsvFile(file, options);
    const CsvReadResult& read = csv.read;
    // Returns the exit code instead of throwing, because the problems have been printed one by one
    // and a single failure message could not hold them.
    if (!read.Ok()) {
        for (std::size_t i = 0; i < read.problems.size() && i < kShownProblems; ++i) {
            const CsvProblem& problem = read.problems[i];
            context.err << file.string();
            if (problem.line > 0) context.err << ':' << problem.line;
            context.err << ": " << problem.what << '\n';
        }
        // The test also guards the subtraction: the sizes are unsigned and would wrap around if
        // there were fewer problems than the limit.
        if (read.problems.size() > kShownProblems) {
            context.err << file.string() << ": " << read.problems.size() - kShownProblems
                        << " more problems\n";
        }
        context.err << "kelvara: " << file.string() << ": not imported; nothing was changed\n";
        return kExitFailed;
    }

    const ImportedHistory imported = MakeImportedHistory(file.filename().string(), read);
    const int count = imported.summary.drawCount;
    // Opened for a dry run too, since the report names the history file in both modes.
    SqliteDrawStore store(CommandHistoryFile(context));
    Report report;
    report.json["file"] = file.string();
    report.json["draw_count"] = count;
    report.json["history"] = store.File().string();
    if (mode == ImportMode::DryRun) {
        // Both branches must set "stored" and "backup", because the code below reads them back
        // from the JSON.
        report.json["stored"] = false;
        report.json["backup"] = nullptr;
        report.table.notes.push_back(file.string() + ": " + std::to_string(count) +
                                     " draws, every line good; nothing was written (--dry-run)");
    } else {
        // Starts as None, so a backup is claimed only if the store reports one.
        BackupKind backup = BackupKind::None;
        const StoreOutcome outcome = StoreImportedHistory(store, imported, csv, &backup);
        if (!outcome.Ok()) throw CommandFailure(outcome.reason + "; nothing was imported");
        report.json["stored"] = true;
        std::string note = file.string() + ": " + std::to_string(count) + " draws imported into " +
                           store.File().string();
        // Only a copy that was really made is named. In the other cases "backup" is null, and the
        // CSV row and the failure message below take that to mean that there is no backup to point
        // to.
        if (backup == BackupKind::Copied) {
            report.json["backup"] = store.BackupFile().string();
            note += "; the previous history is in " + store.BackupFile().string();
        } else {
            report.json["backup"] = nullptr;
        }
        report.table.notes.push_back(note);
    }
    // Called after both branches so that its notes follow the leading sentence on what was or was
    // not imported.
    DescribeImport(report, file, read, imported);
    if (context.format == OutputFormat::Csv) {
        // The text format says it in a sentence; CSV gives the same as a row.
        report.table.header = {"file", "draw_count", "history", "stored", "backup"};
        // The null test has to come before get<std::string>(), which throws on a null value.
        report.table.rows.push_back(
            {file.string(), std::to_string(count), store.File().string(),
             report.json["stored"].get<bool>() ? "yes" : "no",
             report.json["backup"].is_null() ? "" : report.json["backup"].get<std::string>()});
    }
    // Nothing was stored, so a failure to write this report needs no word about the history and is
    // left to the caller.
    if (mode == ImportMode::DryRun) {
        WriteReport(context, report);
        return kExitDone;
    }
    // The draws are stored: whatever fails from here says so.
    const std::string stored =
        std::to_string(count) + " draws were imported into " + store.File().string() +
        (report.json["backup"].is_null()
             ? std::string()
             : "; the previous history is in " + store.BackupFile().string());
    try {
        WriteReport(context, report);
        // Without the flush, short output could sit in the buffer and fail only after this method
        // had returned success.
        context.out.flush();
    } catch (const std::exception& e) {
        throw CommandFailure(stored + "; but the report could not be written: " + e.what());
    }
    // A stream by default records a failed write in its state and does not throw, so the catch
    // above would miss a full disk or a closed pipe.
    if (!context.out) {
        // 0 means that no system error is known; the message then ends without a reason.
        const int error = OutputError(context.out);
        throw CommandFailure(stored + "; but standard output could not be written" +
                             (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
    return kExitDone;
}

// The whole CSV text is built before anything is written, so a history that cannot be loaded
// leaves an existing output file as it was.
int Export(CliContext& context, const std::string& file) {
    const DrawHistory history = LoadCommandHistory(context);
    const std::string text = WriteHistoryCsv(history.DrawArchive(), history.DrawDates());
    // No message is printed here; the CSV is the sole output of this branch.
    if (file.empty() || file == "-") {
        context.out << text;
        return kExitDone;
    }
    WriteOutputFile(file, text, CommandHistoryFile(context));
    // Goes to the error stream because it is a message about the export and not part of the data.
    context.err << "kelvara: " << history.DrawCount() << " draws exported to " << file << '\n';
    return kExitDone;
}

}  // namespace

// For each command with options, parsing fills a shared value and the registered action reads it
// later, after this function has returned; the lambda's copy of the pointer keeps it alive. The
// context is captured by reference and has to outlive the registry.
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
    // The options are put together inside the action because the parsed values do not exist yet
    // when the command is registered.
    registry.Add(import, [&context, importOptions] {
        CsvReadOptions options;
        options.schedule =
            importOptions->datesAsGiven ? ScheduleCheck::DatesAsGiven : ScheduleCheck::Required;
        // Without --date-order the text is empty, neither test matches, and dateOrder keeps the
        // default from CsvReadOptions.
        if (importOptions->dateOrder == "dmy") options.dateOrder = DateOrder::DayFirst;
        if (importOptions->dateOrder == "mdy") options.dateOrder = DateOrder::MonthFirst;
        return Import(context, importOptions->file,
                      importOptions->dryRun ? ImportMode::DryRun : ImportMode::Store, options);
    });

    // Stays empty when no file is given, which Export treats the same as "-".
    auto exportFile = std::make_shared<std::string>();
    CLI::App* exportCommand =
        app.add_subcommand("export", "write the history as CSV (standard output without FILE)");
    AddPathOption(exportCommand, "file", *exportFile,
                  "the CSV file to write (- or none: standard output)");
    registry.Add(exportCommand, [&context, exportFile] { return Export(context, *exportFile); });

    struct AddOptions {
        std::vector<int> numbers;
        std::string date;
    };
    auto addOptions = std::make_shared<AddOptions>();
    CLI::App* add = app.add_subcommand("add", "store the next draw");
    AddNumbersOption(add, addOptions->numbers);
    // Taken as plain text here; its form is checked by DateOption when the command runs.
    AddPathOption(add, "--date", addOptions->date,
                  "the draw's day, YYYY-MM-DD, when it is not the expected one");
    registry.Add(add, [&context, addOptions] {
        return Add(context, addOptions->numbers, addOptions->date);
    });

    CLI::App* history =
        app.add_subcommand("history", "the corrections journal and the imports record");
    // Exactly one of log, undo and imports must follow; "history" alone is a parse error.
    history->require_subcommand(1);
    CLI::App* log = history->add_subcommand("log", "every correction, oldest first");
    registry.Add(log, [&context] { return HistoryLog(context); });
    CLI::App* undo =
        history->add_subcommand("undo", "take back the newest correction not taken back yet");
    registry.Add(undo, [&context] { return HistoryUndo(context); });
    CLI::App* imports = history->add_subcommand("imports", "every import, oldest first");
    registry.Add(imports, [&context] { return HistoryImports(context); });

    struct SetOptions {
        int index = 0;
        std::vector<int> numbers;
    };
    auto setOptions = std::make_shared<SetOptions>();
    CLI::App* set = app.add_subcommand("set", "change the numbers of one of the last 200 draws");
    // The parser can check only against the largest history possible. Whether the draw is one of
    // the last 200 is decided in Set, once the history is loaded.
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
    // Binds the option to the shared vector itself, so the action sees the parsed numbers through
    // the same pointer.
    AddNumbersOption(check, *checkNumbers);
    registry.Add(check, [&context, checkNumbers] { return Check(context, *checkNumbers); });
}

}  // namespace kelvara::cli
