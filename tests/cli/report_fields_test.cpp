// A report's fields written straight into the output: the JSON is the text nlohmann's own tree
// dumps (nested paths, fields a row leaves out, strings that need escaping or are not UTF-8),
// and a report whose rows are streamed writes, in every format, the bytes of the same report
// whose rows are added.
#include "cli/report_fields.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace kelvara::cli {
namespace {

struct BlankCell {};
// A cell as a report sets it: a count, words, a draw's numbers, any figure, or a blank.
using Value = std::variant<long long, std::string, DrawRecord, Figure, BlankCell>;
struct CellSet {
    std::size_t field;
    Value value;
};
using RowSets = std::vector<CellSet>;

// The same value as a figure, as AddRow's rows take it.
Figure AsFigure(const Value& value) {
    if (const auto* count = std::get_if<long long>(&value)) return *count;
    if (const auto* words = std::get_if<std::string>(&value)) return *words;
    if (const auto* draw = std::get_if<DrawRecord>(&value)) return Numbers(NumbersOf(*draw));
    return std::get<Figure>(value);
}

// A description: declares its fields into `fields` (columns and summaries, by position).
using Describe = void (*)(ReportFields& report, std::vector<ReportFields::Field>& fields);

struct Case {
    const char* name;
    Describe describe;
    std::vector<RowSets> rows;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

std::string Written(const ReportFields& report, OutputFormat format) {
    std::ostringstream out;
    std::ostringstream err;
    CliContext context{out, err, format, {}};
    report.Write(context);
    return out.str();
}

void Added(const Case& c, ReportFields& report) {
    std::vector<ReportFields::Field> fields;
    c.describe(report, fields);
    for (const RowSets& sets : c.rows) {
        ReportFields::Row row = report.AddRow();
        for (const CellSet& set : sets) {
            if (std::holds_alternative<BlankCell>(set.value)) {
                row.Blank(fields[set.field]);
            } else {
                row.Set(fields[set.field], AsFigure(set.value));
            }
        }
    }
}

void Streamed(const Case& c, ReportFields& report) {
    // The fields live in the report's own description; the maker keeps a copy of them.
    auto fields = std::make_shared<std::vector<ReportFields::Field>>();
    c.describe(report, *fields);
    report.StreamRows(c.rows.size(),
                      [rows = c.rows, fields](std::size_t r, ReportFields::StreamedRow& row) {
                          for (const CellSet& set : rows[r]) {
                              const ReportFields::Field& field = (*fields)[set.field];
                              std::visit(
                                  [&](const auto& value) {
                                      using T = std::decay_t<decltype(value)>;
                                      if constexpr (std::is_same_v<T, BlankCell>) {
                                          row.Blank(field);
                                      } else {
                                          row.Set(field, value);
                                      }
                                  },
                                  set.value);
                          }
                      });
}

std::string W(const char* words) {
    return words;
}

DrawRecord Draw(int a, int b, int c, int d, int e) {
    DrawRecord draw;
    draw.numbers = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                    static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d),
                    static_cast<std::uint8_t>(e)};
    return draw;
}

void DrawsReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    report.Add("draw_count", 3).NotInText();
    report.Rows("draws");
    fields.push_back(report.AddColumn("index"));
    fields.push_back(report.AddColumn("date"));
    fields.push_back(report.AddColumn("date_text"));
    fields.push_back(report.AddColumn("numbers").Spread({"n1", "n2", "n3", "n4", "n5"}));
}

// Paths into objects, the rows' array between summaries, and rows that leave columns out:
// a row's object has the columns it sets in the order they are declared, an object where
// its first column inside it stands.
void NestedReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    report.Add("chance.sd", Real(1.5));
    report.Rows("spans");
    fields.push_back(report.AddColumn("span"));
    fields.push_back(report.AddColumn("overlap.mean"));
    fields.push_back(report.AddColumn("verdict"));
    fields.push_back(report.AddColumn("overlap.z"));
    fields.push_back(report.AddColumn("chance.p").Named("row_p"));
    report.Add("chance.p", Chance(0.25));
    report.Add("count", 7).InTable();
    report.Say("sd {sd}, p {p}");
}

// Words that CSV quotes and JSON escapes, and bytes that are not UTF-8.
void WordsReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    report.Rows("files");
    fields.push_back(report.AddColumn("file"));
    fields.push_back(report.AddColumn("lines"));
    report.Note("a closing line, as it is");
}

// A summary in the table that a row leaves blank, figures of every kind, lists spread.
void FiguresReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    fields.push_back(report.Add("seed", 42).InTable());
    report.Rows("rows");
    fields.push_back(report.AddColumn("value"));
    fields.push_back(report.AddColumn("chances").Spread({"c1", "c2"}, {"first", "second"}));
    fields.push_back(report.AddColumn("flag").Header("is"));
    fields.push_back(report.AddColumn("hidden").NotInText());
    fields.push_back(report.AddColumn("text_only").NotInJson());
    report.SayFirst("seed {seed}, said before the table");
}

void OneRecordReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    report.Add("index", 435).InTable();
    report.Add("restored", Numbers({3, 16, 18, 28, 35})).InTable();
    report.Rows("draws");
    fields.push_back(report.AddColumn("matched"));
}

void HeaderOnlyReport(ReportFields& report, std::vector<ReportFields::Field>& fields) {
    report.Add("draw_count", 0).NotInJson();
    report.Say("over {draw_count} draws");
    report.Rows("draws");
    fields.push_back(report.AddColumn("index"));
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"draws",
         DrawsReport,
         {{{0, 0LL},
           {1, W("1994-11-18")},
           {2, W("Friday November 18, 1994")},
           {3, Draw(3, 16, 18, 28, 35)}},
          {{0, 1LL},
           {1, W("1994-11-22")},
           {2, W("Tuesday November 22, 1994")},
           {3, Draw(2, 8, 9, 16, 26)}},
          {{0, 9999LL},
           {1, W("1995-01-03")},
           {2, W("Tuesday January  3, 1995")},
           {3, Draw(35, 1, 20, 7, 14)}}}},
        {"nested paths and rows that leave columns out",
         NestedReport,
         {{{0, 200LL}, {1, Figure(Real(0.5))}, {2, W("fair")}, {3, Chance(-1.2)}, {4, Chance(0.4)}},
          {{0, 100LL}, {3, Chance(0.3)}, {2, W("odd")}},
          {{0, 50LL}, {2, W("fair")}},
          {{0, 10LL}, {4, Chance(std::nullopt)}, {1, Figure(Real(2))}}}},
        {"words to quote, escape and replace",
         WordsReport,
         {{{0, W("plain.csv")}, {1, 3LL}},
          {{0, W("a, \"quoted\" name")}, {1, -4LL}},
          {{0, W("line\nbreak\tand\\back\x01\x1f\x7f")}, {1, 0LL}},
          {{0, W("caf\xc3\xa9 \xff\xfe broken")}, {1, 12LL}},
          {{0, W("")}, {1, 1LL}},
          {{0, W("C:\\only a backslash")}, {1, 5LL}},
          {{1, 2LL}}}},
        {"figures of every kind",
         FiguresReport,
         {{{0, BlankCell{}},
           {1, Figure(Real(1.0 / 3.0))},
           {2, Figure(Chances({0.5, 0.125}))},
           {3, Figure(Flag(true, "yes"))},
           {4, 5LL},
           {5, W("shown")}},
          {{1, Figure(Absent("n/a"))},
           {2, Figure(Chances({0.75}))},
           {3, Figure(Flag(false, "no"))},
           {5, Figure(WordList({"a", "b, c"}))}},
          {{1, Figure(Numbers({}))}, {4, Figure(Absent())}}}},
        {"one record, no rows", OneRecordReport, {}},
        {"a table of no rows", HeaderOnlyReport, {}},
    };
    return cases;
}

class ReportFieldsWritten : public testing::TestWithParam<Case> {};

TEST_P(ReportFieldsWritten, JsonIsWhatTheLibrarysTreeDumps) {
    ReportFields report;
    Added(GetParam(), report);
    EXPECT_EQ(Written(report, OutputFormat::Json),
              report.ToJson().dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

TEST_P(ReportFieldsWritten, StreamedRowsWriteTheBytesOfAddedRows) {
    for (const OutputFormat format : {OutputFormat::Text, OutputFormat::Json, OutputFormat::Csv}) {
        ReportFields added;
        Added(GetParam(), added);
        ReportFields streamed;
        Streamed(GetParam(), streamed);
        EXPECT_EQ(Written(streamed, format), Written(added, format))
            << "format " << static_cast<int>(format);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, ReportFieldsWritten, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

// The text and CSV of the draws, as the report shows them: numbers to the right, words to the
// left, the last column unpadded; every value in CSV, the summary on every row.
TEST(ReportFieldsWritten, DrawsAsTextAndCsv) {
    ReportFields report;
    Streamed(Cases().front(), report);
    EXPECT_EQ(Written(report, OutputFormat::Text),
              "index  date        date_text                  n1  n2  n3  n4  n5\n"
              "    0  1994-11-18  Friday November 18, 1994    3  16  18  28  35\n"
              "    1  1994-11-22  Tuesday November 22, 1994   2   8   9  16  26\n"
              " 9999  1995-01-03  Tuesday January  3, 1995   35   1  20   7  14\n");
    ReportFields again;
    Streamed(Cases().front(), again);
    EXPECT_EQ(Written(again, OutputFormat::Csv),
              "index,date,date_text,n1,n2,n3,n4,n5,draw_count\n"
              "0,1994-11-18,\"Friday November 18, 1994\",3,16,18,28,35,3\n"
              "1,1994-11-22,\"Tuesday November 22, 1994\",2,8,9,16,26,3\n"
              "9999,1995-01-03,\"Tuesday January  3, 1995\",35,1,20,7,14,3\n");
}

// Column arrays (added rows only): the columns of one path fill one array row by row, a row
// that leaves one out gives null there.
TEST(ReportFieldsWritten, ColumnArraysAreWhatTheLibrarysTreeDumps) {
    ReportFields report;
    report.Add("number", 7);
    report.Say("number {number}");
    const auto first = report.AddColumnArray("+0", "cells");
    const auto second = report.AddColumnArray("+1", "cells");
    const auto p = report.AddColumnArray("p", "chance.p");
    report.Add("chance.sd", Real(2.5)).NotInText();
    for (int r = 0; r < 3; ++r) {
        ReportFields::Row row = report.AddRow();
        row.Set(first, r).Set(p, Chance(0.125 * r));
        if (r != 1) row.Set(second, 10 + r);
    }
    EXPECT_EQ(Written(report, OutputFormat::Json),
              report.ToJson().dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
    EXPECT_EQ(Written(report, OutputFormat::Json),
              "{\"number\":7,\"cells\":[0,10,1,null,2,12],\"chance\":{\"p\":[0.0,0.125,0.25],"
              "\"sd\":2.5}}\n");
}

// A streamed report asks for each row once, in order, whatever the format.
TEST(ReportFieldsWritten, StreamedRowsAreMadeOnceEachInOrder) {
    for (const OutputFormat format : {OutputFormat::Text, OutputFormat::Json, OutputFormat::Csv}) {
        ReportFields report;
        report.Rows("rows");
        const auto index = report.AddColumn("index");
        std::vector<std::size_t> asked;
        report.StreamRows(4, [&](std::size_t r, ReportFields::StreamedRow& row) {
            asked.push_back(r);
            row.Set(index, r);
        });
        Written(report, format);
        EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3}))
            << "format " << static_cast<int>(format);
    }
}

}  // namespace
}  // namespace kelvara::cli
