/*
 * Builds the whole report page as one HTML string from the history's facts, a list of sections and
 * a JSON text. WriteBookPage drives a single MarkupWriter from the doctype to the last end tag, so
 * the order of calls is the order of the page. Each section's function gets the same BookPage,
 * which writes straight into that writer and carries the figure count from one section to the
 * next. Whatever opens an element has to close it before handing back control, because the writer
 * expects end tags in reverse order.
 */
#include "book/book_page.h"

namespace kelvara::book {
namespace {

// The 95s match kBandLevel, 0.05, in chance_bands.h, but they are fixed words: a change of level
// there needs a change here and in the legend. "A bar or two" fits 35 numbers with a chance of at
// most 0.05 each, at most 1.75 expected outside.
constexpr std::string_view kHowToRead =
    "Every chart sets what happened against what a fair draw would give: five distinct "
    "numbers taken at random from 35, each draw independent of the others. The dashed line is "
    "what a fair draw expects. The darker band is the chance band of one number: a fair draw "
    "puts the count of a number chosen in advance inside it at least 95 times in 100. The "
    "lighter band is wider: in at least 95 fair histories of 100, all the numbers of the chart "
    "stay inside it at once. With 35 numbers, a bar or two beyond the darker band is what "
    "chance usually shows; a bar beyond the lighter band (drawn in the warning colour, with an "
    "outline) is rare under a fair draw. The verdicts in words weigh all the numbers of a "
    "report together. Each chart's figures are in a table below it, and every report's figures "
    "are in the data block at the end of this file.";

void WriteHeader(MarkupWriter& out, const BookHeader& header) {
    out.Open("header", {{"id", "book-header"}});
    out.Element("h1", "Kelvara report book");
    out.Open("dl", {{"class", "facts"}});
    out.Element("dt", "History");
    out.Element("dd", header.builtIn ? "the built-in history (no file)" : header.historyName);
    out.Element("dt", "Draws");
    out.Element("dd", std::to_string(header.drawCount) + ", from " + header.firstDateText + " (" +
                          header.firstDate + ") to " + header.newestDateText + " (" +
                          header.newestDate + ")");
    out.Element("dt", "SHA-256");
    out.Open("dd");
    // The empty hash decides here, not builtIn, so whoever fills the header keeps the two in step.
    if (header.sha256.empty()) {
        out.Text("none (no file)");
    } else {
        out.Element("code", header.sha256);
    }
    out.Close("dd");
    out.Element("dt", "Program");
    out.Element("dd", header.version);
    out.Element("dt", "Made");
    out.Open("dd");
    // The same string is the machine-readable datetime and the visible text, so it has to stay in
    // a form the time element accepts.
    out.Element("time", {{"datetime", header.madeAt}}, header.madeAt);
    out.Close("dd");
    out.Close("dl");
    out.Close("header");
}

// The kind becomes a second class, "bar" giving "swatch bar", and must match a .swatch rule in
// BookStyle to get its look. The sample is hidden from screen readers because the words beside it
// carry the meaning.
void Swatch(MarkupWriter& out, std::string_view kind, std::string_view words) {
    out.Open("li");
    out.Element("span", {{"class", "swatch " + std::string(kind)}, {"aria-hidden", "true"}}, "");
    out.Text(words);
    out.Close("li");
}

void WriteHowToRead(MarkupWriter& out) {
    out.Open("section", {{"id", "how-to-read"}, {"aria-labelledby", "how-to-read-heading"}});
    out.Element("h2", {{"id", "how-to-read-heading"}}, "How to read this page");
    out.Element("p", kHowToRead);
    out.Open("ul", {{"class", "legend"}});
    Swatch(out, "expected", "the dashed line: what a fair draw expects");
    Swatch(out, "band-one", "the darker band: one number's 95% chance band");
    Swatch(out, "band-all",
           "the lighter band: where all the numbers stay in 95% of fair histories");
    Swatch(out, "bar", "a bar: what was drawn");
    Swatch(out, "outside", "a bar in the warning colour: beyond the lighter band");
    out.Close("ul");
    out.Close("section");
}

// Serves both the tables in running text and those inside figures. Cells are written as they come,
// so the caller keeps each row as long as the header.
void WriteTable(MarkupWriter& out, const DataTable& table) {
    out.Open("div", {{"class", "scroll"}});
    // The class lets the style sheet wrap the last column and align it left; other cells stay on
    // one line.
    if (table.wordsLast) {
        out.Open("table", {{"class", "words"}});
    } else {
        out.Open("table");
    }
    out.Open("thead");
    out.Open("tr");
    for (const std::string& cell : table.header) out.Element("th", {{"scope", "col"}}, cell);
    out.Close("tr");
    out.Close("thead");
    out.Open("tbody");
    for (const auto& row : table.rows) {
        out.Open("tr");
        for (const std::string& cell : row) out.Element("td", cell);
        out.Close("tr");
    }
    out.Close("tbody");
    out.Close("table");
    out.Close("div");
}

}  // namespace

void BookPage::Paragraph(std::string_view text) {
    m_out.Element("p", text);
}

void BookPage::Verdict(std::string_view label, std::string_view words, std::string_view figures) {
    m_out.Open("p", {{"class", "verdict"}});
    m_out.Element("strong", label);
    // The writer adds no line break after inline elements such as strong, so without this blank
    // the label and the words would run together.
    m_out.Text(" ");
    m_out.Element("span", {{"class", "words"}}, words);
    if (!figures.empty()) {
        m_out.Text(" (");
        m_out.Text(figures);
        m_out.Text(")");
    }
    m_out.Close("p");
}

void BookPage::Table(const DataTable& table) {
    WriteTable(m_out, table);
}

void BookPage::Figure(const ChartText& text, std::string_view heading, std::string_view caption,
                      const DataTable& table, const std::function<void()>& writeChart) {
    // The count rises before the chart is written. A section that wants the number in its chart
    // therefore asks NextFigureMark before the call: after two figures it says "Fig. 3", and this
    // line then gives 3.
    const int number = ++m_figures;
    m_out.Open("figure", {{"class", "chart"}, {"id", text.id}});
    m_out.Open("figcaption");
    m_out.Element("strong", "Figure " + std::to_string(number) + ". " + std::string(heading));
    m_out.Text(" ");
    m_out.Text(caption);
    m_out.Close("figcaption");
    m_out.Open("div", {{"class", "plot"}});
    // Runs while the plot's div is open, so the chart has to close all it opens, or the next Close
    // meets the wrong element.
    writeChart();
    m_out.Close("div");
    m_out.Open("details");
    m_out.Element("summary", "The figures of figure " + std::to_string(number) + " as a table");
    WriteTable(m_out, table);
    m_out.Close("details");
    m_out.Close("figure");
}

void BookPage::BarFigure(const BarChart& chart, std::string_view heading, std::string_view caption,
                         const DataTable& table) {
    // The lambda holds only references, which is enough because Figure calls it before returning
    // and keeps no copy.
    Figure(chart.text, heading, caption, table, [&] { WriteBarChart(m_out, chart); });
}

void BookPage::LineFigure(const LineChart& chart, std::string_view heading,
                          std::string_view caption, const DataTable& table) {
    Figure(chart.text, heading, caption, table, [&] { WriteLineChart(m_out, chart); });
}

void BookPage::RangeFigure(const RangeChart& chart, std::string_view heading,
                           std::string_view caption, const DataTable& table) {
    Figure(chart.text, heading, caption, table, [&] { WriteRangeChart(m_out, chart); });
}

std::string WriteBookPage(const BookHeader& header, std::span<const BookSection> sections,
                          std::string_view dataJson) {
    MarkupWriter out;
    out.Doctype();
    out.Open("html", {{"lang", "en"}});
    out.Open("head");
    out.Empty("meta", {{"charset", "utf-8"}});
    // A policy given in a meta element governs only what follows it, so it stands ahead of the
    // inline style it has to cover.
    out.Empty("meta", {{"http-equiv", "Content-Security-Policy"},
                       {"content", std::string(kContentSecurityPolicy)}});
    out.Empty("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
    out.Empty("meta", {{"name", "color-scheme"}, {"content", "light dark"}});
    out.Empty("meta", {{"name", "generator"}, {"content", header.version}});
    out.Element("title",
                "Kelvara report book: " +
                    (header.builtIn ? std::string("built-in history") : header.historyName) + ", " +
                    std::to_string(header.drawCount) + " draws");
    out.RawTextElement("style", {}, BookStyle());
    out.Close("head");
    out.Open("body");
    WriteHeader(out, header);
    out.Open("main");
    WriteHowToRead(out);
    // One BookPage for all sections keeps figure numbers running through the book: if the first
    // section writes three, the next starts at Figure 4.
    BookPage page(out);
    for (const BookSection& section : sections) {
        // A section "trend" gets a heading with the id "trend-heading". Ids share one namespace
        // with the charts, "book-header", "how-to-read" and the data block, so a section's id must
        // differ from these.
        const std::string headingId = section.id + "-heading";
        out.Open("section", {{"id", section.id}, {"aria-labelledby", headingId}});
        out.Element("h2", {{"id", headingId}}, section.heading);
        section.write(page);
        out.Close("section");
    }
    out.Close("main");
    // Escaping comes first because RawTextElement throws on '<'. The JSON type makes the block
    // data, which browsers do not run.
    out.RawTextElement("script", {{"type", "application/json"}, {"id", std::string(kDataBlockId)}},
                       EscapeScriptJson(dataJson));
    out.Close("body");
    out.Close("html");
    return out.Finish();
}

}  // namespace kelvara::book
