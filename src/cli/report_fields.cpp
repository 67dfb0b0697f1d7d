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
    constexpr std::string_view kChance = "chance.";
    if (path.substr(0, kChance.size()) == kChance) path.remove_prefix(kChance.size());
    std::string name(path);
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

// The value at a dotted path of `root`, made (as an object on the way) where it is not yet.
Json& At(Json& root, std::string_view path) {
    Json* node = &root;
    for (;;) {
        const std::size_t dot = path.find('.');
        Json& next = (*node)[std::string(path.substr(0, dot))];
        if (dot == std::string_view::npos) return next;
        node = &next;
        path.remove_prefix(dot + 1);
    }
}

bool LooksNumeric(std::string_view cell) {
    if (cell.empty()) return false;
    return std::all_of(cell.begin(), cell.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+';
    });
}

void AppendNumber(std::string& out, long long value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
}

// A draw's numbers (each 0..255), written with `between` between them.
void AppendDrawNumbers(std::string& out, const DrawRecord& draw, char between) {
    char text[kNumbersPerDraw * 4];
    char* end = text;
    for (std::size_t k = 0; k < draw.numbers.size(); ++k) {
        if (k > 0) *end++ = between;
        const unsigned n = draw.numbers[k];
        if (n >= 100) *end++ = static_cast<char>('0' + n / 100);
        if (n >= 10) *end++ = static_cast<char>('0' + n / 10 % 10);
        *end++ = static_cast<char>('0' + n % 10);
    }
    out.append(text, end);
}

void AppendCsvField(std::string& out, std::string_view cell) {
    if (std::none_of(cell.begin(), cell.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\n'; })) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Printable ASCII alone, which every format writes as it is.
bool IsPlainText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

// A string as nlohmann's dump writes it (ensure_ascii off, bytes that are not UTF-8 replaced):
// printable ASCII as it is, anything else through the library itself.
void AppendJsonString(std::string& out, std::string_view text) {
    const bool plain = IsPlainText(text) && text.find_first_of("\"\\") == std::string_view::npos;
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A value as nlohmann's compact dump writes it.
void AppendJsonValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            out += "null";
            return;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::number_integer:
            AppendNumber(out, value.get<std::int64_t>());
            return;
        case Json::value_t::string:
            AppendJsonString(out, value.get_ref<const std::string&>());
            return;
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& element : value) {
                if (!first) out += ',';
                first = false;
                AppendJsonValue(out, element);
            }
            out += ']';
            return;
        }
        default:
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
            return;
    }
}

// A member of a JSON object at a dotted path, and what stands there (an entry).
struct PathMember {
    std::string_view path;
    std::size_t entry;
};

// The object of `members` as nlohmann's ordered_json builds it by assigning their paths in
// turn: a name takes its place where it is first met (an object for a path that goes on), and
// a path met again replaces the value in that place. write(entry) writes a member's value.
template <typename WriteValue>
void AppendObject(std::string& out, const std::vector<PathMember>& members,
                  const WriteValue& write) {
    out += '{';
    std::vector<bool> placed(members.size(), false);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (placed[i]) continue;
        const std::string_view name = members[i].path.substr(0, members[i].path.find('.'));
        const bool leaf = name.size() == members[i].path.size();
        std::vector<PathMember> inside;
        std::size_t last = i;
        for (std::size_t j = i; j < members.size(); ++j) {
            const std::string_view path = members[j].path;
            if (placed[j] || path.substr(0, name.size()) != name ||
                (path.size() > name.size() && path[name.size()] != '.')) {
                continue;
            }
            placed[j] = true;
            assert((path.size() == name.size()) == leaf &&
                   "a field's path goes on from another field's value");
            last = j;
            if (!leaf) inside.push_back({path.substr(name.size() + 1), members[j].entry});
        }
        if (i > 0) out += ',';
        AppendJsonString(out, name);
        out += ':';
        if (leaf) {
            write(members[last].entry);
        } else {
            AppendObject(out, inside, write);
        }
    }
    out += '}';
}

// Output is handed on in pieces of about this size.
constexpr std::size_t kSpillSize = 64 * 1024;

void Spill(std::string& out, std::ostream& stream) {
    if (out.size() < kSpillSize) return;
    stream.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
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
                if (!element.is_number()) return text;
                if (!joined.empty()) joined += ' ';
                joined += element.dump();
            }
            return joined;
        }
        default:
            return value.dump();
    }
}

}  // namespace

Figure Chance(std::optional<double> value) {
    if (!value) return {};
    return {*value, FourDigits(*value)};
}

Figure Real(double value) {
    return {value, Significant(value, 10)};
}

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
    const auto number = report.AddColumn("number").NotInJson();
    for (int n = kLowestNumber; n <= kHighestNumber; ++n) report.AddRow().Set(number, n);
    return number;
}

// --- Declaring -----------------------------------------------------------------------------

ReportFields::Field& ReportFields::Field::Named(std::string name) {
    m_report->m_entries[m_entry].name = std::move(name);
    return *this;
}

ReportFields::Field& ReportFields::Field::Header(std::string header) {
    m_report->m_entries[m_entry].header = std::move(header);
    return *this;
}

ReportFields::Field& ReportFields::Field::InTable() {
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
    assert(headers.empty() || headers.size() == names.size());
    Entry& entry = m_report->m_entries[m_entry];
    entry.spreadNames = std::move(names);
    entry.spreadHeaders = std::move(headers);
    return *this;
}

ReportFields::Row& ReportFields::Row::Set(const Field& column, Figure figure) {
    assert(IsColumn(m_report->m_entries[column.m_entry].kind));
    m_report->m_rows[m_index].Put(column.m_entry, std::move(figure));
    return *this;
}

ReportFields::Row& ReportFields::Row::Blank(const Field& summaryInTable) {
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
    m_entries.push_back(std::move(entry));
    m_mentioned.push_back(false);
    return Field(this, m_entries.size() - 1);
}

ReportFields::Field ReportFields::Add(std::string path, Figure figure) {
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
    Entry entry = MakeEntry(Kind::Rows, std::move(path), {});
    entry.inText = false;
    Declare(std::move(entry));
}

void ReportFields::RowCells::Put(std::size_t entry, Figure&& figure) {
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
    assert(!m_streamed && "a report streams its rows or adds them");
    m_rows.emplace_back();
    return Row(this, m_rows.size() - 1);
}

std::string ReportFields::Fill(std::string_view pattern, std::optional<std::size_t> row) {
    assert((!row || !m_streamed) && "streamed rows are not kept");
    std::string filled;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '{') {
            filled += pattern[i];
            continue;
        }
        const std::size_t end = pattern.find('}', i);
        assert(end != std::string_view::npos);
        const std::string_view name = pattern.substr(i + 1, end - i - 1);
        bool found = false;
        for (std::size_t e = 0; e < m_entries.size() && !found; ++e) {
            const Entry& entry = m_entries[e];
            const bool column = IsColumn(entry.kind);
            if (entry.kind == Kind::Rows || (column && !row)) continue;
            for (const OutColumn& out : ColumnsOf(e)) {
                if (out.name != name) continue;
                const Figure* figure = column ? FigureAt(*row, e) : &entry.figure;
                if (figure != nullptr) {
                    filled += out.part ? figure->parts.at(*out.part) : figure->text;
                }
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
        const bool shown = IsColumn(entry.kind) ? entry.inText : entry.inTable;
        if (!shown) continue;
        for (OutColumn& column : ColumnsOf(e)) columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<ReportFields::OutColumn> ReportFields::CsvColumns() const {
    std::vector<OutColumn> columns = TableColumns();
    std::set<std::size_t> inTable;
    for (const OutColumn& column : columns) inTable.insert(column.entry);
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        if (m_entries[e].kind == Kind::Rows || inTable.count(e) != 0) continue;
        for (OutColumn& column : ColumnsOf(e)) columns.push_back(std::move(column));
    }
    return columns;
}

const Figure* ReportFields::FigureAt(std::size_t row, std::size_t e) const {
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

template <typename Visit>
void ReportFields::ForEachArrayValue(std::size_t first, Visit visit) const {
    const std::string& path = m_entries[first].path;
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        for (std::size_t c = first; c < m_entries.size(); ++c) {
            const Entry& column = m_entries[c];
            if (column.kind == Kind::ColumnArray && column.inJson && column.path == path) {
                visit(FigureAt(r, c));
            }
        }
    }
}

Json ReportFields::ToJson() const {
    assert(!m_streamed && "streamed rows are not kept");
    CheckDescription();
    Json root = Json::object();
    std::set<std::string> arraysMade;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        if (!entry.inJson) continue;
        switch (entry.kind) {
            case Kind::Summary:
                At(root, entry.path) = entry.figure.value;
                break;
            case Kind::ColumnArray: {
                if (!arraysMade.insert(entry.path).second) break;
                Json values = Json::array();
                ForEachArrayValue(e, [&](const Figure* figure) {
                    values.push_back(figure ? figure->value : Json(nullptr));
                });
                At(root, entry.path) = std::move(values);
                break;
            }
            case Kind::Rows: {
                Json objects = Json::array();
                for (std::size_t r = 0; r < m_rows.size(); ++r) {
                    Json object = Json::object();
                    for (std::size_t c = 0; c < m_entries.size(); ++c) {
                        const Entry& column = m_entries[c];
                        if (column.kind != Kind::Column || !column.inJson) continue;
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

// --- Streamed and added rows, as each format writes them ------------------------------------

ReportFields::StreamedRow::StreamedRow(const ReportFields& report)
    : m_report(&report), m_cells(report.m_entries.size()), m_figures(report.m_entries.size()) {}

ReportFields::StreamedRow::Cell& ReportFields::StreamedRow::CellOf(const Field& column) {
    assert(column.m_report == m_report && column.m_entry < m_cells.size());
    return m_cells[column.m_entry];
}

ReportFields::StreamedRow& ReportFields::StreamedRow::SetText(const Field& column, CellKind kind,
                                                              std::string_view text) {
    assert(m_report->m_entries[column.m_entry].kind == Kind::Column);
    Cell& cell = CellOf(column);
    cell.kind = kind;
    cell.begin = static_cast<std::uint32_t>(m_text.size());
    m_text.append(text);
    cell.end = static_cast<std::uint32_t>(m_text.size());
    return *this;
}

ReportFields::StreamedRow& ReportFields::StreamedRow::Set(const Field& column,
                                                          const DrawRecord& draw) {
    assert(m_report->m_entries[column.m_entry].kind == Kind::Column);
    Cell& cell = CellOf(column);
    cell.kind = CellKind::Draw;
    cell.draw = draw;
    return *this;
}

ReportFields::StreamedRow& ReportFields::StreamedRow::Set(const Field& column, Figure figure) {
    assert(m_report->m_entries[column.m_entry].kind == Kind::Column);
    Cell& cell = CellOf(column);
    m_figures[column.m_entry] = std::move(figure);
    cell.kind = CellKind::Figure;
    cell.figure = &m_figures[column.m_entry];
    return *this;
}

ReportFields::StreamedRow& ReportFields::StreamedRow::Blank(const Field& summaryInTable) {
    assert(m_report->m_entries[summaryInTable.m_entry].kind == Kind::Summary);
    Cell& cell = CellOf(summaryInTable);
    m_figures[summaryInTable.m_entry] = Figure();
    cell.kind = CellKind::Figure;
    cell.figure = &m_figures[summaryInTable.m_entry];
    return *this;
}

void ReportFields::StreamedRow::Clear() {
    for (Cell& cell : m_cells) cell.kind = CellKind::None;
    m_text.clear();
}

void ReportFields::StreamRows(std::size_t count, RowMaker make) {
    assert(m_rows.empty() && !m_streamed && "a report streams its rows or adds them, once");
    m_streamed = true;
    m_streamedCount = count;
    m_make = std::move(make);
}

template <typename WriteRow>
void ReportFields::ForEachRow(WriteRow write) const {
    StreamedRow row(*this);
    const std::size_t count = RowCount();
    for (std::size_t r = 0; r < count; ++r) {
        row.Clear();
        if (m_streamed) {
            m_make(r, row);
        } else {
            for (const auto& [e, figure] : m_rows[r].cells) {
                row.m_cells[e].kind = StreamedRow::CellKind::Figure;
                row.m_cells[e].figure = &figure;
            }
        }
        write(r, static_cast<const StreamedRow&>(row));
    }
}

const ReportFields::StreamedRow::Cell* ReportFields::CellAt(const StreamedRow& row, std::size_t e,
                                                            StreamedRow::Cell& summary) const {
    const StreamedRow::Cell& own = row.m_cells[e];
    if (own.kind != StreamedRow::CellKind::None) return &own;
    if (m_entries[e].kind != Kind::Summary) return nullptr;
    summary.kind = StreamedRow::CellKind::Figure;
    summary.figure = &m_entries[e].figure;
    return &summary;
}

void ReportFields::AppendShown(std::string& out, const StreamedRow& row,
                               const StreamedRow::Cell* cell, std::optional<std::size_t> part) {
    if (cell == nullptr) return;
    switch (cell->kind) {
        case StreamedRow::CellKind::None:
            break;
        case StreamedRow::CellKind::Number:
        case StreamedRow::CellKind::Words:
            out += row.Text(*cell);
            break;
        case StreamedRow::CellKind::Draw:
            if (part) {
                if (*part < cell->draw.numbers.size()) AppendNumber(out, cell->draw.numbers[*part]);
                break;
            }
            AppendDrawNumbers(out, cell->draw, ' ');
            break;
        case StreamedRow::CellKind::Figure:
            if (!part) {
                out += cell->figure->text;
            } else if (*part < cell->figure->parts.size()) {
                out += cell->figure->parts[*part];
            }
            break;
    }
}

void ReportFields::AppendCsv(std::string& out, const StreamedRow& row,
                             const StreamedRow::Cell* cell, std::optional<std::size_t> part) {
    if (cell == nullptr) return;
    switch (cell->kind) {
        case StreamedRow::CellKind::Words: {
            // As a figure's words: JSON escapes a control character, CSV cannot, and shows a
            // name's line end or terminal escape as '?', as the text shows it.
            const std::string_view words = row.Text(*cell);
            if (IsPlainText(words)) {
                AppendCsvField(out, words);
            } else {
                AppendCsvField(out, PrintableName(words, std::string::npos));
            }
            break;
        }
        case StreamedRow::CellKind::Figure: {
            const Figure& figure = *cell->figure;
            if (!part) {
                AppendCsvField(out, CsvValue(figure.value, figure.text));
            } else if (figure.value.is_array() && *part < figure.value.size()) {
                AppendCsvField(out, CsvValue(figure.value[*part], figure.parts.at(*part)));
            }
            break;
        }
        default:
            // Digits and blanks, as the text shows them.
            AppendShown(out, row, cell, part);
            break;
    }
}

void ReportFields::AppendJson(std::string& out, const StreamedRow& row,
                              const StreamedRow::Cell& cell) {
    switch (cell.kind) {
        case StreamedRow::CellKind::None:
            break;
        case StreamedRow::CellKind::Number:
            out += row.Text(cell);
            break;
        case StreamedRow::CellKind::Words:
            AppendJsonString(out, row.Text(cell));
            break;
        case StreamedRow::CellKind::Draw:
            out += '[';
            AppendDrawNumbers(out, cell.draw, ',');
            out += ']';
            break;
        case StreamedRow::CellKind::Figure:
            AppendJsonValue(out, cell.figure->value);
            break;
    }
}

// --- Writing -------------------------------------------------------------------------------

void ReportFields::WriteJsonRow(std::string& out, const StreamedRow& row,
                                const std::vector<JsonKey>* flat) const {
    if (flat != nullptr) {
        out += '{';
        bool first = true;
        for (const JsonKey& key : *flat) {
            const StreamedRow::Cell& cell = row.m_cells[key.entry];
            if (cell.kind == StreamedRow::CellKind::None) continue;
            if (!first) out += ',';
            first = false;
            out += key.text;
            AppendJson(out, row, cell);
        }
        out += '}';
        return;
    }
    std::vector<PathMember> members;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& column = m_entries[e];
        if (column.kind == Kind::Column && column.inJson &&
            row.m_cells[e].kind != StreamedRow::CellKind::None) {
            members.push_back({column.path, e});
        }
    }
    AppendObject(out, members, [&](std::size_t e) { AppendJson(out, row, row.m_cells[e]); });
}

void ReportFields::WriteJson(std::string& out, std::ostream& stream) const {
    std::vector<PathMember> members;
    std::set<std::string_view> arrays;
    std::set<std::string_view> columnPaths;
    // Rows whose columns are plain names, each once: each row's object in the columns' order,
    // their keys written once here.
    bool flat = true;
    std::vector<JsonKey> keys;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        const Entry& entry = m_entries[e];
        if (!entry.inJson) continue;
        if (entry.kind == Kind::Column) {
            flat = flat && entry.path.find('.') == std::string::npos &&
                   columnPaths.insert(entry.path).second;
            std::string key;
            AppendJsonString(key, entry.path);
            keys.push_back({e, key + ':'});
            continue;
        }
        if (entry.kind == Kind::ColumnArray && !arrays.insert(entry.path).second) continue;
        members.push_back({entry.path, e});
    }
    AppendObject(out, members, [&](std::size_t e) {
        const Entry& entry = m_entries[e];
        switch (entry.kind) {
            case Kind::Summary:
                AppendJsonValue(out, entry.figure.value);
                break;
            case Kind::ColumnArray: {
                // One array of every row's values of the columns of this path.
                assert(!m_streamed && "streamed rows have no column arrays");
                out += '[';
                bool first = true;
                ForEachArrayValue(e, [&](const Figure* figure) {
                    if (!first) out += ',';
                    first = false;
                    AppendJsonValue(out, figure ? figure->value : Json(nullptr));
                });
                out += ']';
                break;
            }
            case Kind::Rows:
                out += '[';
                ForEachRow([&](std::size_t r, const StreamedRow& row) {
                    if (r > 0) out += ',';
                    WriteJsonRow(out, row, flat ? &keys : nullptr);
                    Spill(out, stream);
                });
                out += ']';
                break;
            case Kind::Column:
                break;  // in the rows' objects
        }
    });
    out += '\n';
}

void ReportFields::WriteText(std::string& out, std::ostream& stream) const {
    const std::vector<OutColumn> columns = TableColumns();
    for (const auto& opening : m_openings) {
        out += opening;
        out += '\n';
    }
    if (!columns.empty()) {
        // Every row's cells as the table shows them, one after another, for the widths.
        // Room for them all at once, from the first row's size: memory that grows by copies
        // costs more than the rows themselves.
        std::string cells;
        std::vector<std::uint32_t> ends;
        ends.reserve((RowCount() + 1) * columns.size());
        std::vector<std::size_t> widths;
        bool anySummary = false;
        for (const OutColumn& column : columns) {
            widths.push_back(column.header.size());
            anySummary = anySummary || m_entries[column.entry].kind == Kind::Summary;
        }
        const auto keep = [&](const StreamedRow& row) {
            StreamedRow::Cell summary;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::size_t begin = cells.size();
                AppendShown(cells, row, CellAt(row, columns[c].entry, summary), columns[c].part);
                widths[c] = std::max(widths[c], cells.size() - begin);
                ends.push_back(static_cast<std::uint32_t>(cells.size()));
            }
            if (ends.size() == columns.size()) cells.reserve(cells.size() * (RowCount() + 8));
        };
        ForEachRow([&](std::size_t, const StreamedRow& row) { keep(row); });
        // A report without rows (a stored draw, a check that lists no draw) is one row of its
        // summary fields.
        if (RowCount() == 0 && anySummary) keep(StreamedRow(*this));

        std::size_t lineWidth = 2 * (columns.size() - 1) + 1;
        for (const std::size_t width : widths) lineWidth += width;
        // Each line in place: room for the widest, then what it took.
        const auto line = [&](auto cellAt, bool isHeader) {
            const std::size_t start = out.size();
            out.resize(start + lineWidth);
            char* next = out.data() + start;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const std::string_view cell = cellAt(c);
                const std::size_t pad = widths[c] - std::min(widths[c], cell.size());
                const bool right = !isHeader && LooksNumeric(cell);
                if (c > 0) next = std::fill_n(next, 2, ' ');
                if (right) next = std::fill_n(next, pad, ' ');
                next = std::copy(cell.begin(), cell.end(), next);
                if (!right && c + 1 < columns.size()) next = std::fill_n(next, pad, ' ');
            }
            while (next > out.data() + start && next[-1] == ' ') --next;
            *next++ = '\n';
            out.resize(static_cast<std::size_t>(next - out.data()));
            Spill(out, stream);
        };
        line([&](std::size_t c) { return std::string_view(columns[c].header); }, true);
        const std::string_view all(cells);
        for (std::size_t first = 0; first < ends.size(); first += columns.size()) {
            line(
                [&](std::size_t c) {
                    const std::size_t begin = first + c == 0 ? 0 : ends[first + c - 1];
                    return all.substr(begin, ends[first + c] - begin);
                },
                false);
        }
    }
    for (const auto& note : m_notes) {
        out += note;
        out += '\n';
    }
}

void ReportFields::WriteCsv(std::string& out, std::ostream& stream) const {
    const std::vector<OutColumn> columns = CsvColumns();
    bool anySummary = false;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c > 0) out += ',';
        AppendCsvField(out, columns[c].name);
        anySummary = anySummary || m_entries[columns[c].entry].kind == Kind::Summary;
    }
    out += '\n';
    // A summary field repeated on every row, written once here.
    std::vector<std::optional<std::string>> repeated(columns.size());
    const StreamedRow none(*this);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        StreamedRow::Cell summary;
        if (const StreamedRow::Cell* cell = CellAt(none, columns[c].entry, summary)) {
            repeated[c].emplace();
            AppendCsv(*repeated[c], none, cell, columns[c].part);
        }
    }
    const auto line = [&](const StreamedRow& row) {
        StreamedRow::Cell summary;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c > 0) out += ',';
            const std::size_t entry = columns[c].entry;
            if (repeated[c] && row.m_cells[entry].kind == StreamedRow::CellKind::None) {
                out += *repeated[c];
            } else {
                AppendCsv(out, row, CellAt(row, entry, summary), columns[c].part);
            }
        }
        out += '\n';
        Spill(out, stream);
    };
    ForEachRow([&](std::size_t, const StreamedRow& row) { line(row); });
    if (RowCount() == 0 && anySummary) line(StreamedRow(*this));
}

void ReportFields::Write(const CliContext& context) const {
    CheckDescription();
    // Written into one buffer, handed on in pieces as it grows.
    std::string out;
    out.reserve(kSpillSize + 4096);
    switch (context.format) {
        case OutputFormat::Json:
            WriteJson(out, context.out);
            break;
        case OutputFormat::Csv:
            WriteCsv(out, context.out);
            break;
        case OutputFormat::Text:
            WriteText(out, context.out);
            break;
    }
    context.out.write(out.data(), static_cast<std::streamsize>(out.size()));
}

}  // namespace kelvara::cli
