// One report described once, as fields, and written from that one description as JSON, as an
// aligned text table with its sentences, or as CSV. Knows nothing of the analyses that fill it.
//
// A field has a name, a value and the text shown. A summary field is a figure of the report
// as a whole (report.Add("lowest", 18)); a column is a field of every row
// (const auto count = report.AddColumnArray("count", "counts"), then
// report.AddRow().Set(count, 35)). A field added once reaches every format:
//  - JSON: the fields in the order declared; a summary field at its dotted path
//    ("chance.sd"); a column (AddColumn) in each row's object, the rows' array standing where
//    Rows() was called, or (AddColumnArray) one array of all rows' values at its path.
//    NotInJson() keeps a field out where the JSON shape is fixed.
//  - text: a table of the columns, and of the summary fields declared InTable() (the same on
//    every row), in the order declared; before it the opening sentences (SayFirst), after it
//    the sentences (Say, Note). A summary field is
//    shown in a sentence that names it as {name}, as a column, or is declared NotInText();
//    anything else is a mistake, caught by an assert when the report is written.
//  - CSV: the text table's columns first, in its order, then every other field, a summary
//    field repeated on every row. Values as JSON writes them: numbers in full, a list of
//    numbers written "3 16 18", true or false, null empty; never the padded texts.
// A report without rows is one row of its summary fields: in CSV, and in the text where the
// table shows any (a report of one record, such as a stored draw).
// A field's name is its CSV column and its {name} in sentences: its JSON path with the dots
// written '_' and a leading "chance." left out, unless Named() gives another. Names are unique
// within a report.
#pragma once

#include <concepts>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/cli_context.h"
#include "history/draw_record.h"

namespace kelvara::cli {

using Json = nlohmann::ordered_json;

// A value as JSON and CSV carry it, and the text the text format shows. A list also keeps
// each element's text, for a list shown as one column per element (Spread).
struct Figure {
    Json value;
    std::string text;
    std::vector<std::string> parts;

    Figure() = default;  // no figure: null, shown empty
    Figure(Json jsonValue, std::string shown, std::vector<std::string> elements = {})
        : value(std::move(jsonValue)), text(std::move(shown)), parts(std::move(elements)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) Figure(T count) : value(count), text(std::to_string(count)) {}
    Figure(const char* words) : value(std::string(words)), text(words) {}
    Figure(const std::string& words) : value(words), text(words) {}
    Figure(std::string_view words) : value(std::string(words)), text(words) {}
    // A real number says how it is shown: Chance() or Real().
    Figure(double) = delete;
    Figure(bool) = delete;
};

// A chance figure, shown with four significant digits; none is null, shown empty.
Figure Chance(std::optional<double> value);
// A real number shown with enough digits to read it back ("%.10g").
Figure Real(double value);
// Whole numbers, shown "3 16 18 28 35".
Figure Numbers(const std::vector<int>& numbers);
// Chance figures, shown each with four significant digits.
Figure Chances(const std::vector<double>& values);
// Words, shown "a, b".
Figure WordList(const std::vector<std::string>& words);
// true or false, shown as `shown`.
Figure Flag(bool value, std::string shown);
// No value (null), shown as `shown`.
Figure Absent(std::string shown = {});

// The five numbers of a draw in stored order.
std::vector<int> NumbersOf(const DrawRecord& record);
// "1 2 3", as a list of numbers is shown.
std::string JoinNumbers(const std::vector<int>& numbers);

class ReportFields {
  public:
    // A declared field, to say how it is shown; valid while its report lives.
    class Field {
      public:
        // The CSV column and {name}, where the path's own would meet another field's.
        Field& Named(std::string name);
        // The text table's column header, where it is not the name.
        Field& Header(std::string header);
        // A summary field shown as a column of the text table, the same on every row.
        Field& InTable();
        // Shown nowhere in the text format: a column leaves the table, a summary field needs
        // no sentence.
        Field& NotInText();
        // Text and CSV only, where the JSON shape is fixed.
        Field& NotInJson();
        // A list shown as one column per element, under these names and (text) headers.
        Field& Spread(std::vector<std::string> names, std::vector<std::string> headers = {});

      private:
        friend class ReportFields;
        Field(ReportFields* report, std::size_t entry) : m_report(report), m_entry(entry) {}
        ReportFields* m_report;
        std::size_t m_entry;
    };

    // One row of the report; valid while its report lives.
    class Row {
      public:
        Row& Set(const Field& column, Figure figure);
        // This row leaves a summary field of the table empty (text and CSV).
        Row& Blank(const Field& summaryInTable);

      private:
        friend class ReportFields;
        Row(ReportFields* report, std::size_t index) : m_report(report), m_index(index) {}
        ReportFields* m_report;
        std::size_t m_index;
    };

    // A figure of the report as a whole, at its dotted JSON path.
    Field Add(std::string path, Figure figure);
    // A field of every row, at its dotted path in each row's object.
    Field AddColumn(std::string path);
    // A field of every row whose JSON is one array of all rows' values at `path`; columns of
    // one path fill it row by row (ten columns of ten rows: 100 values).
    Field AddColumnArray(std::string name, std::string path);
    // Where the rows' objects stand in the JSON, as an array at `path`.
    void Rows(std::string path);

    Row AddRow();
    Row RowAt(std::size_t index) { return Row(this, index); }
    std::size_t RowCount() const { return m_rows.size(); }

    // `pattern` with each {name} replaced by the field's text: a summary field's (which then
    // counts as shown), or a column's in `row` when one is given.
    std::string Fill(std::string_view pattern, std::optional<std::size_t> row = std::nullopt);
    // A sentence after the table: Fill(pattern).
    void Say(std::string_view pattern) { Note(Fill(pattern)); }
    // A line after the table, as it is.
    void Note(std::string line) { m_notes.push_back(std::move(line)); }
    // A sentence before the table, for what a reader must see first (a report's one verdict,
    // a caveat that undoes its figures): Fill(pattern).
    void SayFirst(std::string_view pattern) { m_openings.push_back(Fill(pattern)); }

    Json ToJson() const;
    void Write(const CliContext& context) const;

  private:
    enum class Kind { Summary, Column, ColumnArray, Rows };
    struct Entry {
        Kind kind = Kind::Summary;
        std::string path;  // JSON
        std::string name;  // CSV and {name}
        std::string header;
        bool inTable = false;
        bool inText = true;
        bool inJson = true;
        std::vector<std::string> spreadNames;
        std::vector<std::string> spreadHeaders;
        Figure figure;  // a summary field's
    };
    // One column of the text table or of the CSV: an entry, or one element of a spread list.
    struct OutColumn {
        std::size_t entry;
        std::optional<std::size_t> part;
        std::string name;
        std::string header;
    };
    // A row holds the few cells it sets, by entry: a report of 600 rows and 20 fields keeps
    // no empty cell for each summary field.
    struct RowCells {
        std::vector<std::pair<std::size_t, Figure>> cells;
        void Put(std::size_t entry, Figure&& figure);
    };

    static bool IsColumn(Kind kind) { return kind == Kind::Column || kind == Kind::ColumnArray; }
    static Entry MakeEntry(Kind kind, std::string path, std::string name);
    Field Declare(Entry entry);
    std::vector<OutColumn> ColumnsOf(std::size_t entry) const;
    std::vector<OutColumn> TableColumns() const;
    std::vector<OutColumn> CsvColumns() const;
    // The figure a row shows for an entry: its own cell, or the summary field's; none for a
    // column the row did not set.
    const Figure* FigureAt(std::size_t row, std::size_t entry) const;
    // How many rows the text and the CSV show under `columns`.
    std::size_t ShownRows(const std::vector<OutColumn>& columns) const;
    void CheckDescription() const;
    void WriteText(std::ostream& out) const;
    void WriteCsv(std::ostream& out) const;

    std::vector<Entry> m_entries;
    std::vector<RowCells> m_rows;
    std::vector<std::string> m_openings;
    std::vector<std::string> m_notes;
    std::vector<bool> m_mentioned;  // by entry
};

// The rows of a report per number: a "number" column (text and CSV; the JSON's arrays are in
// number order) and a row for each number 1..35, number 1 first. Gives the column.
ReportFields::Field AddNumberRows(ReportFields& report);

}  // namespace kelvara::cli
