// The report book over the built-in history and over 28,000 draws: its figures (every analysis
// the page shows), the page written from them, and the whole `kelvara book --output FILE` in
// this process (the stored history read, every report's JSON, the page, the file written).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book/analysis_sections.h"
#include "book/book_figures.h"
#include "book/book_page.h"
#include "cli/command_line.h"
#include "history/store/sqlite_draw_store.h"
#include "support/bench_histories.h"
#include "support/temp_folder.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using bench::History;
using bench::Label;

using Folder = test_support::TempFolder;

// A data block of the size the 28,000-draw page carries (some 110 KB of the reports' JSON),
// with the characters the block escapes in it.
std::string DataJson() {
    std::string json = "{\"reports\":[";
    while (json.size() < 110000)
        json += "{\"name\":\"<a & b>\",\"values\":[0.14285714285714285,6.0],\"n\":28000},";
    json.back() = ']';
    return json + "}";
}

book::BookHeader Header(const DrawHistory& history) {
    book::BookHeader header;
    header.historyName = "history.sqlite3";
    header.sha256 = std::string(64, '0');
    header.drawCount = history.DrawCount();
    header.version = "kelvara bench";
    header.madeAt = "2026-12-23T19:00:00Z";
    return header;
}

void BM_BookFigures(benchmark::State& state) {
    const DrawHistory& history = History(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(book::ComputeBookFigures(history, {}));
    Label(state);
}

void BM_BookPageFromFigures(benchmark::State& state) {
    const DrawHistory& history = History(state.range(0));
    const book::BookFigures figures = book::ComputeBookFigures(history, {});
    const std::string data = DataJson();
    const book::BookHeader header = Header(history);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string page = book::WriteBookPage(header, book::AnalysisSections(figures), data);
        bytes = page.size();
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["page_bytes"] = static_cast<double>(bytes);
    Label(state);
}

// The whole command, as `kelvara --history FILE book --output OUT` runs it, in this process.
void BM_BookCommand(benchmark::State& state) {
    Folder folder;
    const fs::path file = folder / "history.sqlite3";
    {
        SqliteDrawStore store(file);
        if (!store.ReplaceHistory(History(state.range(0)).DrawArchive()).Ok()) {
            state.SkipWithError("cannot create the history");
            return;
        }
    }
    const fs::path output = folder / "book.html";
    std::vector<std::string> words = {"kelvara", "--history", file.string(),
                                      "book",    "--output",  output.string()};
    for (auto _ : state) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        std::ostringstream out;
        std::ostringstream err;
        if (cli::RunCommandLine(static_cast<int>(argv.size()), argv.data(), out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["page_bytes"] = static_cast<double>(fs::file_size(output));
    Label(state);
}

BENCHMARK(BM_BookFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookPageFromFigures)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookCommand)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvara
