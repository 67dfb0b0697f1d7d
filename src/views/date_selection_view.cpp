#include "views/date_selection_view.h"

#include <algorithm>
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

void MoveCursor(AnalyzerState& state, int command) {
    const int last = state.history.DrawCount() - 1;
    int& cursor = state.calendarCursor;
    switch (command) {
        case kOneDrawBackButton:
            cursor -= 1;
            break;
        case kOneDrawAheadButton:
            cursor += 1;
            break;
        case kEightDrawsBackButton:
            cursor -= 8;
            break;
        case kEightDrawsAheadButton:
            cursor += 8;
            break;
        case kFirstEnteredDrawButton:
            cursor = 0;
            break;
        case kLastEnteredDrawButton:
            cursor = last;
            break;
        default:
            if (kGoBackItems.Holds(command)) cursor -= MenuStep(kGoBackItems, command);
            if (kGoForwardItems.Holds(command)) cursor += MenuStep(kGoForwardItems, command);
            break;
    }
    cursor = std::clamp(cursor, 0, last);
}

// The slot of the next draw, or of the newest when the history is full: a full history takes
// no next draw, and the calendar has no date for it.
int HighestEntrySlot(const AnalyzerState& state) {
    return state.entryBaseCount >= DrawHistory::kMaxDraws ? RecentDraws::kNewestSlot
                                                          : RecentDraws::kNextSlot;
}

void MoveEntrySlot(AnalyzerState& state, int command) {
    int& slot = state.entrySlot;
    switch (command) {
        case kOneDrawBackButton:
            slot -= 1;
            break;
        case kOneDrawAheadButton:
            slot += 1;
            break;
        case kEightDrawsBackButton:
            slot -= 8;
            break;
        case kEightDrawsAheadButton:
            slot += 8;
            break;
        case kLastEnteredDrawButton:
            slot = RecentDraws::kNewestSlot;
            break;
        default:
            return;  // the entry kind has no such button or menu
    }
    slot = std::clamp(slot, 1, HighestEntrySlot(state));
    state.calendarCursor = state.entryBaseCount - RecentDraws::kNextSlot + slot;
}

void Create(ViewContext& context) {
    OpenSelection(context.state, context.window.View());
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

const DrawRecord& SelectedNumbers(const AnalyzerState& state, ViewState kind) {
    // The entry kind reads the working copy, where the next draw is five zeros.
    if (kind == ViewState::EntryDateSelection) return state.recentDraws[state.entrySlot];
    return state.history.Draw(state.calendarCursor);
}

// The parts that depend on the selection: date, month title, the day cells with the mark on
// the selected day, and the five numbers. Drawn over what is there: the blanks and the grey
// frames erase the previous selection.
void DrawSelection(ViewContext& context, platform::DeviceContext& dc) {
    const AnalyzerState& state = context.state;
    const ViewState kind = context.window.View();
    dc.SetBackgroundColor(palette::kLightGrey);
    const DrawDate date = DrawCalendar(state.calendarCursor);

    dc.SetTextColor(palette::kYellow);
    dc.TextOut(320, 96, Centred(DrawDateText(date), 50));

    dc.SetTextColor(palette::kBlack);
    std::string title(MonthNames[date.month]);
    title += "  " + std::to_string(date.year);
    dc.TextOut(82, 24, Centred(title, 30));

    const int firstWeekday = MonthFirstWeekday(date.year, date.month);
    const int monthLength = MonthLength(date.year, date.month);
    for (int r = 1; r <= kWeekRows; ++r) {
        for (int c = 1; c <= kWeekColumns; ++c) {
            const int day = kWeekColumns * (r - 1) + c - firstWeekday + 1;
            const bool inMonth = day >= 1 && day <= monthLength;
            const platform::Rgb frame =
                inMonth && day == date.day ? palette::kRed : palette::kLightGrey;
            FrameBox(dc, 40 * c - 15, 36 * r + 55, 40 * c + 14, 36 * r + 80, 3, frame);
            dc.TextOut(40 * c - 12, 36 * r + 60, inMonth ? Cell(day) : std::string(5, ' '));
        }
    }

    dc.SetTextColor(palette::kBlue);
    const DrawRecord& numbers = SelectedNumbers(state, kind);
    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        dc.TextOut(55 * j + 296, 168, Cell(numbers.numbers[j - 1]));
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

// The draw a click on the calendar selects: the day under the point, when that cell holds a
// day of the shown month on which a draw of the kind's range falls. The grid's weeks lie
// between the lines at y = 86 and 302, its columns between x = 20 and 300, 40 by 36 each.
std::optional<DrawIndex> DrawOnDayAt(const AnalyzerState& state, ViewState kind, int x, int y) {
    if (x <= 20 || x >= 300 || y <= 86 || y >= 302) return std::nullopt;
    const int c = (x - 20) / 40 + 1;
    const int r = (y - 86) / 36 + 1;
    const DrawDate shown = DrawCalendar(state.calendarCursor);
    const int day = kWeekColumns * (r - 1) + c - MonthFirstWeekday(shown.year, shown.month) + 1;
    if (day < 1 || day > MonthLength(shown.year, shown.month)) return std::nullopt;

    int first = 0;
    int last = state.history.DrawCount() - 1;
    if (kind == ViewState::EntryDateSelection) {
        first = state.entryBaseCount - RecentDraws::kNextSlot + 1;
        last = state.entryBaseCount - RecentDraws::kNextSlot + HighestEntrySlot(state);
    }
    // Draws come several a week: every draw of the shown month lies within 31 of the cursor.
    constexpr int kMonthReach = 31;
    const int from = std::max(first, state.calendarCursor - kMonthReach);
    const int to = std::min(last, state.calendarCursor + kMonthReach);
    for (int index = from; index <= to; ++index) {
        const DrawDate date = DrawCalendar(index);
        if (date.year == shown.year && date.month == shown.month && date.day == day) return index;
    }
    return std::nullopt;
}

// A click on a day with a draw selects it, as the buttons move the selection; anything else,
// or a click while the view opened from here is in front, does nothing.
void LeftButtonDown(ViewContext& context, int x, int y) {
    AnalyzerState& state = context.state;
    const ViewState kind = context.window.View();
    if (state.viewState != kind) return;
    const std::optional<DrawIndex> index = DrawOnDayAt(state, kind, x, y);
    if (!index) return;
    state.calendarCursor = *index;
    if (kind == ViewState::EntryDateSelection) {
        state.entrySlot = *index - state.entryBaseCount + RecentDraws::kNextSlot;
    }
    context.window.SendCommand(CmCalendarRedraw);
}

}  // namespace

void OpenSelection(AnalyzerState& state, ViewState kind) {
    assert(IsDateSelectionView(kind));
    const int count = state.history.DrawCount();
    switch (kind) {
        case ViewState::ChartDateSelection:
            state.calendarCursor = count - 1;
            break;
        case ViewState::EntryDateSelection:
            state.entrySlot = RecentDraws::kNewestSlot;
            state.entryBaseCount = count;
            state.calendarCursor = count - 1;
            break;
        default:
            state.calendarCursor = 0;
            break;
    }
}

void MoveSelection(AnalyzerState& state, ViewState kind, int command) {
    assert(IsDateSelectionView(kind));
    if (kind == ViewState::EntryDateSelection) {
        MoveEntrySlot(state, command);
    } else {
        MoveCursor(state, command);
    }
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
