// The draw entry view: the numbers of a new draw, or of one of the last 200, picked with the mouse.
#include <cassert>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// The texts that change in place clear the field they stand in, up to but not including
// these x: a box's outline, or the column of the buttons for the message and the date, so
// that nothing of a longer earlier text stays, whatever the font's widths.
constexpr int BoxFieldEnd(int box) {
    return 52 * box + 36;
}
constexpr int kLeftColumnFieldEnd = 345;

// "  7 " or " 12 ": four characters, so that a one-digit number covers a two-digit one.
std::string BoxText(int number) {
    char text[8];
    std::snprintf(text, sizeof text, number < 10 ? "  %d " : " %d ", number);
    return text;
}

// The date of the draw with blanks after it, so that a shorter date drawn after a reload covers
// a longer earlier one ("Wednesday September 30, 1997" is the longest, 28 characters).
std::string DateLine(const DrawHistory& history, DrawIndex index) {
    constexpr std::size_t kDateLineLength = 30;
    std::string text = DrawDateText(history.DateOf(index));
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
void ApplyLastClick(AnalyzerModel& model, DeviceContext& dc) {
    const auto [x, y] = model.TakeEntryClick();
    if (!(x > kClickLeft && x < kClickRight && y > kClickTop && y < kClickBottom)) return;
    const int column = (x - kGridLeft) / kColumnPitch;
    const int row = (y - kGridTop) / kRowPitch;
    if (column < 0 || column >= kGridColumns || row < 0 || row >= kGridRows) return;
    const int number = NumberAt(column, row);
    if (EntryHolds(model.Selection(), number)) MarkNumber(dc, number, palette::kLightGrey);
    model.ToggleEntry(number);
}

// Applies the last click and redraws the entry boxes, the red marks and the validity message.
void Redraw(ViewContext& context) {
    const std::unique_ptr<DeviceContext> dc = context.window.Window().GetDC();
    dc->SetBackgroundColor(palette::kLightGrey);
    AnalyzerModel& model = context.model;
    ApplyLastClick(model, *dc);

    const EntrySelection& selection = model.Selection();
    dc->SetTextColor(palette::kBlue);
    for (int j = 1; j <= kNumbersPerDraw; ++j) {
        dc->TextOutInField(52 * j + 6, 77, BoxText(selection.slots[j - 1]), BoxFieldEnd(j));
    }
    for (const int number : selection.slots) {
        if (number != 0) MarkNumber(*dc, number, palette::kRed);
    }
    if (EntryIsValid(selection)) {
        dc->SetTextColor(palette::kBlue);
        dc->TextOutInField(54, 114, "    Data is VALID and CAN be Saved   ", kLeftColumnFieldEnd);
    } else {
        dc->SetTextColor(palette::kRed);
        dc->TextOutInField(57, 114, "Data is INVALID and CAN'T be Saved", kLeftColumnFieldEnd);
    }
}

void Create(ViewContext& context) {
    context.model.OpenEntry();
}

void Paint(ViewContext& context, DeviceContext& dc) {
    dc.SetBackgroundColor(palette::kLightGrey);
    FrameBox(dc, 1, 1, 636, 438, 3, palette::kRed);
    dc.SetTextColor(palette::kNavy);
    FillBox(dc, 355, 244, 630, 332, 5, palette::kRed);
    context.model.ForgetEntryClick();

    dc.TextOut(373, 260, "Use  Left Mouse Button  to  Select  or");
    dc.TextOut(373, 280, "Deselect  Numbers.    Unwanted  Old");
    dc.TextOut(373, 300, "Numbers Should be First Deselected.");
    dc.TextOut(41, 7, "Enter New Data for:");

    dc.SetTextColor(palette::kYellow);
    dc.TextOutInField(80, 33, DateLine(context.model.History(), context.model.CalendarCursor()),
                      kLeftColumnFieldEnd);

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
    context.model.PressEntry(x, y);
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

// One or two digits, then Space or Enter, pick or take out that number; more digits, or a
// number that is none of the grid's, change nothing but a beep. Backspace takes out the last
// picked one. Space and Enter with no digits typed press the focused button.
bool KeyPressed(ViewContext& context, const platform::KeyPress& key) {
    AnalyzerModel& model = context.model;
    switch (key.key) {
        case platform::Key::Digit:
            model.TypeEntryDigit(key.digit);
            return true;
        case platform::Key::Space:
        case platform::Key::Enter: {
            const std::optional<int> number = model.TakeTypedEntryNumber();
            if (!number) return false;
            if (*number >= kLowestNumber && *number <= kHighestNumber) {
                ClickNumber(context, *number);
            } else {
                platform::Window::Beep();
            }
            return true;
        }
        case platform::Key::Backspace: {
            model.ForgetTypedEntryNumber();
            if (const int number = model.LastPickedEntryNumber(); number != 0) {
                ClickNumber(context, number);
            }
            return true;
        }
        default:
            return false;
    }
}

void RepaintDateView(ViewContext& context) {
    if (platform::Window* dateView = context.window.Window().Owner()) {
        dateView->Invalidate(
            {0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    }
}

// "1 2 3 4 6": a draw's numbers as the command line writes them.
std::string NumbersText(const DrawRecord& record) {
    std::string text;
    for (const int n : record.numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
    return text;
}

// The numbers picked so far, the empty slots left out.
std::string SelectionText(const EntrySelection& selection) {
    std::string text;
    for (const int n : selection.slots) {
        if (n != 0) text += (text.empty() ? "" : " ") + std::to_string(n);
    }
    return text.empty() ? "none yet" : text;
}

// "draw 436 of Thursday February 27, 1997".
std::string DrawName(DrawIndex index, const DrawDate& date) {
    return "draw " + std::to_string(index) + " of " + DrawDateText(date);
}
std::string DrawName(const DrawHistory& history, DrawIndex index) {
    return DrawName(index, history.DateOf(index));
}

std::string Capitalized(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
    return text;
}

// What the reload found another program had changed: each draw corrected or added with its
// numbers now (a few of them, then how many more), the draws gone, how many it holds. The
// edited draw is told of on its own.
std::string ChangesText(const AnalyzerModel& model, const ReloadOutcome& reload, bool skipEdited) {
    const DrawHistory& history = model.History();
    if (reload.builtIn) {
        return "The history file is gone: another program removed it, so the built-in history of " +
               std::to_string(history.DrawCount()) +
               " draws is shown now, and the next save makes a new file from it.";
    }
    constexpr std::size_t kNamed = 4;
    const DrawIndex edited = model.CalendarCursor();
    std::vector<std::string> items;
    int unnamed = 0;
    const auto add = [&](std::string item) {
        if (items.size() < kNamed) {
            items.push_back(std::move(item));
        } else {
            ++unnamed;
        }
    };
    for (const DrawIndex index : reload.corrected) {
        if (skipEdited && index == edited) continue;
        add(DrawName(history, index) + " now holds " + NumbersText(history.Draw(index)));
    }
    for (DrawIndex index = reload.countBefore; index < reload.countAfter; ++index) {
        if (skipEdited && index == edited) continue;
        add(DrawName(history, index) + " was added with " + NumbersText(history.Draw(index)));
    }
    if (unnamed > 0) {
        items.push_back(std::to_string(unnamed) + (unnamed == 1 ? " more draw" : " more draws") +
                        " changed as well");
    }
    if (reload.countAfter + 1 == reload.countBefore) {
        items.push_back("draw " + std::to_string(reload.countAfter) + " is gone");
    } else if (reload.countAfter < reload.countBefore) {
        items.push_back("draws " + std::to_string(reload.countAfter) + " to " +
                        std::to_string(reload.countBefore - 1) + " are gone");
    }
    if (reload.datesChanged) items.push_back("some draws fall on other dates");
    std::string text = "Another program changed the stored history, and it was read again";
    for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? ": " : "; ") + items[i];
    return text + ". It holds " + std::to_string(history.DrawCount()) + " draws now.";
}

// What became of the draw the view began with, when it is not where the view stands now.
std::string WhyMoved(const AnalyzerModel& model, const EditedDraw& was) {
    return was.index < model.History().DrawCount() ? "is no longer one of the last 200 draws"
                                                   : "is gone";
}

// Where the numbers being entered now go, and, when the draw they were for changed under the
// view, what it holds now and that Save asks first.
std::string EditedDrawText(const AnalyzerModel& model) {
    const EditedDraw now = model.EditedDrawNow();
    const EditedDraw& was = model.EditedDrawAtOpening();
    const std::string target = now.numbers ? DrawName(now.index, now.date)
                                           : "the next new draw, " + DrawName(now.index, now.date);
    if (now == was) return "Your numbers are still selected for " + target + ".";
    const std::string still =
        "Your numbers (" + SelectionText(model.Selection()) + ") are still selected";
    const std::string asks = std::string("Save asks before it ") +
                             (now.numbers ? "puts them in place of those." : "stores them there.");
    if (now.index == was.index && now.numbers) {
        return Capitalized(DrawName(now.index, now.date)) +
               (was.numbers ? ", the draw you are correcting, now holds "
                            : ", the draw you are entering, was added by another program with ") +
               NumbersText(*now.numbers) + ". " + still + "; " + asks;
    }
    return Capitalized(DrawName(was.index, was.date)) + ", the draw you were " +
           (was.numbers ? "correcting" : "entering") + ", " + WhyMoved(model, was) + ". " + still +
           ", now for " + target +
           (now.numbers ? ", which holds " + NumbersText(*now.numbers) : std::string()) + "; " +
           asks;
}

// The question Save asks before it stores the numbers over a draw that changed under the view.
std::string SaveOverQuestion(const AnalyzerModel& model) {
    const EditedDraw now = model.EditedDrawNow();
    const EditedDraw& was = model.EditedDrawAtOpening();
    const std::string numbers = SelectionText(model.Selection());
    if (now.index == was.index && now.numbers) {
        return "Another program " + std::string(was.numbers ? "changed " : "added ") +
               DrawName(now.index, now.date) + " since you began: it holds " +
               NumbersText(*now.numbers) + ".\n\nPut your numbers " + numbers +
               " in place of those?";
    }
    return "The draw you began with, " + DrawName(was.index, was.date) + ", " +
           WhyMoved(model, was) + ".\n\n" +
           (now.numbers ? "Put your numbers " + numbers + " in place of those of " +
                              DrawName(now.index, now.date) + ", " + NumbersText(*now.numbers) + "?"
                        : "Store your numbers " + numbers + " as the next new draw, " +
                              DrawName(now.index, now.date) + "?");
}

// Another program changed the stored history: the model reads it again, and both views show
// the history as read (the date shown may have moved).
std::string ReloadAfterChange(ViewContext& context, DrawStore& store) {
    AnalyzerModel& model = context.model;
    const ReloadOutcome reload = model.ReloadHistory(store);
    if (!reload.ok) return "The history could not be read again: " + reload.error;
    InvalidatePlot(context.window);
    RepaintDateView(context);
    if (!reload.changed) {
        return "The history was read again and holds the same draws. " + EditedDrawText(model) +
               " Save again to keep them.";
    }
    std::string text = EntryReloadNotice(model, reload);
    if (!model.EditedDrawChanged()) text += " Save again to keep them.";
    return text;
}

// "Save New Data and Exit": stores a valid selection and closes the view as "Exit without
// Saving" does. When the draw cannot be kept the view stays open with its selection and the
// history in memory as it was, and the user is told why. When another program changed the
// edited draw since the view opened, the user is asked first.
void Save(ViewContext& context) {
    AnalyzerModel& model = context.model;
    if (!EntryIsValid(model.Selection())) return;
    DrawStore* store = context.window.Store();
    if (store == nullptr) {
        context.window.ReportStoreProblem(
            "The draw was not saved: this program runs without a history file.");
        return;
    }
    if (model.EditedDrawChanged()) {
        // The question's box runs the event loop, where the window's check of the history may
        // read another change: a Yes stands only for the draw as the question showed it, and
        // the view, which told of the new change, asks again at the next Save.
        const EditedDraw asked = model.EditedDrawNow();
        if (!context.window.Ask(SaveOverQuestion(model))) return;
        if (model.EditedDrawNow() != asked) return;
        model.AcceptEditedDrawChange();
    }
    const StoreOutcome outcome = model.StoreSelection(*store);
    if (outcome.Ok()) {
        RepaintDateView(context);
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
    context.window.ReportStoreProblem(message);
}

bool OwnCommand(ViewContext& context, int id) {
    if (id != kSaveNewDataButton) return false;
    Save(context);
    return true;
}

}  // namespace

std::string EntryReloadNotice(const AnalyzerModel& model, const ReloadOutcome& reload) {
    return ChangesText(model, reload, model.EditedDrawChanged()) + " " + EditedDrawText(model);
}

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
