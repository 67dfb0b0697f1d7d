// The stored history at its largest (28,000 draws): loading and checking the database (whole,
// or its newest 200 draws), a correction with its journal entry, history undo and the read of
// history log in a long journal, importing a CSV file (the export and a published layout),
// and the ticket check over every draw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "analysis/ticket_check.h"
#include "history/builtin_history.h"
#include "history/csv_history.h"
#include "history/store/sqlite_draw_store.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;

std::vector<DrawRecord> LargestArchive() {
    std::vector<DrawRecord> archive;
    unsigned state = 7;
    for (int d = 0; d < DrawHistory::kMaxDraws; ++d) {
        DrawRecord record;
        int filled = 0;
        while (filled < kNumbersPerDraw) {
            state = state * 1103515245u + 12345u;
            const int n = static_cast<int>((state >> 16) % kHighestNumber) + 1;
            if (!record.Contains(n)) record.numbers[filled++] = static_cast<std::uint8_t>(n);
        }
        archive.push_back(record);
    }
    return archive;
}

using Folder = test_support::TempFolder;

// The largest history written to the history file in `folder`, whose path it gives.
fs::path StoreLargest(const Folder& folder, benchmark::State& state) {
    const fs::path file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    if (!store.ReplaceHistory(LargestArchive()).Ok()) state.SkipWithError("cannot create");
    return file;
}

void BM_LoadAndCheckDatabase(benchmark::State& state) {
    Folder folder;
    const fs::path file = StoreLargest(folder, state);
    for (auto _ : state) {
        SqliteDrawStore store(file);
        HistoryLoad load = store.Load();
        if (!load.Ok()) state.SkipWithError(load.error.c_str());
        benchmark::DoNotOptimize(load);
    }
}
BENCHMARK(BM_LoadAndCheckDatabase)->Unit(benchmark::kMillisecond);

// What a report of the last 200 draws reads: the newest rows, and the file's count and
// index range in SQL.
void BM_LoadNewest200(benchmark::State& state) {
    Folder folder;
    const fs::path file = StoreLargest(folder, state);
    for (auto _ : state) {
        SqliteDrawStore store(file);
        RecentLoad load = store.LoadRecent();
        if (!load.Ok()) state.SkipWithError(load.error.c_str());
        benchmark::DoNotOptimize(load);
    }
}
BENCHMARK(BM_LoadNewest200)->Unit(benchmark::kMillisecond);

// A correction of the newest draw: the whole file checked first, then the change and its
// journal entry in one transaction, written with synchronous=FULL.
void BM_CorrectNewestDraw(benchmark::State& state) {
    Folder folder;
    const fs::path file = StoreLargest(folder, state);
    SqliteDrawStore store(file);
    DrawHistory history = *store.Load().history;
    const DrawRecord records[2] = {{{1, 2, 3, 4, 5}}, {{6, 7, 8, 9, 10}}};
    int k = 0;
    for (auto _ : state) {
        const StoreOutcome outcome =
            CommitDraw(store, history, history.DrawCount() - 1, records[k++ % 2]);
        if (!outcome.Ok()) state.SkipWithError(outcome.reason.c_str());
    }
}
BENCHMARK(BM_CorrectNewestDraw)->Unit(benchmark::kMillisecond);

// A stored built-in history with a journal of `rows` entries: every correction but the oldest
// taken back by the undo after it, so that the one history undo finds is the oldest of all,
// at the far end of the walk. Its file, or empty (with the benchmark skipped).
fs::path StoreLongJournal(const Folder& folder, const char* name, std::int64_t rows,
                          benchmark::State& state) {
    const fs::path file = folder / name;
    SqliteDrawStore store(file);
    if (!store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok()) {
        state.SkipWithError("cannot create");
        return {};
    }
    // Draw 435 holds `other` after the oldest correction, and again after each pair.
    DrawHistory history = *store.Load().history;
    const DrawRecord other{{1, 2, 3, 4, 5}};
    if (!CommitDraw(store, history, 435, other, ChangeSource::CommandLine).Ok()) {
        state.SkipWithError("cannot correct");
        return {};
    }
    const sqlite::Connection db = sqlite::Connection::Open(file.string(), SQLITE_OPEN_READWRITE);
    const DrawRecord third{{6, 7, 8, 9, 10}};
    bool written = db.Opened() && sqlite::Exec(db, "BEGIN");
    // After the import's entry (1) and the oldest correction (2): pairs of a correction and
    // its undo.
    for (std::int64_t id = 3; written && id + 1 <= rows; id += 2) {
        written = JournalChange(db.Get(), 435, other, third, ChangeSource::CommandLine, 0) &&
                  JournalChange(db.Get(), 435, third, other, ChangeSource::Undo, id);
    }
    if (!written || !sqlite::Exec(db, "COMMIT")) {
        state.SkipWithError("cannot write the journal");
        return {};
    }
    return file;
}

// What history undo looks for in a journal of state.range(0) entries, found at its far end.
void BM_NewestUndoableInALongJournal(benchmark::State& state) {
    Folder folder;
    const fs::path file = StoreLongJournal(folder, "history.sqlite3", state.range(0), state);
    if (file.empty()) return;
    SqliteDrawStore store(file);
    for (auto _ : state) {
        std::string error;
        const std::optional<UndoSearch> found = store.NewestUndoable(error);
        if (!found || !found->entry || found->entry->id != 2) {
            state.SkipWithError(("not the oldest: " + error).c_str());
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NewestUndoableInALongJournal)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// The whole of history undo on such a journal: the file checked, the walk to the oldest
// correction, the draw put back and the undo journalled, in one transaction. Each run starts
// from a fresh copy of the file, made outside the time measured.
void BM_UndoInALongJournal(benchmark::State& state) {
    Folder folder;
    const fs::path original = StoreLongJournal(folder, "original.sqlite3", state.range(0), state);
    if (original.empty()) return;
    const fs::path file = folder / "history.sqlite3";
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code error;
        fs::copy_file(original, file, fs::copy_options::overwrite_existing, error);
        state.ResumeTiming();
        SqliteDrawStore store(file);
        const UndoOutcome undo = store.UndoNewestChange();
        if (!undo.outcome.Ok() || undo.undone.id != 2) {
            state.SkipWithError(("not undone: " + undo.outcome.reason).c_str());
        }
    }
}
BENCHMARK(BM_UndoInALongJournal)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// What history log reads: every entry of such a journal, each checked.
void BM_ReadALongJournal(benchmark::State& state) {
    Folder folder;
    const fs::path file = StoreLongJournal(folder, "history.sqlite3", state.range(0), state);
    if (file.empty()) return;
    SqliteDrawStore store(file);
    for (auto _ : state) {
        std::string error;
        const auto entries = store.Corrections(error);
        if (!entries) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_ReadALongJournal)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReadCsv(benchmark::State& state) {
    const std::string text = WriteHistoryCsv(LargestArchive());
    for (auto _ : state) {
        CsvReadResult read = ReadHistoryCsv(text);
        if (!read.Ok()) state.SkipWithError(read.problems.front().what.c_str());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadCsv)->Unit(benchmark::kMillisecond);

// A published layout of the same draws: newest first, a draw number, 18-Nov-1994 dates, a
// bonus ball and a prize, taken with the dates as given.
void BM_ReadPublishedCsv(benchmark::State& state) {
    const std::vector<DrawRecord> archive = LargestArchive();
    std::string text = "Draw;Date;Ball 1;Ball 2;Ball 3;Ball 4;Ball 5;Bonus;Jackpot\n";
    for (int d = DrawHistory::kMaxDraws - 1; d >= 0; --d) {
        const DrawDate date = DrawCalendar(d);
        text += std::to_string(d + 1) + ";" + std::to_string(date.day) + "-" +
                std::string(MonthNames[date.month].substr(0, 3)) + "-" + std::to_string(date.year);
        for (auto n : archive[d].numbers) text += ";" + std::to_string(n);
        text += ";" + std::to_string(d % 35 + 1) + ";1250000.00\n";
    }
    CsvReadOptions options;
    options.schedule = ScheduleCheck::DatesAsGiven;
    for (auto _ : state) {
        CsvReadResult read = ReadHistoryCsv(text, options);
        if (!read.Ok()) state.SkipWithError(read.problems.front().what.c_str());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_ReadPublishedCsv)->Unit(benchmark::kMillisecond);

// The whole import: read and check every line, copy the old database to .bak, replace.
void BM_ImportCsv(benchmark::State& state) {
    Folder folder;
    const fs::path file = folder / "history.sqlite3";
    const std::string text = WriteHistoryCsv(LargestArchive());
    {
        SqliteDrawStore store(file);
        if (!store.ReplaceHistory(ReadHistoryCsv(text).draws).Ok()) {
            state.SkipWithError("cannot create");
        }
    }
    for (auto _ : state) {
        SqliteDrawStore store(file);
        const CsvReadResult read = ReadHistoryCsv(text);
        const StoreOutcome outcome = store.ReplaceHistory(read.draws);
        if (!outcome.Ok()) state.SkipWithError(outcome.reason.c_str());
    }
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

void BM_CheckTicket(benchmark::State& state) {
    const std::vector<DrawRecord> archive = LargestArchive();
    const DrawRecord ticket{{3, 9, 17, 26, 34}};
    for (auto _ : state) benchmark::DoNotOptimize(CheckTicket(archive, ticket));
}
BENCHMARK(BM_CheckTicket)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara
