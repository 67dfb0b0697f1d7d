// The stored history at its largest (28,000 draws): loading and checking the database (whole,
// or its newest 200 draws), a correction with its journal entry, the newest correction to
// undo in a long journal, importing a CSV file (the export and a published layout), and the
// ticket check over every draw.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "analysis/ticket_check.h"
#include "history/builtin_history.h"
#include "history/csv_history.h"
#include "history/store/sqlite_draw_store.h"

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

class Folder {
  public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "kelvara-bench-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~Folder() { fs::remove_all(m_path); }
    fs::path operator/(const char* name) const { return m_path / name; }

  private:
    fs::path m_path;
};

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

// What history undo looks for in a journal of state.range(0) rows: every correction but the
// oldest taken back by the undo after it, so that the one to undo is the oldest of all.
void BM_NewestUndoableInALongJournal(benchmark::State& state) {
    Folder folder;
    const fs::path file = folder / "history.sqlite3";
    SqliteDrawStore store(file);
    if (!store.ReplaceHistory(BuiltInHistory().DrawArchive()).Ok()) {
        state.SkipWithError("cannot create");
        return;
    }
    {
        const sqlite::Connection db =
            sqlite::Connection::Open(file.string(), SQLITE_OPEN_READWRITE);
        const DrawRecord held = BuiltInHistory().Draw(435);
        const DrawRecord other{{1, 2, 3, 4, 5}};
        bool written = db.Opened() && sqlite::Exec(db, "BEGIN");
        written =
            written && JournalCorrection(db.Get(), 435, held, other, ChangeSource::CommandLine, 0);
        for (std::int64_t id = 2; written && id <= state.range(0); id += 2) {
            written = JournalCorrection(db.Get(), 435, held, other, ChangeSource::CommandLine, 0) &&
                      JournalCorrection(db.Get(), 435, other, held, ChangeSource::Undo, id);
        }
        if (!written || !sqlite::Exec(db, "COMMIT")) {
            state.SkipWithError("cannot write the journal");
            return;
        }
    }
    for (auto _ : state) {
        std::string error;
        const std::optional<CorrectionEntry> entry = store.NewestUndoable(error);
        if (!entry || entry->id != 1) state.SkipWithError(("not the oldest: " + error).c_str());
        benchmark::DoNotOptimize(entry);
    }
}
BENCHMARK(BM_NewestUndoableInALongJournal)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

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
