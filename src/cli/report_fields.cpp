/*
 * Collects a report as a list of declared entries plus rows of cells, then renders that one
 * description as JSON, aligned text or CSV. Declaring an entry hands back a small handle that
 * refers to it by index; rows store their cells against the same indexes, and FigureAt joins the
 * two for the writers. Sentences are filled as they are added, so a field must be declared and
 * named before a sentence uses it. Write checks the description in debug builds and then picks the
 * format; TableColumns and CsvColumns turn entries into output columns, while ToJson walks the
 * entries directly.
 */
#include "cli/report_fields.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <ostream>
#include <set>
#include <system_error>

#include "history/decimal_text.h"

namespace kelvara::cli {
namespace {

// As printf's %.{digits}g writes it in the C locale; to_chars is many times quicker, which a
// report of 600 rows of figures feels.
std::string Significant(double value, int digits) {
    // The longest text asked for here has ten digits with sign, point and exponent, as in
    // -1.234567891e-300: 17 characters, well within 48. to_chars writes no terminating zero, hence
    // the string is built from the two pointers.
    char text[48];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    assert(error == std::errc());
    return std::string(text, end);
}

std::string FourDigits(double value) {
    return Significant(value, 4);
}

// "chance.beyond_2sd.observed" is named beyond_2sd_observed.
std::string NameOfPath(std::string_view path) {
    // Only a leading "chance." goes: draw.chance.sd becomes draw_chance_sd. The paths chance.sd
    // and sd would both be named sd, which CheckDescription catches in debug builds.
    constexpr std::string_view kChance = "chance.";
    if (path.substr(0, kChance.size()) == kChance) path.remove_prefix(kChance.size());
    std::string name(path);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The value at a dotted path of `root`, made (as an object on the way) where it is not yet.
Json& At(Json& root, std::string_view path) {
    // Takes one key per step: chance.sd goes to chance, then sd. operator[] adds a missing key and
    // turns a null node into an object, but throws on a node that holds a number or a text, so no
    // path may run through another field's plain value. Assign to the result at once: ordered_json
    // keeps members in a vector, and a later insertion can move them.
    Json* node = &root;
    for (;;) {
        const std::size_t dot = path.find('.');
        Json& next = (*node)[std::string(path.substr(0, dot))];
        if (dot == std::string_view::npos) return next;
        node = &next;
        path.remove_prefix(dot + 1);
    }
}

// Decides alignment, by characters and not by parsing: "-0.25" goes right, but the list "3 16 18"
// goes left for its spaces.
bool LooksNumeric(std::string_view cell) {
    if (cell.empty()) return false;
    return std::all_of(cell.begin(), cell.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+';
    });
}

// A field added to a CSV line, quoted where it holds a comma, a quote or a line end.
void AppendCsvField(std::string& line, std::string_view cell) {
    // Inner quotes are doubled inside the outer pair, so say "hi" becomes "say ""hi""" and a comma
    // in a cell cannot split the column.
    if (cell.find_first_of(",\"\n") == std::string_view::npos) {
        line += cell;
        return;
    }
    line += '"';
    for (char c : cell) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// A value as CSV writes it: as JSON writes a number, a list of numbers "3 16 18".
std::string CsvValue(const Json& value, const std::string& text) {
    switch (value.type()) {
        case Json::value_t::null:
            return {};
        case Json::value_t::string:
            // JSON escapes a control character, CSV cannot: a name's line end or terminal
            // escape is shown as '?', as the text shows it.
            return PrintableName(value.get<std::string>(), std::string::npos);
        case Json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Json::value_t::array: {
            std::string joined;
            for (const Json& element : value) {
                // A list of words falls back on its shown text, "a, b", which AppendCsvField then
                // quotes for its comma. What was joined so far is dropped, so a mixed list is not
                // half written.
                if (!element.is_number()) return text;
                if (!joined.empty()) joined += ' ';
                joined += element.dump();
            }
            return joined;
        }
        default:
            // dump gives a real number the digits needed to read the same double back, however the
            // text table rounds it.
            return value.dump();
    }
}

}  // namespace

// The value is kept whole and just the text is rounded: 0.012345678 is shown as 0.01235.
Figure Chance(std::optional<double> value) {
    if (!value) return {};
    return {*value, FourDigits(*value)};
}

Figure Real(double value) {
    return {value, Significant(value, 10)};
}

// value and parts must agree in length and order, since a spread column takes element k from both.
Figure Numbers(const std::vector<int>& numbers) {
    std::vector<std::string> parts;
    parts.reserve(numbers.size());
    std::string text;
    for (int n : numbers) {
        parts.push_back(std::to_string(n));
        if (!text.empty()) text += ' ';
        text += parts.back();
    }
    return {numbers, std::move(text), std::move(parts)};
}

// Rounds in the texts alone: {0.5, 0.123456} is shown "0.5 0.1235" and keeps both doubles.
Figure Chances(const std::vector<double>& values) {
    std::vector<std::string> parts;
    std::string text;
    for (double value : values) {
        parts.push_back(FourDigits(value));
        text += (text.empty() ? "" : " ") + parts.back();
    }
    return {values, std::move(text), std::move(parts)};
}

Figure WordList(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ", ") + word;
    return {words, std::move(text), words};
}

Figure Flag(bool value, std::string shown) {
    return {value, std::move(shown)};
}

// Unlike a default Figure, this null can carry a text: the table and the sentences show it, while
// JSON writes null and CSV an empty field.
Figure Absent(std::string shown) {
    return {nullptr, std::move(shown)};
}

std::vector<int> NumbersOf(const DrawRecord& record) {
    return {record.numbers.begin(), record.numbers.end()};
}

std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(numbers[i]);
    }
    return text;
}

ReportFields::Field AddNumberRows(ReportFields& report) {
    // `auto` copies the Field: NotInJson returns a reference to the temporary that AddColumn made,
    // which is gone after this statement.
    const auto number = report.AddColumn("number").NotInJson();
    // Rows are appended, so number n lands in row n - kLowestNumber only if the report had no rows
    // before.
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) report.AddRow().Set(number, n);
    return number;
}

// --- Declaring -----------------------------------------------------------------------------

ReportFields::Field& ReportFields::Field::Named(std::string name) {
    // Handles reach their entry by index, because m_entries moves its elements as it grows and a
    // pointer would go stale. Sentences look a field up by its current name, so rename it before
    // the first Say or Fill that uses it.
    m_report->m_entries[m_entry].name = std::move(name);
    return *this;
}

ReportFields::Field& ReportFields::Field::Header(std::string header) {
    // Reaches the text table alone; the CSV heading stays the name, and a spread field uses its
    // own headers instead.
    m_report->m_entries[m_entry].header = std::move(header);
    return *this;
}

ReportFields::Field& ReportFields::Field::InTable() {
    // Columns are in the table unless NotInText takes them out, so this applies to summary fields
    // alone.
    assert(m_report->m_entries[m_entry].kind == Kind::Summary);
    m_report->m_entries[m_entry].inTable = true;
    return *this;
}

ReportFields::Field& ReportFields::Field::NotInText() {
    m_report->m_entries[m_entry].inText = false;
    return *this;
}

ReportFields::Field& ReportFields::Field::NotInJson() {
    m_report->m_entries[m_entry].inJson = false;
    return *this;
}

ReportFields::Field& ReportFields::Field::Spread(std::vector<std::string> names,
                                                 std::vector<std::string> headers) {
    // Element k is shown under names[k]. From here on the entry's own name and header are out of
    // use: a sentence must name an element. In the table and the CSV, a list shorter than `names`
    // leaves the remaining columns blank.
    assert(headers.empty() || headers.size() == names.size());
    Entry& entry = m_report->m_entries[m_entry];
    entry.spreadNames = std::move(names);
    entry.spreadHeaders = std::move(headers);
    return *this;
}

ReportFields::Row& ReportFields::Row::Set(const Field& column, Figure figure) {
    // The column must come from this same report: just its index is used, so another report's
    // handle would address a different field.
    assert(IsColumn(m_report->m_entries[column.m_entry].kind));
    m_report->m_rows[m_index].Put(column.m_entry, std::move(figure));
    return *this;
}

ReportFields::Row& ReportFields::Row::Blank(const Field& summaryInTable) {
    // An empty cell of the row's own hides the summary figure, since FigureAt looks at the row
    // first. JSON still has the value, as it is taken from the entry.
    assert(m_report->m_entries[summaryInTable.m_entry].kind == Kind::Summary);
    m_report->m_rows[m_index].Put(summaryInTable.m_entry, Figure());
    return *this;
}

ReportFields::Entry ReportFields::MakeEntry(Kind kind, std::string path, std::string name) {
    Entry entry;
    entry.kind = kind;
    entry.path = std::move(path);
    entry.name = std::move(name);
    return entry;
}

ReportFields::Field ReportFields::Declare(Entry entry) {
    // Both vectors grow together so that one index serves both. Entries are not removed or
    // reordered, so an index stays good.
    m_entries.push_back(std::move(entry));
    m_mentioned.push_back(false);
    return Field(this, m_entries.size() - 1);
}

ReportFields::Field ReportFields::Add(std::string path, Figure figure) {
    // `path` is copied because NameOfPath reads it in the same call: the order in which arguments
    // are evaluated is not fixed, and a move could empty it first.
    Entry entry = MakeEntry(Kind::Summary, path, NameOfPath(path));
    entry.figure = std::move(figure);
    return Declare(std::move(entry));
}

ReportFields::Field ReportFields::AddColumn(std::string path) {
    return Declare(MakeEntry(Kind::Column, path, NameOfPath(path)));
}

ReportFields::Field ReportFields::AddColumnArray(std::string name, std::string path) {
    return Declare(MakeEntry(Kind::ColumnArray, std::move(path), std::move(name)));
}

void ReportFields::Rows(std::string path) {
    // A marker rather than a field: it has no name and no figure, and the table, the CSV and the
    // sentences skip it. Its place among the entries decides where the rows' array stands.
    Entry entry = MakeEntry(Kind::Rows, std::move(path), {});
    entry.inText = false;
    Declare(std::move(entry));
}

void ReportFields::RowCells::Put(std::size_t entry, Figure&& figure) {
    // A second Set of the same entry replaces the first, so a row holds at most one cell per
    // entry.
    for (auto& [e, cell] : cells) {
        if (e == entry) {
            cell = std::move(figure);
            return;
        }
    }
    if (cells.empty()) cells.reserve(8);
    cells.emplace_back(entry, std::move(figure));
}

ReportFields::Row ReportFields::AddRow() {
    // The Row keeps an index, so it still works after later AddRow calls have moved the rows in
    // memory.
    m_rows.emplace_back();
    return Row(this, m_rows.size() - 1);
}

std::string ReportFields::Fill(std::string_view pattern, std::optional<std::size_t> row) {
    std::string filled;
    // Text put in is not scanned again, so braces inside a value are left as they are. The pattern
    // itself has no way to write a plain '{'.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            filled += pattern[i];
            continue;
        }
        const std::size_t end = pattern.find('}', i);
        assert(end != std::string_view::npos);
        // In "last {span} draws" the braces are at 5 and 10, so the name is the 4 characters from
        // 6; i = end then resumes behind the closing brace.
        const std::string_view name = pattern.substr(i + 1, end - i - 1);
        bool found = false;
        for (std::size_t e = 0; e < m_entries.size() && !found; ++e) {
            const Entry& entry = m_entries[e];
            const bool column = IsColumn(entry.kind);
            // A column needs a row to give a value. Without one it is passed over, and naming it
            // ends in the assert below.
            if (entry.kind == Kind::Rows || (column && !row)) continue;
            for (const OutColumn& out : ColumnsOf(e)) {
                if (out.name != name) continue;
                const Figure* figure = column ? FigureAt(*row, e) : &entry.figure;
                // An unset cell adds nothing yet counts as found. A spread name takes its
                // element's text, and at() throws if the list is too short.
                if (figure != nullptr) {
                    filled += out.part ? figure->parts.at(*out.part) : figure->text;
                }
                // Read by CheckDescription, which wants each summary field shown somewhere;
                // columns need no such mark.
                if (!column) m_mentioned[e] = true;
                found = true;
                break;
            }
        }
        assert(found && "a sentence names a field the report does not have");
        i = end;
    }
    return filled;
}

// --- Writing -------------------------------------------------------------------------------

std::vector<ReportFields::OutColumn> ReportFields::ColumnsOf(std::size_t e) const {
    // A plain field gives one output column without a part, a spread one a column per name with k
    // as its part. Callers leave Rows entries out beforehand.
    const Entry& entry = m_entries[e];
    const std::string header = entry.header.empty() ? entry.name : entry.header;
    if (entry.spreadNames.empty()) return {OutColumn{e, std::nullopt, entry.name, header}};
    std::vector<OutColumn> columns;
    for (std::size_t k = 0; k < entry.spreadNames.size(); ++k) {
        columns.push_back(
            OutColumn{e, k, entry.spreadNames[k],
                      entry.spreadHeaders.empty() ? entry.spreadNames[k] : entry.spreadHeaders[k]});
    }
    return columns;
}

std::vector<ReportFields::OutColumn> ReportFields::TableColumns() const {
    std::vector<OutColumn> columns;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        // The defaults are opposite: a column is shown unless taken out, a summary field is left
        // out unless put in. A Rows entry keeps inTable false and drops out too.
        const bool shown = IsColumn(entry.kind) ? entry.inText : entry.inTable;
        if (!shown) continue;
        for (OutColumn& column : ColumnsOf(e)) columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<ReportFields::OutColumn> ReportFields::CsvColumns() const {
    std::vector<OutColumn> columns = TableColumns();
    // Compared by entry, not by name: a spread list is in the table with all its elements or with
    // none, so its entry index is enough to keep it from being written twice.
    std::set<std::size_t> inTable;
    for (const OutColumn& column : columns) inTable.insert(column.entry);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        if (m_entries[e].kind == Kind::Rows || inTable.count(e) != 0) continue;
        for (OutColumn& column : ColumnsOf(e)) columns.push_back(std::move(column));
    }
    return columns;
}

const Figure* ReportFields::FigureAt(std::size_t row, std::size_t e) const {
    // The row's own cell comes first, which is what makes Blank work. A row past the end is
    // allowed: in a report without rows, row 0 still yields the summary figures. The pointer leads
    // into the report and lasts until the report is next changed.
    if (row < m_rows.size()) {
        for (const auto& [entry, figure] : m_rows[row].cells) {
            if (entry == e) return &figure;
        }
    }
    return m_entries[e].kind == Kind::Summary ? &m_entries[e].figure : nullptr;
}

// What only a mistake in a report's description can break.
void ReportFields::CheckDescription() const {
#ifndef NDEBUG
    // CsvColumns has every field but the Rows markers, spread elements included, so one pass
    // covers all names. The insert may sit inside the assert because the whole body is left out
    // when NDEBUG is set.
    std::set<std::string> names;
    for (const OutColumn& column : CsvColumns()) {
        assert(names.insert(column.name).second && "two fields of a report share a name");
    }
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        assert((entry.kind != Kind::Summary || entry.inTable || !entry.inText || m_mentioned[e]) &&
               "a summary field is shown nowhere in the text: name it in a sentence, or say "
               "InTable() or NotInText()");
        (void)entry;
    }
#endif
}

Json ReportFields::ToJson() const {
    CheckDescription();
    Json root = Json::object();
    std::set<std::string> arraysMade;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        if (!entry.inJson) continue;
        switch (entry.kind) {
            case Kind::Summary:
                // ordered_json keeps insertion order, so a nested object stands where its first
                // field was declared, and later fields under it join it there.
                At(root, entry.path) = entry.figure.value;
                break;
            case Kind::ColumnArray: {
                // The first entry of a path writes the whole array, and later ones find the path
                // taken. The inner loop can start at e because no earlier JSON column array has
                // this path. Two columns with rows (1, 2) and (3, 4) give [1, 2, 3, 4].
                if (!arraysMade.insert(entry.path).second) break;
                Json values = Json::array();
                for (std::size_t r = 0; r < m_rows.size(); ++r) {
                    for (std::size_t c = e; c < m_entries.size(); ++c) {
                        const Entry& column = m_entries[c];
                        if (column.kind != Kind::ColumnArray || !column.inJson ||
                            column.path != entry.path) {
                            continue;
                        }
                        const Figure* figure = FigureAt(r, c);
                        // null holds the place of an unset cell, so the array keeps rows times
                        // columns elements and each can be found by position.
                        values.push_back(figure ? figure->value : Json(nullptr));
                    }
                }
                At(root, entry.path) = std::move(values);
                break;
            }
            case Kind::Rows: {
                // Without a Rows entry the plain columns do not appear in the JSON. With no rows
                // the array is written empty.
                Json objects = Json::array();
                for (std::size_t r = 0; r < m_rows.size(); ++r) {
                    Json object = Json::object();
                    for (std::size_t c = 0; c < m_entries.size(); ++c) {
                        const Entry& column = m_entries[c];
                        if (column.kind != Kind::Column || !column.inJson) continue;
                        // Here an unset cell leaves its key out, unlike in a column array; a cell
                        // set to an empty Figure is written as null.
                        if (const Figure* figure = FigureAt(r, c)) {
                            At(object, column.path) = figure->value;
                        }
                    }
                    objects.push_back(std::move(object));
                }
                At(root, entry.path) = std::move(objects);
                break;
            }
            case Kind::Column:
                break;  // in the rows' objects
        }
    }
    return root;
}

std::size_t ReportFields::ShownRows(const std::vector<OutColumn>& columns) const {
    // Depends on the columns asked about: for a report without rows, a table with no summary field
    // has no row, while the CSV of the same report can have one.
    bool anySummary = false;
    for (const OutColumn& column : columns) {
        anySummary = anySummary || m_entries[column.entry].kind == Kind::Summary;
    }
    // A report without rows (a stored draw, a check that lists no draw) is one row of its
    // summary fields.
    return m_rows.empty() && anySummary ? 1 : m_rows.size();
}

void ReportFields::WriteText(std::ostream& out) const {
    const std::vector<OutColumn> columns = TableColumns();
    const std::size_t rowCount = ShownRows(columns);
    // A cell's text, where its figure keeps it.
    const auto cell = [this, &columns](std::size_t row, std::size_t c) -> std::string_view {
        // The view points into the report, which does not change while it is written.
        const Figure* figure = FigureAt(row, columns[c].entry);
        if (figure == nullptr) return {};
        const std::optional<std::size_t> part = columns[c].part;
        if (!part) return figure->text;
        return *part < figure->parts.size() ? std::string_view(figure->parts[*part])
                                            : std::string_view();
    };
    std::vector<std::size_t> widths(columns.size(), 0);
    // Widths need a full pass before the first line goes out: the header sets the least width, the
    // longest cell the final one.
    for (std::size_t c = 0; c < columns.size(); ++c) widths[c] = columns[c].header.size();
    for (std::size_t r = 0; r < rowCount; ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            widths[c] = std::max(widths[c], cell(r, c).size());
        }
    }
    std::string text;
    // One line of the table, its cells cellOf(0), cellOf(1)...
    const auto line = [&](auto cellOf, bool isHeader) {
        text.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string_view shown = cellOf(c);
            // With width 5 and cell "35" the padding is 3, put in front of a number and behind
            // anything else. The min keeps the unsigned subtraction from wrapping.
            const std::size_t pad = widths[c] - std::min(widths[c], shown.size());
            if (c > 0) text += "  ";
            const bool right = !isHeader && LooksNumeric(shown);
            const bool last = c + 1 == columns.size();
            if (right) text.append(pad, ' ');
            text += shown;
            // The last column gets no padding behind it, but blank cells at the end still leave
            // gaps, which the trim below removes.
            if (!right && !last) text.append(pad, ' ');
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        text += '\n';
        out << text;
    };
    for (const auto& opening : m_openings) out << opening << '\n';
    // A report of sentences alone prints no header, not even an empty line.
    if (!columns.empty()) {
        line([&columns](std::size_t c) { return std::string_view(columns[c].header); }, true);
        for (std::size_t r = 0; r < rowCount; ++r) {
            line([&cell, r](std::size_t c) { return cell(r, c); }, false);
        }
    }
    for (const auto& note : m_notes) out << note << '\n';
}

void ReportFields::WriteCsv(std::ostream& out) const {
    const std::vector<OutColumn> columns = CsvColumns();
    // A spread list that is null or too short gives an empty field for the part.
    const auto csvOf = [](const Figure& figure, std::optional<std::size_t> part) {
        if (!part) return CsvValue(figure.value, figure.text);
        return figure.value.is_array() && *part < figure.value.size()
                   ? CsvValue(figure.value[*part], figure.parts.at(*part))
                   : std::string();
    };
    std::string text;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) text += ',';
        AppendCsvField(text, columns[c].name);
    }
    out << text << '\n';
    // A summary field is the same on every row that does not blank it: written once.
    std::vector<std::string> summaries(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const Entry& entry = m_entries[columns[c].entry];
        if (entry.kind == Kind::Summary) summaries[c] = csvOf(entry.figure, columns[c].part);
    }
    const std::size_t rowCount = ShownRows(columns);
    for (std::size_t r = 0; r < rowCount; ++r) {
        text.clear();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) text += ',';
            const Figure* figure = FigureAt(r, columns[c].entry);
            // The comma is already written, so an unset cell still keeps its column.
            if (figure == nullptr) continue;
            // Compares addresses, not values: FigureAt returns the entry's own figure when the row
            // has no cell for it, and then the prepared text fits. A blanked row points at its own
            // empty figure and gives an empty field.
            AppendCsvField(text, figure == &m_entries[columns[c].entry].figure
                                     ? summaries[c]
                                     : csvOf(*figure, columns[c].part));
        }
        text += '\n';
        out << text;
    }
}

void ReportFields::Write(const CliContext& context) const {
    // ToJson runs the same check itself, as it can be called alone; this call covers text and CSV.
    CheckDescription();
    switch (context.format) {
        case OutputFormat::Json:
            // A name that is not UTF-8 (a byte 0xFF in a file name) is written with replacement
            // characters rather than failing after the work is done.
            context.out << ToJson().dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
            break;
        case OutputFormat::Csv:
            WriteCsv(context.out);
            break;
        case OutputFormat::Text:
            WriteText(context.out);
            break;
    }
}

}  // namespace kelvara::cli
