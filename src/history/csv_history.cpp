#include "history/csv_history.h"

#include <cassert>
#include <charconv>

#include "history/draw_history.h"

namespace kelvara {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsHardSeparator(char c) {
    return c == ',' || c == ';';
}

// Fields split by commas, semicolons, tabs or blanks; blanks around a comma or semicolon
// belong to it, so "1, 2" is two fields and "1,,2" has an empty one.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n && IsBlank(line[i])) ++i;
    for (;;) {
        const std::size_t start = i;
        while (i < n && !IsBlank(line[i]) && !IsHardSeparator(line[i])) ++i;
        std::string_view field = line.substr(start, i - start);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
        }
        fields.push_back(field);
        while (i < n && IsBlank(line[i])) ++i;
        if (i >= n) break;
        if (IsHardSeparator(line[i])) {
            ++i;
            while (i < n && IsBlank(line[i])) ++i;
            if (i >= n) {
                fields.push_back({});  // a trailing separator leaves an empty last field
                break;
            }
        }
    }
}

// The field as it may be shown in a message: short, printable.
std::string Shown(std::string_view field) {
    constexpr std::size_t kLongest = 24;
    std::string text;
    for (std::size_t i = 0; i < field.size() && i < kLongest; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        text += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    if (field.size() > kLongest) text += "...";
    return "'" + text + "'";
}

// A whole number of at most nine digits, so that it cannot overflow.
bool ParseCount(std::string_view field, int& value) {
    if (field.empty() || field.size() > 9) return false;
    value = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

struct Columns {
    bool index = false;
    bool date = false;

    std::size_t Count() const { return kNumbersPerDraw + (index ? 1 : 0) + (date ? 1 : 0); }
};

// A header names its columns: optionally index, then optionally date, then five number
// columns of any name.
bool ReadHeader(const std::vector<std::string_view>& fields, Columns& columns) {
    std::size_t i = 0;
    if (i < fields.size() && EqualsIgnoringCase(fields[i], "index")) {
        columns.index = true;
        ++i;
    }
    if (i < fields.size() && EqualsIgnoringCase(fields[i], "date")) {
        columns.date = true;
        ++i;
    }
    if (fields.size() - i != kNumbersPerDraw) return false;
    for (; i < fields.size(); ++i) {
        int ignored = 0;
        if (fields[i].empty() || ParseCount(fields[i], ignored)) return false;
    }
    return true;
}

// Data fields (numbers, dates) start with a digit; a header's names start with a letter.
bool LooksLikeHeader(const std::vector<std::string_view>& fields) {
    for (auto field : fields) {
        if (!field.empty() && ((field.front() >= 'A' && field.front() <= 'Z') ||
                               (field.front() >= 'a' && field.front() <= 'z'))) {
            return true;
        }
    }
    return false;
}

// Without a header, the number of fields says which columns a line has.
bool ColumnsFromCount(const std::vector<std::string_view>& fields, Columns& columns) {
    columns = {};
    switch (fields.size()) {
        case kNumbersPerDraw:
            return true;
        case kNumbersPerDraw + 1:
            if (fields[0].find('-') != std::string_view::npos) {
                columns.date = true;
            } else {
                columns.index = true;
            }
            return true;
        case kNumbersPerDraw + 2:
            columns.index = true;
            columns.date = true;
            return true;
        default:
            return false;
    }
}

class Reader {
public:
    // Takes one line without its end. False once reading has stopped.
    bool TakeLine(std::string_view line) {
        if (m_stopped) return false;
        ++m_lineNumber;
        if (m_lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            line.remove_prefix(kByteOrderMark.size());
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kLongestCsvLine) {
            TooLong(m_lineNumber);
            return false;
        }
        ReadLine(m_lineNumber, line);
        return !m_stopped;
    }

    // The line after the last one taken is longer than a history line may be.
    void TooLong(int lineNumber) {
        Problem(lineNumber, "the line is longer than " + std::to_string(kLongestCsvLine) +
                                " characters; this is not a history file, read no further");
        m_stopped = true;
    }

    int LineNumber() const { return m_lineNumber; }
    bool Stopped() const { return m_stopped; }

    CsvReadResult Finish() {
        const int count = m_dataLines;
        if (!m_stopped && count < DrawHistory::kRingSlots) {
            Problem(0, "holds " + std::to_string(count) + (count == 1 ? " draw" : " draws") +
                           "; a history needs at least " + std::to_string(DrawHistory::kRingSlots));
        }
        if (!m_result.problems.empty()) m_result.draws.clear();
        return std::move(m_result);
    }

private:
    void Problem(int line, std::string what) {
        m_result.problems.push_back({line, std::move(what)});
    }

    void ReadLine(int lineNumber, std::string_view line) {
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        if (first == line.size() || line[first] == '#') return;

        SplitFields(line, m_fields);
        const std::vector<std::string_view>& fields = m_fields;
        if (!m_seenContent) {
            m_seenContent = true;
            if (LooksLikeHeader(fields)) {
                m_hasHeader = ReadHeader(fields, m_headerColumns);
                if (!m_hasHeader) {
                    // The lines after it are read by their own number of fields.
                    m_headerColumns = {};
                    Problem(lineNumber, "header not understood; expected " +
                                            std::string(kHistoryCsvHeader) +
                                            " or lines of five numbers");
                }
                return;
            }
        }

        DrawIndex expected = m_drawPositions++;
        if (++m_dataLines == DrawHistory::kMaxDraws + 1) {
            Problem(lineNumber, "draw " + std::to_string(DrawHistory::kMaxDraws + 1) +
                                    " of the file is more than the calendar supports (" +
                                    std::to_string(DrawHistory::kMaxDraws) +
                                    " draws); read no further");
            m_stopped = true;
            return;
        }

        Columns columns = m_headerColumns;
        if (m_hasHeader) {
            if (fields.size() != columns.Count()) {
                Problem(lineNumber, std::to_string(fields.size()) +
                                        " fields where the header has " +
                                        std::to_string(columns.Count()));
                return;
            }
        } else if (!ColumnsFromCount(fields, columns)) {
            Problem(lineNumber, std::to_string(fields.size()) +
                                    (fields.size() == 1 ? " field" : " fields") +
                                    "; expected five numbers, optionally after an index "
                                    "and a date");
            return;
        }

        std::size_t f = 0;
        if (columns.index) CheckIndex(lineNumber, fields[f++], expected);
        if (columns.date) CheckDate(lineNumber, fields[f++], expected, !columns.index);

        DrawRecord record;
        bool good = true;
        for (int i = 0; i < kNumbersPerDraw; ++i, ++f) {
            int value = 0;
            if (!ParseCount(fields[f], value)) {
                Problem(lineNumber, fields[f].empty() ? "an empty field where a number belongs"
                                                      : Shown(fields[f]) + " is not a number");
                good = false;
                continue;
            }
            if (value < kLowestNumber || value > kHighestNumber) {
                Problem(lineNumber, std::to_string(value) + " is outside 1 to 35");
                good = false;
                continue;
            }
            if (record.Contains(value)) {
                Problem(lineNumber, "number " + std::to_string(value) + " appears twice");
                good = false;
                continue;
            }
            record.numbers[i] = static_cast<std::uint8_t>(value);
        }
        if (good && m_result.problems.empty()) m_result.draws.push_back(record);
    }

    // A wrong index is reported once: the lines after it are then read against the index the
    // file gives, so that one missing or extra draw is one problem, not one a line.
    void CheckIndex(int lineNumber, std::string_view field, DrawIndex& expected) {
        int index = 0;
        if (!ParseCount(field, index)) {
            Problem(lineNumber, "index " + Shown(field) + " is not a number");
        } else if (index != expected) {
            Problem(lineNumber, "index " + std::to_string(index) + " where " +
                                    std::to_string(expected) +
                                    " was expected: a draw is missing or extra before this line");
            if (index < DrawHistory::kMaxDraws) {
                expected = index;
                m_drawPositions = index + 1;
            }
        }
    }

    // Without an index column a date that belongs to a nearby draw tells of a missing or extra
    // draw; the lines after it are read from that draw on.
    void CheckDate(int lineNumber, std::string_view field, DrawIndex expected, bool resync) {
        if (expected >= kCalendarIndexLimit) return;  // already reported as past the calendar
        const std::string scheduled = DrawIsoDate(DrawCalendar(expected));
        if (field == scheduled) return;
        if (resync) {
            constexpr int kNearby = 50;
            for (int distance = 1; distance <= kNearby; ++distance) {
                for (DrawIndex other : {expected + distance, expected - distance}) {
                    if (other < 0 || other >= kCalendarIndexLimit) continue;
                    if (field != DrawIsoDate(DrawCalendar(other))) continue;
                    Problem(lineNumber, "date " + std::string(field) +
                                            " is the schedule's date of draw " +
                                            std::to_string(other) + ", but this line is draw " +
                                            std::to_string(expected) +
                                            ": a draw is missing or extra before this line");
                    m_drawPositions = other + 1;
                    return;
                }
            }
        }
        Problem(lineNumber, "date " + Shown(field) + " is not the schedule's date " + scheduled +
                                " of draw " + std::to_string(expected));
    }

    CsvReadResult m_result;
    std::vector<std::string_view> m_fields;  // of the line being read, kept for its capacity
    // The index the next data line should have; every data line takes one, good or bad, so
    // later lines keep their own index and date.
    int m_drawPositions = 0;
    int m_dataLines = 0;
    int m_lineNumber = 0;
    bool m_stopped = false;
    bool m_seenContent = false;
    bool m_hasHeader = false;
    Columns m_headerColumns;
};

}  // namespace

namespace {

// Appends a whole number in decimal without a temporary string: an export writes up to
// 28,000 lines of six.
void AppendNumber(std::string& text, unsigned value) {
    char digits[12];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

}  // namespace

std::string WriteHistoryCsv(std::span<const DrawRecord> archive) {
    std::vector<DrawDate> dates;
    dates.reserve(archive.size());
    for (std::size_t d = 0; d < archive.size(); ++d) {
        dates.push_back(DrawCalendar(static_cast<DrawIndex>(d)));
    }
    return WriteHistoryCsv(archive, dates);
}

std::string WriteHistoryCsv(std::span<const DrawRecord> archive, std::span<const DrawDate> dates) {
    assert(dates.size() == archive.size());
    std::string text(kHistoryCsvHeader);
    text += '\n';
    text.reserve(text.size() + archive.size() * 32);
    for (std::size_t d = 0; d < archive.size(); ++d) {
        AppendNumber(text, static_cast<unsigned>(d));
        text += ',';
        text += DrawIsoDate(dates[d]);
        for (auto n : archive[d].numbers) {
            text += ',';
            AppendNumber(text, n);
        }
        text += '\n';
    }
    return text;
}

// Splits the bytes into lines; a line longer than a history line is never held whole.
class HistoryCsvReader::Lines {
public:
    bool Feed(std::string_view bytes) {
        while (!bytes.empty() && !m_reader.Stopped()) {
            const std::size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end);
            // One more for a CR before the line end, and the byte order mark of line 1.
            if (m_partial.size() + piece.size() > kLongestCsvLine + 1 + kByteOrderMark.size()) {
                m_reader.TooLong(m_reader.LineNumber() + 1);
                break;
            }
            if (end == std::string_view::npos) {
                m_partial.append(piece);
                break;
            }
            if (m_partial.empty()) {
                m_reader.TakeLine(piece);
            } else {
                m_partial.append(piece);
                m_reader.TakeLine(m_partial);
                m_partial.clear();
            }
            bytes.remove_prefix(end + 1);
        }
        return !m_reader.Stopped();
    }

    CsvReadResult Finish() {
        if (!m_reader.Stopped() && !m_partial.empty()) m_reader.TakeLine(m_partial);
        m_partial.clear();
        return m_reader.Finish();
    }

private:
    Reader m_reader;
    std::string m_partial;  // the start of a line whose end has not come yet
};

HistoryCsvReader::HistoryCsvReader() : m_lines(std::make_unique<Lines>()) {}
HistoryCsvReader::~HistoryCsvReader() = default;

bool HistoryCsvReader::Feed(std::string_view bytes) {
    return m_lines->Feed(bytes);
}

CsvReadResult HistoryCsvReader::Finish() {
    return m_lines->Finish();
}

CsvReadResult ReadHistoryCsv(std::string_view text) {
    HistoryCsvReader reader;
    reader.Feed(text);
    return reader.Finish();
}

}  // namespace kelvara
