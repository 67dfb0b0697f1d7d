#include "history/csv_history.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <optional>

#include "history/csv_header_names.h"
#include "history/decimal_text.h"
#include "history/draw_date_range.h"
#include "history/draw_history.h"
#include "history/written_date.h"

namespace kelvara {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Fields split by semicolons where the line has them (a comma is then part of a field, as in
// "1250000,00" or "Friday November 18, 1994"), else by commas, else by tabs, else by runs of
// blanks; a separator between double quotes is part of its field ("Nov 18, 1994"). Blanks
// around a field belong to the separator, so "1, 2" is two fields, "1,,2" has an empty one and
// "Ball 1,Ball 2" keeps its names whole.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const auto trimmed = [](std::string_view field) {
        while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
        while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
        }
        return field;
    };
    // One pass to find the separator, outside quotes.
    bool semicolon = false, comma = false, tab = false, quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        semicolon = semicolon || c == ';';
        comma = comma || c == ',';
        tab = tab || c == '\t';
    }
    const char separator = semicolon ? ';' : comma ? ',' : tab ? '\t' : ' ';
    quoted = false;
    if (separator == ' ') {
        std::size_t i = 0;
        for (;;) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            if (i >= line.size()) break;
            const std::size_t start = i;
            while (i < line.size() && (quoted || !IsBlank(line[i]))) {
                if (line[i] == '"') quoted = !quoted;
                ++i;
            }
            fields.push_back(trimmed(line.substr(start, i - start)));
        }
        return;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size()) {
            if (line[i] == '"') quoted = !quoted;
            if (quoted || line[i] != separator) continue;
        }
        fields.push_back(trimmed(line.substr(start, i - start)));
        start = i + 1;
    }
}

// The field as it may be shown in a message: short, printable.
std::string Shown(std::string_view field) {
    constexpr std::size_t kLongest = 24;
    return PrintableExcerpt(field, kLongest);
}

// A whole number in plain decimal, within int.
bool ParseCount(std::string_view field, int& value) {
    const std::optional<int> parsed = ParseDecimal(field);
    // On failure value keeps what it held, so callers go by the result.
    if (parsed) value = *parsed;
    return parsed.has_value();
}

// Only a is lowered, so b must be given in lower case, as "date" and "index" are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// An index from 1 to 35 passes as well, so FindColumns asks for most lines of a column and not for
// one field.
bool IsBall(std::string_view field) {
    int value = 0;
    return ParseCount(field, value) && value >= kLowestNumber && value <= kHighestNumber;
}

// A header's names start with a letter (or a letter of another script) and are no dates; but
// a line that holds five numbers 1 to 35 is a draw whatever else it holds (a game's name, a
// weekday), never a header to be dropped.
bool LooksLikeHeader(const std::vector<std::string_view>& fields) {
    int balls = 0;
    bool name = false;
    for (auto field : fields) {
        if (IsBall(field)) {
            ++balls;
        } else if (!field.empty() &&
                   (IsLetter(field.front()) || static_cast<unsigned char>(field.front()) >= 0x80) &&
                   !ReadWrittenDate(field)) {
            name = true;
        }
    }
    return name && balls < kNumbersPerDraw;
}

// Plain digits, as most fields of a draw line are: never a date unless eight of them.
bool CannotBeADate(std::string_view field) {
    return field.size() != 8 && IsDecimalDigits(field);
}

constexpr std::string_view kDateForms =
    "1994-11-18, 18/11/1994, 18.11.1994, 18-Nov-1994, Fri Nov 18 1994 or 19941118";

// Names of the drawing itself, which tell the draw's date from another one (a payout's).
bool NamesTheDraw(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (std::string_view word : {"draw", "ziehung", "sorteo", "tirage", "estrazione"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

// A comment line that says the file's dates are as given (kDatesAsGivenComment).
bool SaysDatesAsGiven(std::string_view line) {
    constexpr std::string_view kSaying = "dates as given";
    line.remove_prefix(1);  // '#'
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    return line.size() >= kSaying.size() &&
           EqualsIgnoringCase(line.substr(0, kSaying.size()), kSaying);
}

// One draw line as read, kept until the whole file has told how its columns are laid out:
// its fields stand one after another in the reader's text, without an allocation a line.
struct Row {
    int line = 0;
    std::uint32_t first = 0;  // its first field among the reader's fields
    std::uint32_t count = 0;
};

// One row seen through the reader's text and position lists, valid while nothing is appended to
// them. The index is not checked, so callers compare the row's size with m_width before they use a
// column.
struct RowFields {
    std::string_view text;
    const std::uint32_t* starts;
    const std::uint32_t* lengths;
    std::size_t count;

    std::size_t size() const { return count; }
    std::string_view operator[](std::size_t c) const { return text.substr(starts[c], lengths[c]); }
};

// The columns a date stands in: one, or three for a date split over day, month and year.
struct DateColumns {
    std::size_t column = 0;  // the one column, or the year's
    bool split = false;
    // Split: the two beside the year in the file's order. Where orderOpen they are day and
    // month in an order the file must tell; else the month's and the day's.
    std::size_t a = 0;
    std::size_t b = 0;
    bool orderOpen = false;
};

class Reader {
  public:
    explicit Reader(const CsvReadOptions& options) : m_options(options) {}

    // Takes one line without its end. False once reading has stopped.
    bool TakeLine(std::string_view line) {
        if (m_stopped) return false;
        ++m_lineNumber;
        if (m_lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            line.remove_prefix(kByteOrderMark.size());
        }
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
        // Final for this reader: later lines are refused, and Finish skips the analysis, which
        // would otherwise judge the layout by part of a file.
        m_stopped = true;
    }

    int LineNumber() const { return m_lineNumber; }
    bool Stopped() const { return m_stopped; }

    CsvReadResult Finish() {
        m_result.lineCount = m_lineNumber;
        if (!m_stopped) Analyse();
        // In the file's order (a newest-first file is read in reverse), the file's own last.
        std::stable_sort(m_result.problems.begin(), m_result.problems.end(),
                         [](const CsvProblem& a, const CsvProblem& b) {
                             return (a.line == 0 ? INT_MAX : a.line) <
                                    (b.line == 0 ? INT_MAX : b.line);
                         });
        // All or nothing. After the first problem ReadNumbers adds no more draws while dates still
        // grow, so the lists would no longer match each other.
        if (!m_result.problems.empty()) {
            m_result.draws.clear();
            m_result.dates.clear();
            m_result.offSchedule.clear();
        }
        // A member is copied on return unless it is moved; what stays behind is not to be used,
        // hence one Finish for a reader.
        return std::move(m_result);
    }

  private:
    void Problem(int line, std::string what) {
        m_result.problems.push_back({line, std::move(what)});
    }

    bool DatesAsGiven() const {
        return m_options.schedule == ScheduleCheck::DatesAsGiven || m_commentSaysAsGiven;
    }

    void ReadLine(int lineNumber, std::string_view line) {
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        if (first == line.size()) return;
        if (line[first] == '#') {
            if (!m_seenContent && SaysDatesAsGiven(line.substr(first))) {
                m_commentSaysAsGiven = true;
                m_commentLine = lineNumber;
            }
            return;
        }

        SplitFields(line, m_fields);
        if (!m_seenContent) {
            m_seenContent = true;
            if (LooksLikeHeader(m_fields)) {
                m_headerLine = lineNumber;
                m_header.assign(m_fields.begin(), m_fields.end());
                return;
            }
        }
        if (static_cast<int>(m_rows.size()) == DrawHistory::kMaxDraws) {
            Problem(lineNumber, "draw " + std::to_string(DrawHistory::kMaxDraws + 1) +
                                    " of the file is more than the calendar supports (" +
                                    std::to_string(DrawHistory::kMaxDraws) +
                                    " draws); read no further");
            m_stopped = true;
            return;
        }
        Row& row = m_rows.emplace_back();
        row.line = lineNumber;
        row.first = static_cast<std::uint32_t>(m_starts.size());
        row.count = static_cast<std::uint32_t>(m_fields.size());
        for (std::string_view field : m_fields) {
            m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
            m_lengths.push_back(static_cast<std::uint32_t>(field.size()));
            m_text.append(field);
        }
    }

    RowFields Fields(const Row& row) const {
        return {m_text, m_starts.data() + row.first, m_lengths.data() + row.first, row.count};
    }

    bool FullWidth(const Row& row) const { return Fields(row).size() == m_width; }

    // The name of column c as the summary and the messages show it.
    std::string ColumnName(std::size_t c) const {
        if (m_useHeader && !m_header[c].empty()) return PrintableName(m_header[c]);
        return "column " + std::to_string(c + 1);
    }

    // Names joined for a message: "Bonus, Ball 1, Ball 2".
    std::string ColumnNames(const std::vector<std::size_t>& columns) const {
        std::string names;
        for (std::size_t c : columns) names += (names.empty() ? "" : ", ") + ColumnName(c);
        return names;
    }

    bool HeaderNames(std::size_t c, std::string_view name) const {
        // With m_useHeader set, FindLayout has made the header's size the width, so a column below
        // m_width has an entry in m_header.
        return m_useHeader && EqualsIgnoringCase(m_header[c], name);
    }

    // The layout all lines share: the header's, or the most common number of fields.
    bool FindLayout() {
        if (m_rows.empty()) {
            // Without rows there is nothing to count; Analyse goes on with its default columns and
            // ends by reporting 0 draws.
            m_useHeader = m_headerLine > 0 && m_header.size() >= kNumbersPerDraw;
            return false;
        }
        std::vector<int> counts;
        for (const Row& row : m_rows) {
            // counts is indexed by the number of fields, so counts[7] is the number of lines with
            // seven; it grows when a wider line comes.
            if (Fields(row).size() >= counts.size()) counts.resize(Fields(row).size() + 1);
            ++counts[Fields(row).size()];
        }
        std::size_t common = 0;
        for (std::size_t n = 0; n < counts.size(); ++n) {
            // The strict comparison lets the smaller width win a tie: ten lines of six fields and
            // ten of seven give six.
            if (counts[n] > counts[common]) common = n;
        }
        m_width = common;
        if (m_headerLine > 0) {
            // Names are used only if the header is as wide as the most common line, else they
            // would be laid against the wrong columns. A header that does not fit is reported, and
            // the analysis goes on with the lines' own width to find further problems.
            m_useHeader =
                m_header.size() >= kNumbersPerDraw && (m_rows.empty() || m_header.size() == common);
            if (m_useHeader) {
                m_width = m_header.size();
            } else {
                Problem(m_headerLine, "header not understood; expected " +
                                          std::string(kHistoryCsvHeader) +
                                          ", a header naming a date and five number columns, "
                                          "or lines of five numbers");
            }
        }
        return m_width >= kNumbersPerDraw;
    }

    // What the lines of the common width hold, column by column.
    struct ColumnCounts {
        int rows = 0;
        std::vector<int> balls, dates, dateLike, years, months, days;
    };

    ColumnCounts CountColumns() const {
        ColumnCounts counts;
        for (auto* v : {&counts.balls, &counts.dates, &counts.dateLike, &counts.years,
                        &counts.months, &counts.days}) {
            v->assign(m_width, 0);
        }
        for (const Row& row : m_rows) {
            if (!FullWidth(row)) continue;
            ++counts.rows;
            for (std::size_t c = 0; c < m_width; ++c) {
                const std::string_view field = Fields(row)[c];
                // Parsed once: this runs for every field of every line.
                if (const std::optional<int> value = ParseDecimal(field)) {
                    const int v = *value;
                    if (v >= kLowestNumber && v <= kHighestNumber) ++counts.balls[c];
                    if (v >= 1 && v <= 12) ++counts.months[c];
                    if (v >= 1 && v <= 31) ++counts.days[c];
                    if (field.size() == 4 && v >= 1900 && v <= 2199) ++counts.years[c];
                    if (field.size() != 8) continue;  // only 19941118 is a date of digits
                } else if (field.size() <= 9 && MonthOfName(field) != 0) {
                    ++counts.months[c];
                    continue;
                }
                if (CannotBeADate(field)) continue;
                if (ReadWrittenDate(field)) {
                    ++counts.dates[c];
                } else if (LooksLikeWrittenDate(field)) {
                    ++counts.dateLike[c];
                }
            }
        }
        return counts;
    }

    // The date's columns: the one named like a date, else three named day, month and year,
    // else the one that mostly holds dates, else a year column beside a month's and a day's.
    // False (with the problem) where the header names more than one date, or where a column
    // holds what look like dates that are not read: a history is never ordered without them.
    bool FindDate(const ColumnCounts& counts) {
        const auto most = [&](int count) { return 2 * count > counts.rows; };
        const auto every = [&](int count) { return counts.rows > 0 && count == counts.rows; };
        std::vector<std::size_t> named;
        std::array<std::vector<std::size_t>, 4> parts;  // by DatePart
        for (std::size_t c = 0; c < m_width && m_useHeader; ++c) {
            if (NamesADate(m_header[c])) named.push_back(c);
            parts[static_cast<std::size_t>(DatePartOfName(m_header[c]))].push_back(c);
        }
        if (named.size() > 1) {
            std::vector<std::size_t> draws;
            for (std::size_t c : named) {
                if (NamesTheDraw(m_header[c])) draws.push_back(c);
            }
            if (draws.size() != 1) {
                Problem(m_headerLine, "the header names " + std::to_string(named.size()) +
                                          " columns as dates (" + ColumnNames(named) +
                                          "), and none alone as the draw's; name only the "
                                          "draws' dates as Date");
                return false;
            }
            named = draws;
        }
        const auto& days = parts[static_cast<std::size_t>(DatePart::Day)];
        const auto& months = parts[static_cast<std::size_t>(DatePart::Month)];
        const auto& years = parts[static_cast<std::size_t>(DatePart::Year)];
        for (const auto& part : {days, months, years}) {
            m_datePartColumns.insert(m_datePartColumns.end(), part.begin(), part.end());
        }
        if (named.size() == 1) {
            m_date = DateColumns{named.front()};
            return true;
        }
        if (days.size() == 1 && months.size() == 1 && years.size() == 1) {
            m_date = DateColumns{years.front(), true, months.front(), days.front(), false};
            return true;
        }
        for (std::size_t c = 0; c < m_width; ++c) {
            if (most(counts.dates[c])) {
                m_date = DateColumns{c};
                return true;
            }
        }
        for (std::size_t c = 0; c < m_width; ++c) {
            if (!every(counts.years[c])) continue;
            // Before the year, day and month in an order the dates tell; after it month, day.
            if (c >= 2 && ((every(counts.months[c - 2]) && every(counts.days[c - 1])) ||
                           (every(counts.days[c - 2]) && every(counts.months[c - 1])))) {
                m_date = DateColumns{c, true, c - 2, c - 1, true};
                return true;
            }
            if (c + 2 < m_width && every(counts.months[c + 1]) && every(counts.days[c + 2])) {
                m_date = DateColumns{c, true, c + 1, c + 2, false};
                return true;
            }
        }
        for (std::size_t c = 0; c < m_width; ++c) {
            if (!most(counts.dates[c] + counts.dateLike[c])) continue;
            for (const Row& row : m_rows) {
                if (!FullWidth(row) || !LooksLikeWrittenDate(Fields(row)[c])) continue;
                Problem(row.line, "column " + QuotedColumn(c) +
                                      " holds what looks like dates in a form that is not "
                                      "read, such as " +
                                      Shown(Fields(row)[c]) + "; dates are read as " +
                                      std::string(kDateForms));
                return false;
            }
        }
        return true;
    }

    // A column as a message names it: 'Draw Date' by its header name, else column 3.
    std::string QuotedColumn(std::size_t c) const {
        if (m_useHeader && !m_header[c].empty()) return "'" + ColumnName(c) + "'";
        return std::to_string(c + 1);
    }

    bool IsDateColumn(std::size_t c) const {
        return m_date &&
               (m_date->column == c || (m_date->split && (m_date->a == c || m_date->b == c)));
    }

    // The five columns the header names as the draw's numbers (Ball 1..Ball 5 of one word);
    // empty where no one word names exactly those five.
    std::optional<std::array<std::size_t, kNumbersPerDraw>> NamedNumberColumns() const {
        if (!m_useHeader) return std::nullopt;
        std::vector<std::pair<BallName, std::size_t>> named;
        for (std::size_t c = 0; c < m_width; ++c) {
            BallName ball = BallNameOf(m_header[c]);
            if (ball.number != 0) named.emplace_back(std::move(ball), c);
        }
        std::optional<std::array<std::size_t, kNumbersPerDraw>> found;
        std::vector<std::string> words;
        for (const auto& [ball, c] : named) {
            if (std::find(words.begin(), words.end(), ball.word) != words.end()) continue;
            words.push_back(ball.word);
            std::array<int, 10> seen{};
            std::array<std::size_t, kNumbersPerDraw> columns{};
            for (const auto& [other, column] : named) {
                if (other.word != ball.word) continue;
                ++seen[other.number];
                if (other.number <= kNumbersPerDraw) columns[other.number - 1] = column;
            }
            bool exact = true;
            for (int n = 1; n < 10; ++n) exact = exact && seen[n] == (n <= kNumbersPerDraw ? 1 : 0);
            if (!exact) continue;
            if (found) return std::nullopt;  // two words name five numbers each
            found = columns;
        }
        return found;
    }

    // Finds the date, index and number columns by their names and by what most lines hold.
    bool FindColumns() {
        const ColumnCounts counts = CountColumns();
        const auto most = [&](int count) { return 2 * count > counts.rows; };
        if (!FindDate(counts)) return false;
        for (std::size_t c = 0; c < m_width; ++c) {
            if (IsDateColumn(c)) continue;
            // Without a header, a first column that counts from 0 is the export's index.
            const bool countsFromZero = !m_useHeader && c == 0 && !m_rows.empty() &&
                                        FullWidth(m_rows.front()) &&
                                        Fields(m_rows.front())[0] == "0";
            if (HeaderNames(c, "index") || countsFromZero) {
                m_indexColumn = c;
                break;
            }
        }
        const auto free = [&](std::size_t c) {
            return !IsDateColumn(c) && m_indexColumn != c &&
                   std::find(m_datePartColumns.begin(), m_datePartColumns.end(), c) ==
                       m_datePartColumns.end();
        };
        if (const auto named = NamedNumberColumns()) {
            m_numberColumns = *named;
        } else {
            std::vector<std::size_t> candidates;
            for (std::size_t c = 0; c < m_width; ++c) {
                if (free(c) && most(counts.balls[c])) candidates.push_back(c);
            }
            if (candidates.size() < kNumbersPerDraw) {
                Problem(0, "no five columns of numbers 1 to 35 found; expected " +
                               std::string(kHistoryCsvHeader) +
                               ", a date and five number columns, or lines of five numbers");
                return false;
            }
            if (candidates.size() > kNumbersPerDraw) {
                Problem(m_useHeader ? m_headerLine : 0,
                        std::to_string(candidates.size()) + " columns hold numbers 1 to 35 (" +
                            ColumnNames(candidates) +
                            ") and no header says which five are the draw's; name them Ball 1 "
                            "to Ball 5 in a header line");
                return false;
            }
            std::copy(candidates.begin(), candidates.end(), m_numberColumns.begin());
        }
        for (std::size_t c : m_numberColumns) m_result.numberColumns.push_back(ColumnName(c));
        if (m_date) {
            std::vector<std::size_t> columns{m_date->column};
            if (m_date->split) columns = {m_date->column, m_date->a, m_date->b};
            std::sort(columns.begin(), columns.end());
            for (std::size_t c : columns) m_result.dateColumns.push_back(ColumnName(c));
        }
        if (m_indexColumn) m_result.indexColumn = ColumnName(*m_indexColumn);
        for (std::size_t c = 0; c < m_width; ++c) {
            const bool number = std::find(m_numberColumns.begin(), m_numberColumns.end(), c) !=
                                m_numberColumns.end();
            if (!number && !IsDateColumn(c) && m_indexColumn != c) {
                m_result.ignoredColumns.push_back(ColumnName(c));
            }
        }
        return true;
    }

    // The date of a row as written: its one field, or its three.
    std::optional<WrittenDate> WrittenOf(const Row& row) const {
        const RowFields fields = Fields(row);
        if (!m_date->split) return ReadWrittenDate(fields[m_date->column]);
        const std::string_view year = fields[m_date->column];
        if ((year.size() != 4 && year.size() != 2) || !IsDecimalDigits(year)) return std::nullopt;
        WrittenDate written;
        written.year = *ParseDecimal(year);
        written.twoDigitYear = year.size() == 2;
        const std::string_view a = fields[m_date->a], b = fields[m_date->b];
        // A month's name settles the order for its line.
        const int monthOfA = MonthOfName(a), monthOfB = MonthOfName(b);
        int valueOfA = 0, valueOfB = 0;
        if (monthOfA != 0 && ParseCount(b, valueOfB)) {
            written.first = monthOfA;
            written.second = valueOfB;
        } else if (monthOfB != 0 && ParseCount(a, valueOfA)) {
            written.first = monthOfB;
            written.second = valueOfA;
        } else if (ParseCount(a, valueOfA) && ParseCount(b, valueOfB)) {
            written.first = valueOfA;
            written.second = valueOfB;
            written.orderOpen = m_date->orderOpen;
        } else {
            return std::nullopt;
        }
        return written;
    }

    // The date of a row as a message shows it: its field, or its three fields.
    std::string DateText(const Row& row) const {
        const RowFields fields = Fields(row);
        if (!m_date->split) return std::string(fields[m_date->column]);
        std::array<std::size_t, 3> columns{m_date->column, m_date->a, m_date->b};
        std::sort(columns.begin(), columns.end());
        return std::string(fields[columns[0]]) + "/" + std::string(fields[columns[1]]) + "/" +
               std::string(fields[columns[2]]);
    }

    std::string DateColumnText() const {
        if (!m_date->split) return QuotedColumn(m_date->column);
        std::array<std::size_t, 3> columns{m_date->column, m_date->a, m_date->b};
        std::sort(columns.begin(), columns.end());
        return QuotedColumn(columns[0]) + ", " + QuotedColumn(columns[1]) + " and " +
               QuotedColumn(columns[2]);
    }

    // Day first or month first where the dates leave it open: the file's own dates decide (a
    // number above 12 can only be a day), else the option; open everywhere stops the import.
    bool FindDateOrder(const std::vector<std::optional<WrittenDate>>& written) {
        int dayFirstLine = 0, monthFirstLine = 0, openLine = 0;
        std::string open;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (!written[r] || !written[r]->orderOpen) continue;
            if (openLine == 0) {
                openLine = m_rows[r].line;
                open = DateText(m_rows[r]);
            }
            if (written[r]->first > 12 && dayFirstLine == 0) dayFirstLine = m_rows[r].line;
            if (written[r]->second > 12 && monthFirstLine == 0) monthFirstLine = m_rows[r].line;
        }
        m_order = m_options.dateOrder;
        if (openLine == 0 || m_order != DateOrder::FromFile) return true;
        if (dayFirstLine != 0 && monthFirstLine != 0) {
            Problem(std::max(dayFirstLine, monthFirstLine),
                    "this date puts the " +
                        std::string(dayFirstLine > monthFirstLine ? "day" : "month") +
                        " first, but line " +
                        std::to_string(std::min(dayFirstLine, monthFirstLine)) + " puts the " +
                        (dayFirstLine > monthFirstLine ? "month" : "day") +
                        " first; the dates must share one order");
            return false;
        }
        if (dayFirstLine != 0) {
            m_order = DateOrder::DayFirst;
        } else if (monthFirstLine != 0) {
            m_order = DateOrder::MonthFirst;
        } else {
            Problem(0, "every date (such as " + Shown(open) + " on line " +
                           std::to_string(openLine) +
                           ") can be read day first or month first; say which with "
                           "--date-order dmy or --date-order mdy");
            return false;
        }
        return true;
    }

    // Every row's date, or why it has none. False (with the problem) where the file as a whole
    // cannot be dated: a date column of which no date is read, an order or a century not told.
    bool ReadDates(std::vector<DayReading>& dates, std::vector<bool>& unread) {
        std::vector<std::optional<WrittenDate>> written(m_rows.size());
        const Row* firstRow = nullptr;
        bool anyRead = false;
        const Row* twoDigitRow = nullptr;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (!FullWidth(m_rows[r])) continue;
            if (!firstRow) firstRow = &m_rows[r];
            written[r] = WrittenOf(m_rows[r]);
            anyRead = anyRead || written[r].has_value();
            if (written[r] && written[r]->twoDigitYear && !twoDigitRow) twoDigitRow = &m_rows[r];
        }
        if (firstRow && !anyRead) {
            Problem(firstRow->line, "no date of column " + DateColumnText() + " is read, such as " +
                                        Shown(DateText(*firstRow)) + "; dates are read as " +
                                        std::string(kDateForms));
            return false;
        }
        if (!FindDateOrder(written)) return false;
        if (twoDigitRow && !m_options.centuryPivot) {
            Problem(twoDigitRow->line,
                    "date " + Shown(DateText(*twoDigitRow)) + " of column " + DateColumnText() +
                        " has a two-digit year; say which century with --century-pivot YY "
                        "(years YY to 99 are 19YY, those below YY are 20YY)");
            return false;
        }
        dates.assign(m_rows.size(), DayReading{});
        unread.assign(m_rows.size(), false);
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (!FullWidth(m_rows[r])) continue;
            if (!written[r]) {
                unread[r] = true;
                continue;
            }
            dates[r] = DayOfWrittenDate(*written[r], m_order, m_options.centuryPivot);
        }
        return true;
    }

    // Why the date of a row is not taken.
    void BadDate(const Row& row, const DayReading& reading, bool unread) {
        const std::string text = DateText(row);
        if (unread) {
            Problem(row.line,
                    "date " + Shown(text) + " is not a date such as " + std::string(kDateForms));
        } else if (reading.fault == DateFault::WrongWeekday) {
            Problem(row.line, "date " + Shown(text) +
                                  " names another weekday: " + DrawIsoDate(*reading.date) +
                                  " is a " + std::string(reading.date->WeekdayName()));
        } else {
            const std::optional<WrittenDate> written = WrittenOf(row);
            const bool open = written && written->orderOpen;
            Problem(row.line, "date " + Shown(text) + " is not a day of the calendar" +
                                  (open ? m_order == DateOrder::DayFirst ? " read day first"
                                                                         : " read month first"
                                        : ""));
        }
    }

    void Analyse() {
        if (!FindLayout()) {
            // Too few fields on most lines: each line is reported for itself below.
            m_width = kNumbersPerDraw;
            for (std::size_t j = 0; j < kNumbersPerDraw; ++j) m_numberColumns[j] = j;
        } else if (!FindColumns()) {
            return;
        } else if (!m_date && DatesAsGiven() && !m_rows.empty()) {
            Problem(m_rows.front().line,
                    "no column holds dates, but " +
                        (m_options.schedule == ScheduleCheck::DatesAsGiven
                             ? std::string("--dates-as-given asks for the file's dates")
                             : "line " + std::to_string(m_commentLine) +
                                   " says the file's dates are as given") +
                        "; dates are read as " + std::string(kDateForms));
            return;
        }
        m_result.datesAsGiven = m_date && DatesAsGiven();

        // Dates first, so that a newest-first file is read in reverse.
        std::vector<DayReading> dates;
        std::vector<bool> unread;
        if (m_date) {
            m_result.hasDates = true;
            if (!ReadDates(dates, unread)) return;
            std::optional<DrawDate> first, last;
            for (const DayReading& reading : dates) {
                if (!reading.date || reading.fault != DateFault::None) continue;
                if (!first) first = reading.date;
                last = reading.date;
            }
            if (first && IsBefore(*last, *first)) {
                m_result.newestFirst = true;
                std::reverse(m_rows.begin(), m_rows.end());
                std::reverse(dates.begin(), dates.end());
                std::reverse(unread.begin(), unread.end());
            }
        }

        DrawIndex expected = 0;
        std::optional<DrawDate> previous;
        int previousDay = 0;
        int previousLine = 0;
        for (std::size_t r = 0; r < m_rows.size(); ++r, ++expected) {
            const Row& row = m_rows[r];
            if (!FullWidth(row)) {
                WrongWidth(row);
                continue;
            }
            if (m_indexColumn) CheckIndex(row.line, Fields(row)[*m_indexColumn], expected);
            if (m_date) {
                if (!dates[r].date || dates[r].fault != DateFault::None) {
                    BadDate(row, dates[r], unread[r]);
                } else {
                    const DrawDate date = *dates[r].date;
                    const int day = DayNumber(date);
                    if (!IsWithinDrawDays(date)) {
                        Problem(row.line, "date " + DrawIsoDate(date) + " is outside " +
                                              DrawDaysText() + ", the days a draw may fall on");
                    } else if (previous && day <= previousDay) {
                        OutOfOrder(row.line, previousLine, date, *previous);
                    } else if (!DatesAsGiven()) {
                        CheckScheduleDate(row.line, DateText(row), date, expected, !m_indexColumn);
                    }
                    previous = date;
                    previousDay = day;
                    previousLine = row.line;
                    m_result.dates.push_back(date);
                }
            }
            ReadNumbers(row);
        }
        const int count = static_cast<int>(m_rows.size());
        if (count < DrawHistory::kRingSlots) {
            Problem(0, "holds " + std::to_string(count) + (count == 1 ? " draw" : " draws") +
                           "; a history needs at least " + std::to_string(DrawHistory::kRingSlots));
        }
        if (!m_result.problems.empty()) return;
        if (!m_date) {
            for (DrawIndex d = 0; d < count; ++d) m_result.dates.push_back(DrawCalendar(d));
        } else if (DatesAsGiven()) {
            FindOffSchedule();
        }
    }

    void WrongWidth(const Row& row) {
        const std::size_t n = Fields(row).size();
        if (m_useHeader) {
            Problem(row.line,
                    std::to_string(n) + " fields where the header has " + std::to_string(m_width));
        } else if (m_width <= kNumbersPerDraw + 2) {
            // Up to seven fields are an index, a date and five numbers at most, so the message can
            // name the expected line; wider files are compared with their other lines.
            Problem(row.line, std::to_string(n) + (n == 1 ? " field" : " fields") +
                                  "; expected five numbers, optionally after an index "
                                  "and a date");
        } else {
            Problem(row.line, std::to_string(n) + (n == 1 ? " field" : " fields") +
                                  " where the other lines have " + std::to_string(m_width));
        }
    }

    void ReadNumbers(const Row& row) {
        DrawRecord record;
        bool good = true;
        for (int i = 0; i < kNumbersPerDraw; ++i) {
            const std::string_view field = Fields(row)[m_numberColumns[i]];
            int value = 0;
            if (!ParseCount(field, value)) {
                Problem(row.line, field.empty() ? "an empty field where a number belongs"
                                                : Shown(field) + " is not a number");
                // Goes on to the next field, so each bad number in the line gets its own message.
                good = false;
                continue;
            }
            if (value < kLowestNumber || value > kHighestNumber) {
                Problem(row.line, std::to_string(value) + " is outside 1 to 35");
                good = false;
                continue;
            }
            if (record.Contains(value)) {
                Problem(row.line, "number " + std::to_string(value) + " appears twice");
                good = false;
                continue;
            }
            record.numbers[i] = static_cast<std::uint8_t>(value);
        }
        // A problem on any line so far ends the collecting, because Finish would drop the draws
        // anyway.
        if (good && m_result.problems.empty()) m_result.draws.push_back(record);
    }

    // Two draws on one day name the line that comes second in the file.
    void OutOfOrder(int line, int previousLine, const DrawDate& date, const DrawDate& previous) {
        if (date == previous) {
            Problem(std::max(line, previousLine), "a second draw on " + DrawIsoDate(date) +
                                                      " (line " +
                                                      std::to_string(std::min(line, previousLine)) +
                                                      " has the first); a day has one draw");
            return;
        }
        Problem(line, "date " + DrawIsoDate(date) + " comes before " + DrawIsoDate(previous) +
                          " of line " + std::to_string(previousLine) +
                          "; the dates must rise from draw to draw");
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
            // With index 7 where 5 was expected, expected becomes 7 and the loop raises it to 8
            // for the next line. An index past the calendar is not followed.
            if (index < DrawHistory::kMaxDraws) expected = index;
        }
    }

    // Without an index column a date that belongs to a nearby draw tells of a missing or extra
    // draw; the lines after it are read from that draw on.
    void CheckScheduleDate(int lineNumber, std::string_view field, const DrawDate& date,
                           DrawIndex& expected, bool resync) {
        if (expected >= kCalendarIndexLimit) return;  // already reported as past the calendar
        const DrawDate scheduled = DrawCalendar(expected);
        if (date == scheduled) return;
        // The date as written, and as a date when it is written otherwise.
        const std::string iso = DrawIsoDate(date);
        const std::string given = field == iso ? iso : std::string(field) + " (" + iso + ")";
        if (resync) {
            constexpr int kNearby = 50;
            // Nearer draws are tried first, and the later one of each pair before the earlier, so
            // the smallest shift that explains the date wins. If draw 10's line bears draw 11's
            // date, expected becomes 11 and the next line is read as draw 12.
            for (int distance = 1; distance <= kNearby; ++distance) {
                for (DrawIndex other : {expected + distance, expected - distance}) {
                    if (other < 0 || other >= kCalendarIndexLimit) continue;
                    if (date != DrawCalendar(other)) continue;
                    Problem(lineNumber, "date " + given + " is the schedule's date of draw " +
                                            std::to_string(other) + ", but this line is draw " +
                                            std::to_string(expected) +
                                            ": a draw is missing or extra before this line");
                    expected = other;
                    return;
                }
            }
        }
        // No nearby draw explains the date, or an index column rules out moving: expected stays as
        // it is, and the next line is checked against the following draw.
        Problem(lineNumber, "date " + (field == iso ? Shown(field) : given) +
                                " is not the schedule's date " + DrawIsoDate(scheduled) +
                                " of draw " + std::to_string(expected) +
                                "; --dates-as-given takes the file's dates");
    }

    // The file's dates against the schedule's days between its first and last draw: between
    // the same two draws on scheduled days, a draw off the days stands for the nearest
    // scheduled day without a draw within six days of it (the earlier of two as near), as a
    // moved draw; what is left is a skipped day or an extra draw.
    void FindOffSchedule() {
        const std::vector<DrawDate>& dates = m_result.dates;
        const int firstDay = DayNumber(dates.front());
        const int lastDay = DayNumber(dates.back());
        std::vector<DrawDate> scheduled;
        for (DrawIndex k = 0; k < kCalendarIndexLimit; ++k) {
            const DrawDate date = DrawCalendar(k);
            const int day = DayNumber(date);
            if (day > lastDay) break;
            if (day >= firstDay) scheduled.push_back(date);
        }
        std::vector<std::size_t> offDraws;     // indices into dates
        std::vector<std::size_t> skippedDays;  // indices into scheduled
        const auto flush = [&](std::size_t nextDraw) {
            // In date order, each draw takes the nearest skipped day within kMovedDays that
            // no draw before it took; the skipped days it passes over stay skipped.
            constexpr int kMovedDays = 6;
            std::vector<OffScheduleDraw> found;
            std::vector<std::size_t> unpaired;
            std::size_t k = 0;
            for (std::size_t o = 0; o < offDraws.size(); ++o) {
                const int day = DayNumber(dates[offDraws[o]]);
                while (k < skippedDays.size() &&
                       DayNumber(scheduled[skippedDays[k]]) < day - kMovedDays) {
                    unpaired.push_back(skippedDays[k++]);
                }
                std::optional<std::size_t> nearest;
                for (std::size_t j = k; j < skippedDays.size() &&
                                        DayNumber(scheduled[skippedDays[j]]) <= day + kMovedDays;
                     ++j) {
                    const int distance = std::abs(DayNumber(scheduled[skippedDays[j]]) - day);
                    if (!nearest ||
                        distance < std::abs(DayNumber(scheduled[skippedDays[*nearest]]) - day)) {
                        nearest = j;
                    }
                }
                OffScheduleDraw off;
                off.index = static_cast<DrawIndex>(offDraws[o]);
                off.date = dates[offDraws[o]];
                off.line = m_rows[offDraws[o]].line;
                if (nearest) {
                    while (k < *nearest) unpaired.push_back(skippedDays[k++]);
                    off.kind = OffScheduleKind::Moved;
                    off.scheduled = scheduled[skippedDays[k++]];
                } else {
                    off.kind = OffScheduleKind::Extra;
                }
                found.push_back(off);
            }
            while (k < skippedDays.size()) unpaired.push_back(skippedDays[k++]);
            skippedDays = std::move(unpaired);
            std::size_t after = 0;  // the first off draw after the skipped day
            for (const std::size_t skipped : skippedDays) {
                OffScheduleDraw off;
                off.kind = OffScheduleKind::Skipped;
                off.date = scheduled[skipped];
                while (after < offDraws.size() && !IsBefore(off.date, dates[offDraws[after]])) {
                    ++after;
                }
                off.index =
                    static_cast<DrawIndex>(after < offDraws.size() ? offDraws[after] : nextDraw);
                found.push_back(off);
            }
            std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
                return DayNumber(a.date) < DayNumber(b.date);
            });
            m_result.offSchedule.insert(m_result.offSchedule.end(), found.begin(), found.end());
            offDraws.clear();
            skippedDays.clear();
        };
        std::size_t s = 0;
        for (std::size_t d = 0; d < dates.size(); ++d) {
            const int day = DayNumber(dates[d]);
            while (s < scheduled.size() && DayNumber(scheduled[s]) < day) {
                skippedDays.push_back(s++);
            }
            if (s < scheduled.size() && DayNumber(scheduled[s]) == day) {
                flush(d);
                ++s;
            } else {
                offDraws.push_back(d);
            }
        }
        flush(dates.size());
    }

    CsvReadOptions m_options;
    CsvReadResult m_result;
    std::vector<std::string_view> m_fields;  // of the line being read, kept for its capacity
    std::vector<Row> m_rows;
    std::string m_text;  // the fields of every row, one after another
    std::vector<std::uint32_t> m_starts;
    std::vector<std::uint32_t> m_lengths;
    std::vector<std::string> m_header;
    int m_headerLine = 0;
    bool m_useHeader = false;
    bool m_commentSaysAsGiven = false;
    int m_commentLine = 0;
    std::size_t m_width = kNumbersPerDraw;
    std::optional<DateColumns> m_date;
    std::vector<std::size_t> m_datePartColumns;  // named day, month or year: never numbers
    std::optional<std::size_t> m_indexColumn;
    std::array<std::size_t, kNumbersPerDraw> m_numberColumns{};
    DateOrder m_order = DateOrder::FromFile;
    int m_lineNumber = 0;
    bool m_stopped = false;
    bool m_seenContent = false;
};

}  // namespace

namespace {

// Appends a whole number in decimal without a temporary string: an export writes up to
// 28,000 lines of six.
void AppendNumber(std::string& text, unsigned value) {
    // Ten digits are enough for a 32-bit value, so to_chars has room and its error is not looked
    // at. It writes no closing null, hence the end taken from written.ptr.
    char digits[12];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, written.ptr);
}

}  // namespace

std::string WriteHistoryCsv(std::span<const DrawRecord> archive) {
    std::vector<DrawDate> dates;
    dates.reserve(archive.size());
    for (std::size_t d = 0; d < archive.size(); ++d) {
        // The position in the archive is the draw's index, so the archive must start at the
        // calendar's first draw.
        dates.push_back(DrawCalendar(static_cast<DrawIndex>(d)));
    }
    return WriteHistoryCsv(archive, dates);
}

std::string WriteHistoryCsv(std::span<const DrawRecord> archive, std::span<const DrawDate> dates) {
    assert(dates.size() == archive.size());
    std::string text;
    for (std::size_t d = 0; d < dates.size(); ++d) {
        if (dates[d] == DrawCalendar(static_cast<DrawIndex>(d))) continue;
        text = std::string(kDatesAsGivenComment) + '\n';
        break;
    }
    text += kHistoryCsvHeader;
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
    explicit Lines(const CsvReadOptions& options) : m_reader(options) {}

    // A line ends at LF, at CR, or at CR LF (one end, even where a piece ends between them).
    bool Feed(std::string_view bytes) {
        while (!bytes.empty() && !m_reader.Stopped()) {
            if (m_afterCr) {
                m_afterCr = false;
                if (bytes.front() == '\n') {
                    bytes.remove_prefix(1);
                    continue;
                }
            }
            std::size_t end = 0;
            while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
            const std::string_view piece = bytes.substr(0, end);
            // One more for the byte order mark of line 1.
            if (m_partial.size() + piece.size() > kLongestCsvLine + kByteOrderMark.size()) {
                m_reader.TooLong(m_reader.LineNumber() + 1);
                break;
            }
            if (end == bytes.size()) {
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
            m_afterCr = bytes[end] == '\r';
            bytes.remove_prefix(end + 1);
        }
        return !m_reader.Stopped();
    }

    CsvReadResult Finish() {
        // A last line without a line end is still waiting here. An empty m_partial means the text
        // ended with a line end, and no further line is counted.
        if (!m_reader.Stopped() && !m_partial.empty()) m_reader.TakeLine(m_partial);
        m_partial.clear();
        return m_reader.Finish();
    }

  private:
    Reader m_reader;
    std::string m_partial;   // the start of a line whose end has not come yet
    bool m_afterCr = false;  // the last piece ended a line with CR: an LF next is its end too
};

HistoryCsvReader::HistoryCsvReader(const CsvReadOptions& options)
    : m_lines(std::make_unique<Lines>(options)) {}
// Defined here, where Lines is a complete type, which unique_ptr needs to delete it.
HistoryCsvReader::~HistoryCsvReader() = default;

bool HistoryCsvReader::Feed(std::string_view bytes) {
    return m_lines->Feed(bytes);
}

CsvReadResult HistoryCsvReader::Finish() {
    return m_lines->Finish();
}

ImportedHistory MakeImportedHistory(std::string fileName, const CsvReadResult& read) {
    // Finish empties the lists of a result with problems, so callers ask Ok() first; under NDEBUG
    // nothing here checks it.
    assert(read.Ok());
    ImportSummary summary;
    summary.fileName = std::move(fileName);
    summary.lineCount = read.lineCount;
    summary.drawCount = static_cast<int>(read.draws.size());
    summary.offScheduleCount = static_cast<int>(read.offSchedule.size());
    return {DrawHistory::FromArchive(read.draws, read.dates), std::move(summary), read.offSchedule};
}

std::string_view OffScheduleKindName(OffScheduleKind kind) {
    switch (kind) {
        case OffScheduleKind::Moved:
            return "moved";
        case OffScheduleKind::Extra:
            return "extra";
        case OffScheduleKind::Skipped:
            return "skipped";
    }
    // Reached only by a value outside the enumeration; without a default in the switch a compiler
    // can still warn of a kind that is not handled.
    return "extra";
}

std::string OffScheduleText(const OffScheduleDraw& off) {
    // A skipped day has no line in the file, and its text below uses none.
    const std::string line = off.line > 0 ? " (line " + std::to_string(off.line) + ")" : "";
    switch (off.kind) {
        case OffScheduleKind::Moved:
            return "draw " + std::to_string(off.index) + " on " + DrawIsoDate(off.date) + line +
                   ", moved from the scheduled " + DrawIsoDate(off.scheduled);
        case OffScheduleKind::Extra:
            return "draw " + std::to_string(off.index) + " on " + DrawIsoDate(off.date) + line +
                   ", an extra draw on a day without one scheduled";
        case OffScheduleKind::Skipped:
            return "skipped: no draw on the scheduled " + DrawIsoDate(off.date) + ", before draw " +
                   std::to_string(off.index);
    }
    return {};
}

std::string TakenColumnsText(const CsvReadResult& read) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string text;
    if (!read.dateColumns.empty()) text = "date from " + joined(read.dateColumns) + "; ";
    text += "numbers from " + joined(read.numberColumns);
    if (!read.indexColumn.empty()) text += "; index from " + read.indexColumn;
    return text;
}

CsvReadResult ReadHistoryCsv(std::string_view text, const CsvReadOptions& options) {
    HistoryCsvReader reader(options);
    // The result can be ignored: if reading stopped, the reason is already among the problems that
    // Finish returns.
    reader.Feed(text);
    return reader.Finish();
}

}  // namespace kelvara