// The skipping habit table view: how many draws the tested number tends to skip.
#include <algorithm>
#include <cstdio>
#include <string>

#include "analysis/frequency_counts.h"
#include "analysis/skip_histogram.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;
using platform::PenStyle;

constexpr int kTableSide = 10;

// Each legend carries blanks that cover a longer earlier one; index 1..6 by DrawsToTest.
constexpr const char* kLegends[] = {
    "",
    "        Past 200 Draws                      ",
    "        Past 100 Draws                      ",
    "         Past 50 Draws                       ",
    "         Past 25 Draws                       ",
    "         Past 10 Draws                       ",
    "  Draws since November 18, 1994",
};

constexpr int CellX(int column) {
    return 40 * column + 147;
}
constexpr int RowY(int row) {
    return 30 * row + 70;
}

std::string Formatted(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The legends' blanks were counted for a font whose blank is wider than this one's: here
// those after "Past 200 Draws" and the like end a pixel before "Draws since November 18,
// 1994" does, which left the end of its "4" behind. Blanks after the legend cover the
// longest one, never reaching "Tested Number:" at x 500.
void CoverLongestLegend(DeviceContext& dc, const std::string& legend) {
    int longest = 0;
    for (int span = 1; span <= kAllDrawsSpan; ++span) {
        longest = std::max(longest, dc.TextWidth(kLegends[span]));
    }
    std::string covered = legend;
    while (dc.TextWidth(covered) < longest && dc.TextWidth(covered + ' ') <= 500 - 240) {
        covered += ' ';
    }
    if (covered.size() > legend.size()) {
        dc.TextOut(240 + dc.TextWidth(legend), 7, covered.substr(legend.size()));
    }
}

// The tested number, the table cells and the legend: what a change of number or span alters.
void DrawTableBody(const AnalyzerModel& model, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    // The view sets the span when it opens; no other value reaches the table.
    const Span span = model.SpanOrOpening();
    const std::string legend = kLegends[DrawsToTestCode(span)];
    const SkipHistogram cells = ComputeSkipHistogram(model.History().DrawArchive(),
                                                     model.TestedNumber(), DrawsToTestCode(span));

    dc.SetTextColor(palette::kYellow);
    dc.TextOut(610, 7, Formatted("%2d  ", model.TestedNumber()));

    dc.SetTextColor(palette::kPurple);
    // The erasing box covers the count's whole text cell, short of the grid line below: this
    // font's digits start two pixels down, above a box from three pixels down, which would
    // leave the tops of an old count behind when its cell becomes 0.
    const int eraseBottom = std::clamp(dc.FontHeight(), 13, 22);
    for (int row = 0; row < kTableSide; ++row) {
        for (int column = 0; column < kTableSide; ++column) {
            // Erases the previous value; a cell of 0 stays empty.
            FillBox(dc, CellX(column), RowY(row), CellX(column) + 25, RowY(row) + eraseBottom, 1,
                    palette::kLightGrey);
            const int count = cells[kTableSide * row + column];
            if (count > 0) dc.TextOut(CellX(column), RowY(row), Formatted("%3d", count));
        }
    }

    dc.SetTextColor(palette::kBlue);
    // Erases the draw count of the whole archive, then the legend covers a longer one.
    dc.TextOut(200, 7, "          ");
    dc.TextOut(240, 7, legend);
    CoverLongestLegend(dc, legend);
    if (!IsRecentSpan(span)) {
        dc.SetTextColor(palette::kYellow);
        dc.TextOut(200, 7, Formatted("%d", model.History().DrawCount()));
    }
}

// Opens on the last 200 draws.
void Create(ViewContext& context) {
    context.model.OpenWithSpan();
}

// Redraws the table body, the tested number and the legend, outside the paint.
void Redraw(ViewContext& context) {
    const auto dc = context.window.Window().GetDC();
    DrawTableBody(context.model, *dc);
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    // Column headers and row labels in the default text colour; the first row has no label.
    dc.SetTextColor(palette::kBlack);
    for (int i = 0; i < kTableSide; ++i) dc.TextOut(40 * i + 156, 40, Formatted("%d", i));
    for (int i = 1; i < kTableSide; ++i) dc.TextOut(111, RowY(i), Formatted("%d", 10 * i));
    // The inner grid.
    for (int i = 1; i < kTableSide; ++i) {
        DrawLine(dc, 102, 30 * i + 63, 536, 30 * i + 63, PenStyle::Solid, 2, palette::kBlue);
        DrawLine(dc, 40 * i + 139, 36, 40 * i + 139, 360, PenStyle::Solid, 2, palette::kBlue);
    }
    // The outer lines close the header band, the label column and the table.
    struct Line {
        int x1, y1, x2, y2;
    };
    static constexpr Line kOuterLines[] = {{98, 32, 539, 32},   {98, 62, 539, 62},
                                           {98, 363, 539, 363}, {98, 35, 98, 363},
                                           {138, 35, 138, 363}, {539, 35, 539, 363}};
    for (const Line& line : kOuterLines) {
        DrawLine(dc, line.x1, line.y1, line.x2, line.y2, PenStyle::Solid, 5, palette::kRed);
    }
    dc.SetTextColor(palette::kNavy);
    dc.TextOut(500, 7, "Tested Number:");
    // The changing part last, by the same routine as the partial redraw.
    DrawTableBody(context.model, dc);
}

}  // namespace

ViewRoutines SkipTableRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.redrawCommand = CmSkipTableRedraw;
    routines.redraw = Redraw;
    routines.paint = Paint;
    return routines;
}

}  // namespace kelvara
