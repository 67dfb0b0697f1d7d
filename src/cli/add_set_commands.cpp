// add and set: the draw changes. add stores the next draw, set changes one of the last 200;
// both print the draw as stored.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/report_fields.h"
#include "history/draw_calendar.h"
#include "history/draw_date_range.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {
namespace {

// The stored draw, one record: its fields are the table's one row.
ReportFields DrawReport(DrawIndex index, const DrawRecord& record, const DrawDate& date) {
    // Both ways out of StoreCommandDraw, a draw stored and a draw that already held these numbers,
    // report through here, so the output has the same fields whether or not anything changed.
    ReportFields report;
    report.Add("index", index).InTable();
    report.Add("date", DrawIsoDate(date)).InTable();
    report.Add("date_text", DrawDateText(date)).InTable();
    report.Add("numbers", Numbers(NumbersOf(record))).InTable();
    return report;
}

// What a change stored, for a failure after it: "draw 437 (1 2 3 4 6 on 1997-02-28) was
// stored in FILE", or for a changed draw its numbers before and now.
std::string StoredText(const std::string& file, DrawIndex index, const DrawHistory& history,
                       const std::optional<DrawRecord>& replaced) {
    // Called after the commit, so `history` already gives the new numbers; the old ones are left
    // only in `replaced`, which is empty for a draw just added.
    const std::string numbers = JoinNumbers(NumbersOf(history.Draw(index)));
    if (replaced) {
        return "draw " + std::to_string(index) + " was changed from " +
               JoinNumbers(NumbersOf(*replaced)) + " to " + numbers + " in " + file +
               ", the old numbers journalled";
    }
    return "draw " + std::to_string(index) + " (" + numbers + " on " +
           DrawIsoDate(history.DateOf(index)) + ") was stored in " + file;
}

// Loads, chooses the draw, stores it; another program's change in between starts again.
template <typename ChooseIndex>
int StoreCommandDraw(CliContext& context, const DrawRecord& record, ChooseIndex chooseIndex,
                     std::optional<DrawDate> date = std::nullopt) {
    // One store serves every attempt, but each attempt loads the history afresh, so nothing is
    // decided on a history that another program has changed since.
    SqliteDrawStore store(CommandHistoryFile(context));
    // The loop has no end test of its own: it is left by a return or a throw, at the latest when
    // the attempts reach kStoreAttempts.
    for (int attempt = 0;; ++attempt) {
        HistoryLoad load = store.Load();
        if (!load.Ok()) throw CommandFailure(load.error + "; nothing was stored");
        DrawHistory& history = *load.history;
        // Asked again on each load, because the right index may move. If add sees 437 draws it
        // aims at index 437; if another program stores that draw first, the next load has 438 and
        // add goes on to 438.
        const DrawIndex index = chooseIndex(history);
        // For add the index is one past the newest draw, where there is no record to read, so the
        // bound has to be tested before Draw(index).
        if (index < history.DrawCount() && history.Draw(index) == record) {
            // Nothing to change, and nothing to journal.
            context.err << "kelvara: draw " << index << " holds " << JoinNumbers(NumbersOf(record))
                        << " already; nothing was changed\n";
            DrawReport(index, record, history.DateOf(index)).Write(context);
            return kExitDone;
        }
        // A copy taken before CommitDraw: after it, Draw(index) gives the new numbers and the old
        // ones could no longer be named in StoredText.
        const std::optional<DrawRecord> replaced =
            index < history.DrawCount() ? std::optional(history.Draw(index)) : std::nullopt;
        const StoreOutcome outcome =
            CommitDraw(store, history, index, record, ChangeSource::CommandLine, date);
        if (outcome.Ok()) {
            // The draw is on file by now, so a failure to write the report must not read as a
            // failed change; StoredText goes along to say what was stored.
            WriteStoredChangeReport(context,
                                    DrawReport(index, history.Draw(index), history.DateOf(index)),
                                    StoredText(store.File().string(), index, history, replaced));
            return kExitDone;
        }
        // Just the Changed status is worth another try; any other failure ends the command with
        // its reason. Attempts count from 0, so attempt + 1 is the number of tries made, and a
        // last try that meets Changed fails as well.
        if (outcome.status != StoreStatus::Changed || attempt + 1 == kStoreAttempts) {
            throw CommandFailure(outcome.reason);
        }
    }
}

// "YYYY-MM-DD", a real day.
DrawDate DateOption(const std::string& text) {
    // Reads `count` digits from `from`, or nothing if one of them is not a digit. It does not test
    // the length of the text, so the caller has to do so first.
    const auto digits = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    // The length comes first, so that the indexes 4 and 7 and those in `digits` lie within the
    // text. "1997-02-28" gives 1997, 2 and 28; "1997-2-28" has nine characters and falls through
    // to the message at the end.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
        const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
        if (year && month && day) {
            if (const auto date = MakeDrawDate(*year, *month, *day)) {
                // A real day out of range gets a message of its own, since its form is not at
                // fault. The text can be shown as typed: by now it is eight digits and two dashes.
                if (!IsWithinDrawDays(*date)) {
                    throw UsageError("--date: " + text + " is outside " + DrawDaysText() +
                                     ", the days a draw may fall on");
                }
                return *date;
            }
        }
    }
    std::string shown;
    // At most 40 bytes are shown, with control characters as '?', so that the message stays on one
    // line. The bytes are taken as unsigned: as signed ones, those from 0x80 up would be negative
    // and count as below 0x20.
    for (unsigned char c : text.substr(0, 40)) shown += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    throw UsageError("--date: '" + shown + "' is not a day written YYYY-MM-DD");
}

// Both commands read their numbers here before StoreCommandDraw opens the store, so numbers that
// are refused end the command before any history is loaded.
DrawRecord EntryRecord(const std::vector<std::string>& words) {
    return AscendingDraw(ReadFiveNumbers("NUMBERS", words, NumbersWritten::AsWords));
}

// Indexes start at 0, so DrawCount() is the index of the draw after the newest. An empty date text
// counts as no date given.
int Add(CliContext& context, const std::vector<std::string>& words, const std::string& dateText) {
    const DrawRecord record = EntryRecord(words);
    std::optional<DrawDate> date;
    if (!dateText.empty()) date = DateOption(dateText);
    return StoreCommandDraw(
        context, record, [](const DrawHistory& history) { return history.DrawCount(); }, date);
}

// The numbers are checked first, the index later, inside the lambda, because its limits depend on
// the history loaded and are worked out anew if the load is repeated.
int Set(CliContext& context, int index, const std::vector<std::string>& words) {
    const DrawRecord record = EntryRecord(words);
    return StoreCommandDraw(context, record, [index](const DrawHistory& history) {
        const int newest = history.DrawCount() - 1;
        if (index > newest) {
            throw UsageError("INDEX: " + std::to_string(index) + " is after the newest draw " +
                             std::to_string(newest) + "; add stores the next draw");
        }
        // With 437 draws the newest is 436 and the oldest that can be changed 437 - 200 = 237,
        // which makes 200 draws with both ends counted.
        const int oldest = history.DrawCount() - DrawHistory::kRingSlots;
        if (index < oldest) {
            throw UsageError("INDEX: " + std::to_string(index) +
                             " is older than the last 200 draws (" + std::to_string(oldest) +
                             " to " + std::to_string(newest) + "), which alone can be changed");
        }
        return index;
    });
}

}  // namespace

// The parser fills the options after this function has returned, so they live in a shared pointer
// that the registered lambda holds too.
void AddAddCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct AddOptions {
        std::vector<std::string> numbers;
        std::string date;
    };
    auto options = std::make_shared<AddOptions>();
    CLI::App* command = app.add_subcommand("add", "store the next draw");
    AddFiveNumbersArgument(command, options->numbers);
    AddPathOption(command, "--date", options->date,
                  "the draw's day, YYYY-MM-DD, when it is not the expected one");
    registry.Add(command,
                 [&context, options] { return Add(context, options->numbers, options->date); });
}

void AddSetCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct SetOptions {
        int index = 0;
        std::vector<std::string> numbers;
    };
    auto options = std::make_shared<SetOptions>();
    CLI::App* command =
        app.add_subcommand("set", "change the numbers of one of the last 200 draws");
    // No history is loaded while the command line is parsed, so the bound here is the largest
    // index any history can have; Set narrows it to the last 200 draws.
    AddIntegerOption(command, "index", options->index, 0, DrawHistory::kMaxDraws - 1,
                     "the index of one of the last 200 draws")
        ->required();
    AddFiveNumbersArgument(command, options->numbers);
    registry.Add(command,
                 [&context, options] { return Set(context, options->index, options->numbers); });
}

}  // namespace kelvara::cli
