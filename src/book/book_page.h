// The report book's page: one self-contained HTML document with its style inline, a header of
// facts about the history, a paragraph on how to read it, the sections one after another, and
// the reports' JSON in a data block at the end. It loads nothing and runs no script: its
// Content-Security-Policy allows nothing but its own inline style.
//
// A section is an id, a heading and a function that writes its content through a BookPage,
// which numbers the figures and writes each with its caption, chart and table. To add one (the
// tickets' ledger, say), write a function that returns a BookSection from its figures and put it
// into the list given to WriteBookPage; put its reports into the data block under the same id.
// Knows nothing of the command line or of how the figures were computed.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "book/markup_writer.h"
#include "book/svg_charts.h"

namespace kelvara::book {

inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'none'; style-src 'unsafe-inline'";
// The id of the data block that holds the reports' JSON.
inline constexpr std::string_view kDataBlockId = "kelvara-data";

struct BookHeader {
    std::string historyName;  // the history file's name, without its folder
    bool builtIn = false;     // no file: the program's built-in history
    std::string sha256;       // of the history file; empty for the built-in history
    int drawCount = 0;
    std::string firstDate;  // ISO, and as the program writes it
    std::string firstDateText;
    std::string newestDate;
    std::string newestDateText;
    std::string version;  // "kelvara 1.0.0"
    std::string madeAt;   // UTC, "2026-12-23T19:00:00Z"
};

// A table of text cells: the text alternative of a chart, or a table of its own.
struct DataTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    bool wordsLast = false;  // the last column holds sentences, which wrap
};

class BookPage {
  public:
    explicit BookPage(MarkupWriter& out) : m_out(out) {}

    MarkupWriter& Markup() { return m_out; }
    void Paragraph(std::string_view text);
    // A verdict set apart from the running text: its label ("Last 200 draws:"), the verdict's
    // words as the report gives them (class "words", word for word), then its figures.
    void Verdict(std::string_view label, std::string_view words, std::string_view figures = {});
    // A table in the running text, scrolled sideways where the screen is narrow.
    void Table(const DataTable& table);

    // The next figure's number and its mark ("Fig. 3"), for the chart's corner.
    int NextFigureNumber() const { return m_figures + 1; }
    std::string NextFigureMark() const { return "Fig. " + std::to_string(NextFigureNumber()); }

    // <figure id=chart id> with its caption ("Figure 3. " + heading, then the explanation),
    // the chart, and the table inside <details>.
    void BarFigure(const BarChart& chart, std::string_view heading, std::string_view caption,
                   const DataTable& table);
    void LineFigure(const LineChart& chart, std::string_view heading, std::string_view caption,
                    const DataTable& table);
    void RangeFigure(const RangeChart& chart, std::string_view heading, std::string_view caption,
                     const DataTable& table);

  private:
    void Figure(const ChartText& text, std::string_view heading, std::string_view caption,
                const DataTable& table, const std::function<void()>& writeChart);

    MarkupWriter& m_out;
    int m_figures = 0;
};

struct BookSection {
    std::string id;  // the <section>'s id, and the data block's name for its reports
    std::string heading;
    std::function<void(BookPage&)> write;
};

// The whole page. dataJson is one JSON document, written into the data block escaped.
std::string WriteBookPage(const BookHeader& header, std::span<const BookSection> sections,
                          std::string_view dataJson);

// The page's style sheet: layout from a phone's width to a desktop's, colours that keep their
// meaning for the common colour blindnesses, a dark scheme, and print.
std::string_view BookStyle();

}  // namespace kelvara::book
