#include "views/date_selection_view.h"

#include <cassert>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "history/draw_calendar.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

// The draws a "Go Back" or "Go Forward" item steps by.
int MenuStep(const CommandRange& items, int command) {
    static constexpr int kSteps[] = {100, 200, 500, 1000};
    return kSteps[items.ValueOf(command) - 1];
}

// The move a button or menu item makes. The entry kind has neither the first-draw button nor
// the "Go Back" and "Go Forward" menus.
std::optional<DateMove> DateMoveOf(ViewState kind, int command) {
    const bool entry = kind == ViewState::EntryDateSelection;
    switch (command) {
        case kOneDrawBackButton:
            return DateMove{DateMoveKind::Back, 1};
        case kOneDrawAheadButton:
            return DateMove{DateMoveKind::Ahead, 1};
        case kEightDrawsBackButton:
            return DateMove{DateMoveKind::Back, 8};
        case kEightDrawsAheadButton:
            return DateMove{DateMoveKind::Ahead, 8};
        case kFirstEnteredDrawButton:
            if (entry) return std::nullopt;
            return DateMove{DateMoveKind::First};
        case kLastEnteredDrawButton:
            return DateMove{DateMoveKind::Last};
        default:
            break;
    }
    if (entry) return std::nullopt;
    if (kGoBackItems.Holds(command)) {
        return DateMove{DateMoveKind::Back, MenuStep(kGoBackItems, command)};
    }
    if (kGoForwardItems.Holds(command)) {
        return DateMove{DateMoveKind::Ahead, MenuStep(kGoForwardItems, command)};
    }
    return std::nullopt;
}

void Create(ViewContext& context) {
    context.model.OpenDateSelection(context.window.View());
}

// Adds one blank at each end until the text is at least `width` characters long, so that it
// covers a longer text drawn there before.
std::string Centred(std::string_view text, std::size_t width) {
    std::string padded(text);
    while (padded.size() < width) padded = ' ' + padded + ' ';
    return padded;
}

// A day or a drawn number: right-aligned in two places, one blank before and one after.
std::string Cell(int value) {
    char text[16];
    std::snprintf(text, sizeof text, " %2d ", value);
    return text;
}

// The calendar grid's geometry: column 1 (Sunday) .. 7, week row 1..6.
constexpr int kWeekRows = 6;
constexpr int kWeekColumns = 7;

// Where each changing text may reach (the field it clears, up to but not including this x):
// the date up to the right panel's outline, the month title up to the grid's right line, a
// day up to its cell's frame, a number up to its box.
constexpr int kDateFieldEnd = 630;
constexpr int kTitleFieldEnd = 299;
constexpr int DayFieldEnd(int column) {
    return 40 * column + 13;
}
constexpr int NumberFieldEnd(int box) {
    return 55 * box + 324;
}

const DrawRecord& SelectedNumbers(const AnalyzerModel& model, ViewState kind) {
    // The entry kind reads the working copy, where the next draw is five zeros.
    if (kind == ViewState::EntryDateSelection) return model.Recent()[model.EntrySlot()];
    return model.History().Draw(model.CalendarCursor());
}

// The parts that depend on the selection: date, month title, the day cells with the mark on
// the selected day, and the five numbers. Drawn over what is there: each text clears the
// field it stands in (its blanks alone cover a longer earlier text only where a blank is as
// wide as the font's other characters), and the grey frames erase the previous mark.
void DrawSelection(ViewContext& context, platform::DeviceContext& dc) {
    const AnalyzerModel& model = context.model;
    const ViewState kind = context.window.View();
    dc.SetBackgroundColor(palette::kLightGrey);
    const DrawDate date = model.History().DateOf(model.CalendarCursor());

    dc.SetTextColor(palette::kYellow);
    dc.TextOutInField(320, 96, Centred(DrawDateText(date), 50), kDateFieldEnd);

    dc.SetTextColor(palette::kBlack);
    std::string title(MonthNames[date.month]);
    title += "  " + std::to_string(date.year);
    dc.TextOutInField(82, 24, Centred(title, 30), kTitleFieldEnd);

    const int firstWeekday = MonthFirstWeekday(date.year, date.month);
    const int monthLength = MonthLength(date.year, date.month);
    for (int r = 1; r <= kWeekRows; ++r) {
        for (int c = 1; c <= kWeekColumns; ++c) {
            const int day = kWeekColumns * (r - 1) + c - firstWeekday + 1;
            const bool inMonth = day >= 1 && day <= monthLength;
            const platform::Rgb frame =
                inMonth && day == date.day ? palette::kRed : palette::kLightGrey;
            FrameBox(dc, 40 * c - 15, 36 * r + 55, 40 * c + 14, 36 * r + 80, 3, frame);
            dc.TextOutInField(40 * c - 12, 36 * r + 60, inMonth ? Cell(day) : std::string(5, ' '),
                              DayFieldEnd(c));
        }
    }

    dc.SetTextColor(palette::kBlue);
    const DrawRecord& numbers = SelectedNumbers(model, kind);
    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        dc.TextOutInField(55 * j + 296, 168, Cell(numbers.numbers[j - 1]), NumberFieldEnd(j));
    }
}

// CmCalendarRedraw: outside the paint, on the window's own device context.
void Redraw(ViewContext& context) {
    const auto dc = context.window.Window().GetDC();
    DrawSelection(context, *dc);
}

std::string_view Instruction(ViewState kind) {
    switch (kind) {
        case ViewState::ChartDateSelection:
            return "Select End-Date for the Chart using Calendar";
        case ViewState::EntryDateSelection:
            return "Please use Calendar to Select the Date";
        default:
            return "Select Start-Date for the Graph using Calendar";
    }
}

int InstructionX(ViewState kind) {
    switch (kind) {
        case ViewState::ChartDateSelection:
            return 330;
        case ViewState::EntryDateSelection:
            return 350;
        default:
            return 324;
    }
}

// The fixed part, then the selection on the same device context. The kind comes from the
// window, not from ViewState: uncovered under its follow-up view it paints as itself.
void Paint(ViewContext& context, platform::DeviceContext& dc) {
    const ViewState kind = context.window.View();
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    FrameBox(dc, 5, 5, 313, 434, 3, palette::kMagenta);
    FrameBox(dc, 313, 5, 632, 434, 3, palette::kMagenta);

    dc.SetTextColor(palette::kNavy);
    dc.TextOut(342, 60, "Kelvara Numbers Drawn on:");
    dc.TextOut(InstructionX(kind), 276, Instruction(kind));

    for (int y = 14; y <= 302; y += 36) {
        DrawLine(dc, 21, y, 300, y, platform::PenStyle::Solid, 2, palette::kBlue);
    }
    for (int x : {20, 300})
        DrawLine(dc, x, 14, x, 301, platform::PenStyle::Solid, 2, palette::kBlue);
    for (int x = 60; x <= 260; x += 40) {
        DrawLine(dc, x, 50, x, 300, platform::PenStyle::Solid, 2, palette::kBlue);
    }

    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        FrameBox(dc, 55 * j + 290, 158, 55 * j + 325, 194, 3, palette::kMagenta);
    }

    dc.SetTextColor(palette::kYellow);
    for (int i = 0; i < kWeekColumns; ++i) dc.TextOut(40 * i + 27, 60, DayNames[i].substr(0, 3));

    DrawSelection(context, dc);
}

// The day a click on the calendar points at (its weekday left unset): the day of the shown
// month in the cell under the point, if that cell holds one. The grid's weeks lie between
// the lines at y = 86 and 302, its columns between x = 20 and 300, 40 by 36 each.
std::optional<DrawDate> DayAt(const DrawDate& shown, int x, int y) {
    if (x <= 20 || x >= 300 || y <= 86 || y >= 302) return std::nullopt;
    const int c = (x - 20) / 40 + 1;
    const int r = (y - 86) / 36 + 1;
    const int day = kWeekColumns * (r - 1) + c - MonthFirstWeekday(shown.year, shown.month) + 1;
    if (day < 1 || day > MonthLength(shown.year, shown.month)) return std::nullopt;
    return DrawDate{.day = day, .month = shown.month, .year = shown.year};
}

// A click on a day with a draw of the kind's range selects it, as the buttons move the
// selection; anything else, or a click while the view opened from here is in front, does
// nothing.
void LeftButtonDown(ViewContext& context, int x, int y) {
    AnalyzerModel& model = context.model;
    const ViewState kind = context.window.View();
    if (model.CurrentView() != kind) return;
    const std::optional<DrawDate> day = DayAt(model.History().DateOf(model.CalendarCursor()), x, y);
    if (day && model.SelectDrawOn(kind, *day)) context.window.SendCommand(CmCalendarRedraw);
}

}  // namespace

void MoveSelection(AnalyzerModel& model, ViewState kind, int command) {
    assert(IsDateSelectionView(kind));
    if (const std::optional<DateMove> move = DateMoveOf(kind, command)) model.MoveDate(kind, *move);
}

ViewRoutines DateSelectionRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    routines.redrawCommand = CmCalendarRedraw;
    routines.redraw = Redraw;
    routines.leftButtonDown = LeftButtonDown;
    return routines;
}

}  // namespace kelvara
