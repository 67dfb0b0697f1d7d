/*
 * Reads a draw history from separated text and writes one back as CSV. Bytes arrive in pieces and
 * are cut into lines, whose fields are first stored unjudged, because the columns, the order of
 * slashed dates and the direction of the file can be told only from the lines together. The
 * analysis then runs once, at the end. Problems are collected with their line numbers instead of
 * being thrown, and a result with a problem carries no draws. Feed the reader until it returns
 * false or the bytes end, then finish it once.
 */
#include "history/csv_history.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <climits>
#include <optional>

#include "history/decimal_text.h"
#include "history/draw_history.h"

namespace kelvara {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Fields split by commas or semicolons where the line has them, else by tabs, else by runs of
// blanks. Blanks around a field belong to the separator, so "1, 2" is two fields, "1,,2" has
// an empty one and "Ball 1,Ball 2" keeps its names whole.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    // The fields are views into line and hold only as long as its bytes do.
    fields.clear();
    const auto trimmed = [](std::string_view field) {
        while (!field.empty() && IsBlank(field.front())) field.remove_prefix(1);
        while (!field.empty() && IsBlank(field.back())) field.remove_suffix(1);
        // The quotes go after the blanks outside them; a field that is one lone quote character
        // fails the size test and stays as it is.
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            field = field.substr(1, field.size() - 2);
        }
        return field;
    };
    // One pass each, character by character: find_first_of calls memchr per character.
    const auto findFrom = [line](std::size_t from, bool hard) {
        for (std::size_t i = from; i < line.size(); ++i) {
            const char c = line[i];
            if (hard ? (c == ',' || c == ';') : c == '\t') return i;
        }
        return std::string_view::npos;
    };
    // One comma or semicolon anywhere decides for the whole line; a tab beside it is then a blank
    // to trim, so "1,<tab>2" gives "1" and "2".
    const bool hard = findFrom(0, true) != std::string_view::npos;
    if (!hard && findFrom(0, false) == std::string_view::npos) {
        // Runs of blanks never make an empty field, at the ends of the line either, unlike the
        // separators below.
        std::size_t i = 0;
        for (;;) {
            while (i < line.size() && IsBlank(line[i])) ++i;
            if (i >= line.size()) break;
            const std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i])) ++i;
            fields.push_back(trimmed(line.substr(start, i - start)));
        }
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = findFrom(start, hard);
        // At the last field end is npos, and substr cuts the huge length down to what is left. A
        // line ending in a separator gives one more, empty field.
        fields.push_back(trimmed(line.substr(start, end - start)));
        if (end == std::string_view::npos) break;
        start = end + 1;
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

// Data fields (numbers, dates) start with a digit; a header's names start with a letter.
bool LooksLikeHeader(const std::vector<std::string_view>& fields) {
    // One name is enough. An empty field decides nothing, and "18-Nov-1994" starts with a digit,
    // so a first line of data is not taken for a header.
    for (auto field : fields) {
        if (!field.empty() && IsLetter(field.front())) return true;
    }
    return false;
}

// An index from 1 to 35 passes as well, so FindColumns asks for most lines of a column and not for
// one field.
bool IsBall(std::string_view field) {
    int value = 0;
    return ParseCount(field, value) && value >= kLowestNumber && value <= kHighestNumber;
}

// The shapes a published date comes in.
enum class DateShape { None, Iso, MonthName, Slashed, Compact };

// What the three numbers mean depends on shape. They can hold leftovers of a failed attempt while
// shape is None, so shape is looked at first.
struct DateParts {
    DateShape shape = DateShape::None;
    int first = 0;   // year (Iso, Compact), day (MonthName), first number (Slashed)
    int second = 0;  // month (Iso, Compact, MonthName), second number (Slashed)
    int third = 0;   // day (Iso, Compact), year (MonthName, Slashed)
};

// Splits "a<sep>b<sep>c" into its digits-only parts with the given lengths (min..max each).
bool SplitDigits(std::string_view field, char separator, int& a, int& b, int& c, std::size_t aMax,
                 std::size_t bMax, std::size_t cLength) {
    const std::size_t p = field.find(separator);
    if (p == std::string_view::npos) return false;
    const std::size_t q = field.find(separator, p + 1);
    if (q == std::string_view::npos) return false;
    const std::string_view x = field.substr(0, p);
    const std::string_view y = field.substr(p + 1, q - p - 1);
    const std::string_view z = field.substr(q + 1);
    // The first two lengths are upper limits and the last is exact: with 2, 2 and 4, "1/2/1995"
    // passes and "1/2/95" does not.
    if (x.empty() || x.size() > aMax || y.empty() || y.size() > bMax || z.size() != cLength) {
        return false;
    }
    // a and b may already be written when a later part fails, so they mean nothing after a false.
    return ParseCount(x, a) && ParseCount(y, b) && ParseCount(z, c);
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "Nov", "nov" or "November": 11; 0 for anything else.
int MonthOfName(std::string_view name) {
    for (int m = 1; m <= 12; ++m) {
        const std::string_view full = MonthNames[m];
        // Three letters are compared with the start of each name; any other length must be that of
        // the full name, so "Sept" is no month.
        if (name.size() != 3 && name.size() != full.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            same = Lower(name[i]) == Lower(full[i]);
        }
        if (same) return m;
    }
    return 0;
}

DateParts ShapeOfDate(std::string_view field) {
    DateParts parts;
    // SplitDigits limits the year to at most four digits, so the first hyphen must also stand at
    // position 4: "1994-11-18" passes, "94-11-18" does not.
    if (SplitDigits(field, '-', parts.first, parts.second, parts.third, 4, 2, 2) &&
        field.find('-') == 4) {
        parts.shape = DateShape::Iso;
    } else if (SplitDigits(field, '/', parts.first, parts.second, parts.third, 2, 2, 4)) {
        parts.shape = DateShape::Slashed;
    } else if (field.size() == 8 && ParseCount(field, parts.first)) {
        // first holds all eight digits until the last step, so it is divided last: 20081004 gives
        // month 10, day 4, then year 2008.
        parts.second = parts.first / 100 % 100;
        parts.third = parts.first % 100;
        parts.first /= 10000;
        parts.shape = DateShape::Compact;
    } else {
        const std::size_t p = field.find('-');
        // A missing first hyphen is passed on as npos; npos + 1 would wrap to 0 and search from
        // the start again.
        const std::size_t q = p == std::string_view::npos ? p : field.find('-', p + 1);
        // In "18-Nov-1994" p is 2 and q is 6, which leaves 11 - 6 - 1 = 4 characters for the year.
        if (q != std::string_view::npos && p >= 1 && p <= 2 && field.size() - q - 1 == 4 &&
            ParseCount(field.substr(0, p), parts.first) &&
            ParseCount(field.substr(q + 1), parts.third)) {
            parts.second = MonthOfName(field.substr(p + 1, q - p - 1));
            if (parts.second != 0) parts.shape = DateShape::MonthName;
        }
    }
    return parts;
}

bool LooksLikeDate(std::string_view field) {
    const DateParts parts = ShapeOfDate(field);
    if (parts.shape == DateShape::None) return false;
    if (parts.shape == DateShape::Slashed) {
        // The order is not known yet, so it is enough that one of the two numbers can be a month:
        // 18/11/1994 and 11/18/1994 pass, 18/19/1994 does not.
        return parts.first >= 1 && parts.second >= 1 && (parts.first <= 12 || parts.second <= 12);
    }
    if (parts.shape == DateShape::Compact) {
        // Eight digits could be some other number, so the ranges are checked here: 12345678 would
        // be the year 1234 and is no date.
        return parts.first >= 1900 && parts.first <= 2199 && parts.second >= 1 &&
               parts.second <= 12 && parts.third >= 1 && parts.third <= 31;
    }
    // The other two shapes pass without a check of the day, so a wrong date such as 1994-11-31
    // still counts towards a date column.
    return true;
}

std::optional<DrawDate> DateOfParts(const DateParts& parts, DateOrder order) {
    switch (parts.shape) {
        case DateShape::Iso:
        case DateShape::Compact:
            return MakeDrawDate(parts.first, parts.second, parts.third);
        case DateShape::MonthName:
            return MakeDrawDate(parts.third, parts.second, parts.first);
        case DateShape::Slashed:
            if (order == DateOrder::MonthFirst) {
                return MakeDrawDate(parts.third, parts.first, parts.second);
            }
            // Any order but MonthFirst is read as day first. FromFile does not get here with a
            // slashed date, because Analyse calls FindDateOrder before it reads dates.
            return MakeDrawDate(parts.third, parts.second, parts.first);
        case DateShape::None:
            break;
    }
    return std::nullopt;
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

// Works in two phases on the same members. TakeLine fills the rows and their text; Finish then has
// Analyse settle the width, the columns and the date order, each step needing the one before, and
// only then read values. Nothing is reset afterwards, so a reader serves one file.
class Reader {
  public:
    explicit Reader(const CsvReadOptions& options) : m_options(options) {}

    // Takes one line without its end. False once reading has stopped.
    bool TakeLine(std::string_view line) {
        if (m_stopped) return false;
        // Blank lines, comments and the header are counted too, so the numbers in messages are
        // those of the file's lines.
        ++m_lineNumber;
        if (m_lineNumber == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
            line.remove_prefix(kByteOrderMark.size());
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The exact limit, once the mark and the CR are gone: Feed lets four bytes more through
        // for those two, which this line may not have had.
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

    void ReadLine(int lineNumber, std::string_view line) {
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first])) ++first;
        // Skipped before m_seenContent is set, so a header may still follow blank lines and
        // comments.
        if (first == line.size() || line[first] == '#') return;

        SplitFields(line, m_fields);
        if (!m_seenContent) {
            // Set whether or not this line is a header: a later line with names in it is stored as
            // a row and judged like the others.
            m_seenContent = true;
            if (LooksLikeHeader(m_fields)) {
                m_headerLine = lineNumber;
                // Copied into strings, because m_fields points into the caller's line.
                m_header.assign(m_fields.begin(), m_fields.end());
                return;
            }
        }
        // Tested before the row is added, so exactly kMaxDraws draws are accepted and the next
        // line of content stops the reading.
        if (static_cast<int>(m_rows.size()) == DrawHistory::kMaxDraws) {
            Problem(lineNumber, "draw " + std::to_string(DrawHistory::kMaxDraws + 1) +
                                    " of the file is more than the calendar supports (" +
                                    std::to_string(DrawHistory::kMaxDraws) +
                                    " draws); read no further");
            m_stopped = true;
            return;
        }
        // A row keeps positions and not views, because m_text moves when it grows. The line "1, 2"
        // adds "12" to the text, with two starts one apart and two lengths of 1.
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

    // The name of column c for the summary.
    std::string ColumnName(std::size_t c) const {
        if (m_useHeader && !m_header[c].empty()) return m_header[c];
        return "column " + std::to_string(c + 1);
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

    // Finds the date, index and number columns by what most lines hold in them.
    bool FindColumns() {
        const std::size_t width = m_width;
        std::vector<int> dates(width), balls(width);
        int rows = 0;
        for (const Row& row : m_rows) {
            // A line of another width has no vote, since its fields may stand in other columns.
            if (Fields(row).size() != width) continue;
            ++rows;
            for (std::size_t c = 0; c < width; ++c) {
                if (IsBall(Fields(row)[c])) {
                    ++balls[c];
                } else if (LooksLikeDate(Fields(row)[c])) {
                    ++dates[c];
                }
            }
        }
        // More than half: of 10 rows 6 are enough and 5 are not. A few bad fields therefore do not
        // hide a column, and are reported later at their own lines.
        const auto most = [rows](int count) { return 2 * count > rows; };
        for (std::size_t c = 0; c < width && !m_dateColumn; ++c) {
            // The first column that fits is taken. The name alone is enough, so a column named
            // date whose dates cannot be read leads to messages and not to a file without dates.
            if (HeaderNames(c, "date") || most(dates[c])) m_dateColumn = c;
        }
        for (std::size_t c = 0; c < width; ++c) {
            if (m_dateColumn == c) continue;
            // Without a header, a first column that counts from 0 is the export's index.
            const bool countsFromZero = !m_useHeader && c == 0 && !m_rows.empty() &&
                                        Fields(m_rows.front()).size() == width &&
                                        Fields(m_rows.front())[0] == "0";
            // A column of drawn numbers cannot start with 0, so the test on the first row takes
            // none of them away. The date column has been passed over above.
            if (HeaderNames(c, "index") || countsFromZero) {
                m_indexColumn = c;
                break;
            }
        }
        // An empty optional differs from every c, so a file without a date or index column leaves
        // all its columns free.
        const auto free = [&](std::size_t c) { return m_dateColumn != c && m_indexColumn != c; };
        std::vector<std::size_t> candidates;
        for (std::size_t c = 0; c < width; ++c) {
            if (free(c)) candidates.push_back(c);
        }
        // The first five adjacent columns of numbers 1..35; exactly five left are those.
        std::optional<std::size_t> start;
        // With five columns left there is nothing to choose, so they are taken without a vote, and
        // a bad field in them is reported at its line.
        if (candidates.size() == kNumbersPerDraw) {
            start = 0;
        } else {
            for (std::size_t k = 0; k + kNumbersPerDraw <= candidates.size() && !start; ++k) {
                bool run = true;
                for (std::size_t j = k; j < k + kNumbersPerDraw && run; ++j) {
                    // Neighbours in candidates must also be neighbours in the file: a date or
                    // index column between two of them breaks the run. The test j == k comes first
                    // because candidates[j - 1] would lie before the list when k is 0.
                    run = most(balls[candidates[j]]) &&
                          (j == k || candidates[j] == candidates[j - 1] + 1);
                }
                if (run) start = k;
            }
        }
        if (!start) {
            Problem(0, "no five adjacent columns of numbers 1 to 35 found; expected " +
                           std::string(kHistoryCsvHeader) +
                           ", a date and five number columns, or lines of five numbers");
            return false;
        }
        for (std::size_t j = 0; j < kNumbersPerDraw; ++j) {
            m_numberColumns[j] = candidates[*start + j];
        }
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            // For lines of a date and six numbers without a header, candidates are 1 to 6 and
            // start is 0: columns 1 to 5 are read, and the sixth number is listed as "column 7".
            if (k < *start || k >= *start + kNumbersPerDraw) {
                m_result.ignoredColumns.push_back(ColumnName(candidates[k]));
            }
        }
        return true;
    }

    // Day first or month first for slashed dates: the file's own dates decide (a number
    // above 12 can only be a day), else the option; ambiguous everywhere stops the import.
    bool FindDateOrder() {
        int dayFirstLine = 0, monthFirstLine = 0, slashedLine = 0;
        std::string_view slashed;
        for (const Row& row : m_rows) {
            if (Fields(row).size() != m_width) continue;
            const DateParts parts = ShapeOfDate(Fields(row)[*m_dateColumn]);
            if (parts.shape != DateShape::Slashed) continue;
            if (slashedLine == 0) {
                slashedLine = row.line;
                slashed = Fields(row)[*m_dateColumn];
            }
            // The first line that proves each order is kept, for the message: 18/11/1994 proves
            // day first, 11/18/1994 month first, and 05/06/1995 neither.
            if (parts.first > 12 && dayFirstLine == 0) dayFirstLine = row.line;
            if (parts.second > 12 && monthFirstLine == 0) monthFirstLine = row.line;
        }
        m_order = m_options.dateOrder;
        // An order given in the options is taken whatever the dates themselves show.
        if (slashedLine == 0 || m_order != DateOrder::FromFile) return true;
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
            Problem(0, "every date (such as " + Shown(slashed) + " on line " +
                           std::to_string(slashedLine) +
                           ") can be read day first or month first; say which with "
                           "--date-order dmy or --date-order mdy");
            return false;
        }
        return true;
    }

    void Analyse() {
        if (!FindLayout()) {
            // Too few fields on most lines: each line is reported for itself below.
            m_width = kNumbersPerDraw;
            // FindColumns is not run on this path, so no date or index column is set: a line of
            // five fields is read as five numbers, and any other goes to WrongWidth.
            for (std::size_t j = 0; j < kNumbersPerDraw; ++j) m_numberColumns[j] = j;
        } else if (!FindColumns()) {
            return;
        }
        if (m_dateColumn && !FindDateOrder()) return;

        // Dates first, so that a newest-first file is read in reverse.
        std::vector<std::optional<DrawDate>> dates(m_rows.size());
        if (m_dateColumn) {
            m_result.hasDates = true;
            for (std::size_t r = 0; r < m_rows.size(); ++r) {
                // Such a row keeps an empty date, like one whose date cannot be read; the loop
                // below checks the width first and so tells the two apart.
                if (Fields(m_rows[r]).size() != m_width) continue;
                dates[r] = DateOfParts(ShapeOfDate(Fields(m_rows[r])[*m_dateColumn]), m_order);
            }
            std::optional<DrawDate> first, last;
            for (const auto& date : dates) {
                if (!date) continue;
                if (!first) first = date;
                last = date;
            }
            // Only the first and last readable dates decide, so a single date out of place in the
            // middle does not turn the file round and is reported as out of order.
            if (first && IsBefore(*last, *first)) {
                m_result.newestFirst = true;
                // Rows and dates are matched by position, so both are reversed or neither.
                std::reverse(m_rows.begin(), m_rows.end());
                std::reverse(dates.begin(), dates.end());
            }
        }

        DrawIndex expected = 0;
        std::optional<DrawDate> previous;
        int previousDay = 0;
        int previousLine = 0;
        // expected rises for a line of the wrong width too, so that one bad line does not shift
        // the draws after it. The two checks below take it by reference and may set it anew.
        for (std::size_t r = 0; r < m_rows.size(); ++r, ++expected) {
            const Row& row = m_rows[r];
            if (Fields(row).size() != m_width) {
                WrongWidth(row);
                continue;
            }
            if (m_indexColumn) CheckIndex(row.line, Fields(row)[*m_indexColumn], expected);
            if (m_dateColumn) {
                const std::string_view field = Fields(row)[*m_dateColumn];
                if (!dates[r]) {
                    Problem(row.line, "date " + Shown(field) +
                                          " is not a date such as 1994-11-18, 18-Nov-1994, "
                                          "18/11/1994 or 20081004");
                } else {
                    const DrawDate date = *dates[r];
                    const int day = DayNumber(date);
                    // A date out of order is not compared with the schedule as well, so one
                    // mistake gives one message.
                    if (previous && day <= previousDay) {
                        OutOfOrder(row.line, previousLine, date, *previous);
                    } else if (m_options.schedule == ScheduleCheck::Required) {
                        // With an index column CheckIndex has already set expected, so the date
                        // may move it only when there is none.
                        CheckScheduleDate(row.line, field, date, expected, !m_indexColumn);
                    }
                    // Remembered even after a problem, so the next line is compared with this one
                    // and not with an older one.
                    previous = date;
                    previousDay = day;
                    previousLine = row.line;
                    m_result.dates.push_back(date);
                }
            }
            // Read even when the date was refused, so that the user sees all of a line's problems
            // in one run.
            ReadNumbers(row);
        }
        const int count = static_cast<int>(m_rows.size());
        // Rows with problems count as well, so a file of the right length is not also called too
        // short because of them.
        if (count < DrawHistory::kRingSlots) {
            Problem(0, "holds " + std::to_string(count) + (count == 1 ? " draw" : " draws") +
                           "; a history needs at least " + std::to_string(DrawHistory::kRingSlots));
        }
        if (!m_result.problems.empty()) return;
        if (!m_dateColumn) {
            for (DrawIndex d = 0; d < count; ++d) m_result.dates.push_back(DrawCalendar(d));
        } else if (m_options.schedule == ScheduleCheck::DatesAsGiven) {
            // Reached without any problem, so m_result.dates has one rising entry for each row and
            // is not empty, as FindOffSchedule needs.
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
    // the same two draws on scheduled days, a day without a draw and a draw off the days within
    // six days of it pair up as a moved draw; what is left is a skipped day or an extra draw.
    void FindOffSchedule() {
        const std::vector<DrawDate>& dates = m_result.dates;
        const int firstDay = DayNumber(dates.front());
        const int lastDay = DayNumber(dates.back());
        std::vector<DrawDate> scheduled;
        // The calendar is walked from its first draw and must rise with its index, since the loop
        // stops at the first day after the file's last draw.
        for (DrawIndex k = 0; k < kCalendarIndexLimit; ++k) {
            const DrawDate date = DrawCalendar(k);
            const int day = DayNumber(date);
            if (day > lastDay) break;
            if (day >= firstDay) scheduled.push_back(date);
        }
        std::vector<std::size_t> offDraws;     // indices into dates
        std::vector<std::size_t> skippedDays;  // indices into scheduled
        // Settles the stretch since the last draw on a scheduled day. Both lists rise in date, so
        // one pass pairs them and a skipped day is used at most once. nextDraw is the draw that
        // ends the stretch, or the number of draws at the end of the file.
        const auto flush = [&](std::size_t nextDraw) {
            // In date order, a draw within kMovedDays of a skipped day stands for it.
            constexpr int kMovedDays = 6;
            std::vector<OffScheduleDraw> found;
            std::vector<std::size_t> unpaired;
            std::size_t k = 0;
            for (std::size_t o = 0; o < offDraws.size(); ++o) {
                const int day = DayNumber(dates[offDraws[o]]);
                // Days too early for this draw are too early for the later ones as well. With day
                // numbers, a skipped 100 is given up for a draw on 107 (100 < 101) but pairs with
                // one on 106.
                while (k < skippedDays.size() &&
                       DayNumber(scheduled[skippedDays[k]]) < day - kMovedDays) {
                    unpaired.push_back(skippedDays[k++]);
                }
                OffScheduleDraw off;
                off.index = static_cast<DrawIndex>(offDraws[o]);
                off.date = dates[offDraws[o]];
                // Rows and dates still match by position here, so the line is right for a reversed
                // file too.
                off.line = m_rows[offDraws[o]].line;
                if (k < skippedDays.size() &&
                    DayNumber(scheduled[skippedDays[k]]) <= day + kMovedDays) {
                    off.kind = OffScheduleKind::Moved;
                    off.scheduled = scheduled[skippedDays[k++]];
                } else {
                    off.kind = OffScheduleKind::Extra;
                }
                found.push_back(off);
            }
            while (k < skippedDays.size()) unpaired.push_back(skippedDays[k++]);
            // From here on skippedDays holds just the days that no moved draw stands for, still in
            // date order.
            skippedDays = std::move(unpaired);
            std::size_t after = 0;  // the first off draw after the skipped day
            for (const std::size_t skipped : skippedDays) {
                OffScheduleDraw off;
                off.kind = OffScheduleKind::Skipped;
                off.date = scheduled[skipped];
                // after is not set back for the next day, because the skipped days rise.
                while (after < offDraws.size() && !IsBefore(off.date, dates[offDraws[after]])) {
                    ++after;
                }
                // A skipped day has no draw of its own and takes the index of the draw that
                // follows it, which its text gives as "before draw".
                off.index =
                    static_cast<DrawIndex>(after < offDraws.size() ? offDraws[after] : nextDraw);
                found.push_back(off);
            }
            // No two entries share a day, since off draws lie outside the schedule and skipped
            // days in it, so the order is fully determined.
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
            // Scheduled days before this draw that no earlier draw has matched went without one.
            while (s < scheduled.size() && DayNumber(scheduled[s]) < day) {
                skippedDays.push_back(s++);
            }
            if (s < scheduled.size() && DayNumber(scheduled[s]) == day) {
                // Flushed before the lists grow again, so that an off draw is not paired with a
                // skipped day on the far side of a regular draw.
                flush(d);
                ++s;
            } else {
                offDraws.push_back(d);
            }
        }
        // The last draw may be off the schedule itself, so the final stretch has no regular draw
        // to close it.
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
    // Lines count from 1, so 0 means that the file has no header.
    int m_headerLine = 0;
    bool m_useHeader = false;
    std::size_t m_width = kNumbersPerDraw;
    // Empty when the file has no such column, as is m_indexColumn.
    std::optional<std::size_t> m_dateColumn;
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
    // The loop reads dates by the archive's positions, and the assert is gone under NDEBUG, so
    // equal lengths are the caller's duty.
    assert(dates.size() == archive.size());
    std::string text(kHistoryCsvHeader);
    text += '\n';
    // A line with a five-digit index takes 5 + 1 + 10 + 5 x 3 + 1 = 32 bytes, so the text does not
    // have to grow again.
    text.reserve(text.size() + archive.size() * 32);
    for (std::size_t d = 0; d < archive.size(); ++d) {
        AppendNumber(text, static_cast<unsigned>(d));
        text += ',';
        text += DrawIsoDate(dates[d]);
        for (auto n : archive[d].numbers) {
            text += ',';
            // The numbers are bytes; appended directly, each would become a character and not its
            // digits.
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

    // A line that lies whole in one call is passed on without a copy; one cut by the end of the
    // bytes waits in m_partial. Feeding "1,2" and then "3,4" with a line end gives the line
    // "1,23,4".
    bool Feed(std::string_view bytes) {
        while (!bytes.empty() && !m_reader.Stopped()) {
            const std::size_t end = bytes.find('\n');
            const std::string_view piece = bytes.substr(0, end);
            // One more for a CR before the line end, and the byte order mark of line 1.
            if (m_partial.size() + piece.size() > kLongestCsvLine + 1 + kByteOrderMark.size()) {
                // The line has not been taken yet, so the reader has not counted it.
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
        // A last line without a line end is still waiting here. An empty m_partial means the text
        // ended with a line end, and no further line is counted.
        if (!m_reader.Stopped() && !m_partial.empty()) m_reader.TakeLine(m_partial);
        m_partial.clear();
        return m_reader.Finish();
    }

  private:
    Reader m_reader;
    std::string m_partial;  // the start of a line whose end has not come yet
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

CsvReadResult ReadHistoryCsv(std::string_view text, const CsvReadOptions& options) {
    HistoryCsvReader reader(options);
    // The result can be ignored: if reading stopped, the reason is already among the problems that
    // Finish returns.
    reader.Feed(text);
    return reader.Finish();
}

}  // namespace kelvara
