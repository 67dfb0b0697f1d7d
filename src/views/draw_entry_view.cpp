// The draw entry view: the numbers of a new draw, or of one of the last 200, picked with the mouse.
#include <QMessageBox>
#include <QString>
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>
#include <utility>

#include "analysis/draw_entry.h"
#include "history/draw_calendar.h"
#include "history/draw_store.h"
#include "views/palette.h"
#include "views/primitives.h"
#include "views/view_routines.h"

namespace kelvara {
namespace {

using platform::DeviceContext;

// The number grid: five columns of seven, 1..7 down the first column.
constexpr int kGridColumns = 5;
constexpr int kGridRows = 7;
constexpr int kGridLeft = 74;
constexpr int kGridTop = 140;
constexpr int kColumnPitch = 41;
constexpr int kRowPitch = 39;

// A press in this area asks for the partial redraw (both bounds exclusive).
constexpr int kClickLeft = 73;
constexpr int kClickRight = 300;
constexpr int kClickTop = 142;
constexpr int kClickBottom = 411;

constexpr const char* kMessageCaption = "Kelvara Lottery Analyzer";

int NumberAt(int column, int row) {
    return kGridRows * column + row + 1;
}

// The red mark inside a number's cell; drawn in the background colour it is gone again.
void MarkNumber(DeviceContext& dc, int number, platform::Rgb colour) {
    const int column = (number - 1) / kGridRows;
    const int row = (number - 1) % kGridRows;
    FrameBox(dc, kColumnPitch * column + 80, kRowPitch * row + 146, kColumnPitch * column + 106,
             kRowPitch * row + 172, 4, colour);
}

bool Holds(const EntrySelection& selection, int number) {
    return std::find(selection.slots.begin(), selection.slots.end(), number) !=
           selection.slots.end();
}

// "  7 " or " 12 ": four characters, so that a one-digit number covers a two-digit one.
std::string BoxText(int number) {
    char text[8];
    std::snprintf(text, sizeof text, number < 10 ? "  %d " : " %d ", number);
    return text;
}

// The date of the draw with blanks after it, so that a shorter date drawn after a reload covers
// a longer earlier one ("Wednesday September 30, 1997" is the longest, 28 characters).
std::string DateLine(DrawIndex index) {
    constexpr std::size_t kDateLineLength = 30;
    std::string text = DrawDateText(DrawCalendar(index));
    if (text.size() < kDateLineLength) text.append(kDateLineLength - text.size(), ' ');
    return text;
}

std::string GridText(int number) {
    char text[4];
    std::snprintf(text, sizeof text, "%2d", number);
    return text;
}

// The last click, applied once. The hit test uses the full pitch of the grid, so a click in
// the gap between two cells counts for the cell to its left or above it. Only a point inside
// the click area picks: a press outside it, or a second redraw after the same press, picks
// nothing (the division alone would map points just left of the grid to its first column).
void ApplyLastClick(AnalyzerState& state, DeviceContext& dc) {
    const int x = state.entryClickX;
    const int y = state.entryClickY;
    state.entryClickX = kNoEntryClick;
    if (!(x > kClickLeft && x < kClickRight && y > kClickTop && y < kClickBottom)) return;
    const int column = (x - kGridLeft) / kColumnPitch;
    const int row = (y - kGridTop) / kRowPitch;
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return;
    const int number = NumberAt(column, row);
    if (Holds(state.entrySelection, number)) MarkNumber(dc, number, palette::kLightGrey);
    ToggleEntryNumber(state.entrySelection, number);
    std::erase(state.entryPickOrder, number);
    if (Holds(state.entrySelection, number)) state.entryPickOrder.push_back(number);
}

// Applies the last click and redraws the entry boxes, the red marks and the validity message.
void Redraw(ViewContext& context) {
    const std::unique_ptr<DeviceContext> dc = context.window.Window().GetDC();
    dc->SetBackgroundColor(palette::kLightGrey);
    AnalyzerState& state = context.state;
    ApplyLastClick(state, *dc);

    const EntrySelection& selection = state.entrySelection;
    dc->SetTextColor(palette::kBlue);
    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        dc->TextOut(52 * j + 6, 77, BoxText(selection.slots[j - 1]));
    }
    for (const int number : selection.slots) {
        if (number != 0) MarkNumber(*dc, number, palette::kRed);
    }
    if (EntryIsValid(selection)) {
        dc->SetTextColor(palette::kBlue);
        dc->TextOut(54, 114, "    Data is VALID and CAN be Saved   ");
    } else {
        dc->SetTextColor(palette::kRed);
        dc->TextOut(57, 114, "Data is INVALID and CAN'T be Saved");
    }
}

void Create(ViewContext& context) {
    AnalyzerState& state = context.state;
    state.entryClickX = 0;
    state.entryClickY = 0;
    state.entrySelection = LoadEntrySelection(state.recentDraws, state.entrySlot);
    state.entryTypedNumber = 0;
    state.entryTypedDigits = 0;
    state.entryPickOrder.clear();
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    dc.SetTextColor(palette::kNavy);
    FillBox(dc, 355, 244, 630, 332, 5, palette::kRed);
    context.state.entryClickX = kNoEntryClick;

    dc.TextOut(373, 260, "Use  Left Mouse Button  to  Select  or");
    dc.TextOut(373, 280, "Deselect  Numbers.    Unwanted  Old");
    dc.TextOut(373, 300, "Numbers Should be First Deselected.");
    dc.TextOut(41, 7, "Enter New Data for:");

    dc.SetTextColor(palette::kYellow);
    dc.TextOut(80, 33, DateLine(context.state.calendarCursor));

    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        FillBox(dc, 52 * j, 67, 52 * j + 38, 103, 3, palette::kRed);
    }

    dc.SetTextColor(palette::kNavy);
    for (int row = 0; row < kGridRows; ++row) {
        for (int column = 0; column < kGridColumns; ++column) {
            const int x = kColumnPitch * column;
            const int y = kRowPitch * row;
            FrameBox(dc, x + 74, y + 141, x + 111, y + 176, 3, palette::kNavy);
            dc.TextOut(x + 85, y + 151, GridText(NumberAt(column, row)));
        }
    }
    Redraw(context);
}

void LeftButtonDown(ViewContext& context, int x, int y) {
    context.state.entryClickX = x;
    context.state.entryClickY = y;
    if (x > kClickLeft && x < kClickRight && y > kClickTop && y < kClickBottom) {
        context.window.SendCommand(CmEntryRedraw);
    }
}

// Picks or takes out a number as a click on its cell does.
void ClickNumber(ViewContext& context, int number) {
    const int column = (number - 1) / kGridRows;
    const int row = (number - 1) % kGridRows;
    LeftButtonDown(context, kGridLeft + kColumnPitch * column + kColumnPitch / 2,
                   kGridTop + kRowPitch * row + kRowPitch / 2);
}

// The number that Backspace takes out: the last one picked that is still in, else the last
// of those the view opened with.
int LastPicked(const AnalyzerState& state) {
    for (auto it = state.entryPickOrder.rbegin(); it != state.entryPickOrder.rend(); ++it) {
        if (Holds(state.entrySelection, *it)) return *it;
    }
    const auto& slots = state.entrySelection.slots;
    const auto last = std::find_if(slots.rbegin(), slots.rend(), [](int n) { return n != 0; });
    return last != slots.rend() ? *last : 0;
}

// One or two digits, then Space or Enter, pick or take out that number; Backspace takes out
// the last picked one. Space and Enter with no digits typed press the focused button.
bool KeyPressed(ViewContext& context, const platform::KeyPress& key) {
    AnalyzerState& state = context.state;
    switch (key.key) {
        case platform::Key::Digit:
            // A third digit starts the next number.
            if (state.entryTypedDigits == 2) state.entryTypedNumber = state.entryTypedDigits = 0;
            state.entryTypedNumber = 10 * state.entryTypedNumber + key.digit;
            ++state.entryTypedDigits;
            return true;
        case platform::Key::Space:
        case platform::Key::Enter: {
            if (state.entryTypedDigits == 0) return false;
            const int number = std::exchange(state.entryTypedNumber, 0);
            state.entryTypedDigits = 0;
            if (number >= kLowestNumber && number <= kHighestNumber) ClickNumber(context, number);
            return true;
        }
        case platform::Key::Backspace: {
            state.entryTypedNumber = state.entryTypedDigits = 0;
            if (const int number = LastPicked(state); number != 0) ClickNumber(context, number);
            return true;
        }
        default:
            return false;
    }
}

void Report(ViewContext& context, const std::string& message) {
    if (context.state.reportStoreProblem) {
        context.state.reportStoreProblem(message);
        return;
    }
    QMessageBox::warning(context.window.Window().Widget(), kMessageCaption,
                         QString::fromStdString(message));
}

// The entry kind of the date selection again covers the last 200 draws of the history as it
// is now, with the chosen draw at `slot` (CalendarCursor = EntryBaseCount - 201 + EntrySlot).
void Rebase(AnalyzerState& state, int slot) {
    state.entryBaseCount = state.history.DrawCount();
    state.entrySlot = slot;
    state.calendarCursor = state.entryBaseCount - RecentDraws::kNextSlot + slot;
}

// Another program changed the stored history: read it again, so that the next save goes to
// the history that is really kept. A new draw stays the next new draw; a correction stays on
// its draw while that is one of the last 200, else on the nearest of them.
std::string ReloadAfterChange(ViewContext& context, DrawStore& store) {
    AnalyzerState& state = context.state;
    std::string error;
    std::optional<DrawHistory> reloaded = store.Reload(error);
    if (!reloaded) return "The history could not be read again: " + error;

    const DrawIndex target = state.calendarCursor;
    const bool nextDraw = state.entrySlot == RecentDraws::kNextSlot;
    state.history = std::move(*reloaded);
    state.recentDraws = BuildRecentDraws(state.history);
    const int count = state.history.DrawCount();
    Rebase(state, nextDraw ? RecentDraws::kNextSlot
                           : std::clamp(target - count + RecentDraws::kNextSlot, 1,
                                        RecentDraws::kNewestSlot));
    // The date shown may have moved; both views show the history as read.
    InvalidatePlot(context.window);
    if (platform::Window* dateView = context.window.Window().Owner()) {
        dateView->Invalidate(
            {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    }
    return "The history was read again and now holds " + std::to_string(count) +
           " draws. Your numbers are still selected, now for " +
           DrawDateText(DrawCalendar(state.calendarCursor)) + "; save again to keep them.";
}

// "Save New Data and Exit": stores a valid selection and closes the view as "Exit without
// Saving" does. When the draw cannot be kept the view stays open with its selection and the
// history in memory as it was, and the user is told why.
void Save(ViewContext& context) {
    AnalyzerState& state = context.state;
    if (!EntryIsValid(state.entrySelection)) return;
    DrawStore* store = context.window.Store();
    if (store == nullptr) {
        Report(context, "The draw was not saved: this program runs without a history file.");
        return;
    }
    assert(state.entryBaseCount == state.history.DrawCount());
    const int slot = state.entrySlot;
    const StoreOutcome outcome =
        StoreEntry(state.history, state.recentDraws, slot, state.entrySelection, *store);
    if (outcome.Ok()) {
        // The stored draw is now the newest: the date selection beneath shows it in slot 200.
        if (slot == RecentDraws::kNextSlot) Rebase(state, RecentDraws::kNewestSlot);
        if (platform::Window* dateView = context.window.Window().Owner()) {
            dateView->Invalidate(
                {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
        }
        // Closes this window: nothing of it is touched afterwards.
        context.window.Window().DeliverCommand(kExitSubViewButton);
        return;
    }
    std::string message = "The draw was not saved.\n\n" + outcome.reason;
    if (outcome.status == StoreStatus::Changed) {
        message += "\n\n" + ReloadAfterChange(context, *store);
    } else {
        message += "\n\nYour numbers are still selected.";
    }
    Report(context, message);
}

bool OwnCommand(ViewContext& context, int id) {
    if (id != kSaveNewDataButton) return false;
    Save(context);
    return true;
}

}  // namespace

ViewRoutines DrawEntryRoutines() {
    ViewRoutines routines;
    routines.create = Create;
    routines.paint = Paint;
    routines.redrawCommand = CmEntryRedraw;
    routines.redraw = Redraw;
    routines.leftButtonDown = LeftButtonDown;
    routines.ownCommand = OwnCommand;
    routines.keyPressed = KeyPressed;
    return routines;
}

}  // namespace kelvara
