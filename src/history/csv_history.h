// A draw history as CSV text: the export format (index, ISO date, five numbers) and the
// reader that takes it or plain lines of five numbers and names every bad line.
// Knows nothing of files or databases; pure text in, draws and problems out.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/draw_calendar.h"
#include "history/draw_record.h"

namespace kelvara {

inline constexpr std::string_view kHistoryCsvHeader = "index,date,n1,n2,n3,n4,n5";

// The header line, then one line a draw: index, ISO date, numbers in stored order. "\n" ends
// every line.
std::string WriteHistoryCsv(std::span<const DrawRecord> archive);
// The same with each draw's own date (one per draw).
std::string WriteHistoryCsv(std::span<const DrawRecord> archive, std::span<const DrawDate> dates);

struct CsvProblem {
    int line = 0;  // 1-based; 0 when the problem is the file as a whole
    std::string what;
};

struct CsvReadResult {
    std::vector<DrawRecord> draws;  // in file order; complete only when problems is empty
    std::vector<CsvProblem> problems;

    bool Ok() const { return problems.empty(); }
};

// The longest line a history file may have. A draw line with index, date and five numbers,
// quoted and spaced, is far shorter; a longer line is no draw, and reading stops there.
inline constexpr std::size_t kLongestCsvLine = 1024;

// Reads a history: the export format, or lines of five numbers separated by commas,
// semicolons, tabs or blanks. Skips blank lines and lines starting with '#'; takes a UTF-8
// byte order mark and CRLF line ends. Index and date columns, where present, must run 0, 1,
// 2, ... and match the schedule's date for that index. The file must hold between 200 and
// DrawHistory::kMaxDraws draws. Numbers keep the order they are written in. Reading stops
// at the first line past that limit and at the first line longer than kLongestCsvLine.
CsvReadResult ReadHistoryCsv(std::string_view text);

// The same reader for a file or a pipe of any size, fed piece by piece: it holds one line
// and the draws, never the file.
class HistoryCsvReader {
public:
    HistoryCsvReader();
    ~HistoryCsvReader();
    HistoryCsvReader(const HistoryCsvReader&) = delete;
    HistoryCsvReader& operator=(const HistoryCsvReader&) = delete;

    // Takes the next bytes. False once reading has stopped (a line past the limit or too
    // long): the rest of the file is not needed.
    bool Feed(std::string_view bytes);
    // After the last bytes: the draws or every problem.
    CsvReadResult Finish();

private:
    class Lines;
    std::unique_ptr<Lines> m_lines;
};

}  // namespace kelvara
