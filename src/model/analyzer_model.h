// The state the whole program shares and every change to it: which view is open, the tested
// number and the span, the selected draw of the date selection views and the entry cursor,
// the history with its recent draws, the random set, the draw being entered and the clicks a
// paint applies. Each change is an operation that keeps the invariants; everything else only
// reads. Knows nothing of windows, drawing or Qt.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/draw_entry.h"
#include "analysis/random_set.h"
#include "analysis/span.h"
#include "history/draw_calendar.h"
#include "history/draw_history.h"
#include "history/draw_record.h"
#include "history/draw_store.h"
#include "model/view_state.h"

namespace kelvara {

// The conjunction view's remembered click when none is pending.
inline constexpr int kNoConjunctionClick = 1000;
// The x the draw entry paint gives the last click, so that its redraw picks no number.
inline constexpr int kNoEntryClick = 1000;

// A move of the selected draw: back or ahead by a number of draws, or to either end.
enum class DateMoveKind { Back, Ahead, First, Last };
struct DateMove {
    DateMoveKind kind;
    int draws = 0;  // Back and Ahead only
};

struct ClickPoint {
    int x;
    int y;
};

// What became of a reload after another program changed the stored history.
struct ReloadOutcome {
    bool ok = false;
    std::string error;  // why the history could not be read again
    // Whether the history read differs from the one kept before: only then did anything change.
    bool changed = false;
    // The store has no history of its own any more (its file is gone): it gave the built-in one.
    bool builtIn = false;
    // The draw counts before and after: draws countBefore.. were added, countAfter.. are gone.
    int countBefore = 0;
    int countAfter = 0;
    // The draws both histories hold whose numbers differ now, oldest first.
    std::vector<DrawIndex> corrected;
    // Whether some draw both hold fell on another date.
    bool datesChanged = false;
};

// The draw the entry view works on: its index, its date and, for one the history holds, its
// numbers as stored (none for the next new draw).
struct EditedDraw {
    DrawIndex index = 0;
    DrawDate date{};
    std::optional<DrawRecord> numbers;
    friend bool operator==(const EditedDraw&, const EditedDraw&) = default;
};

class AnalyzerModel {
  public:
    explicit AnalyzerModel(DrawHistory history);

    // --- reading -------------------------------------------------------------------------
    ViewState CurrentView() const { return m_viewState; }
    // 1..35, kept from view to view.
    int TestedNumber() const { return m_testedNumber; }
    // 0 until a view sets a span, else the span's code 1..6.
    int DrawsToTest() const { return m_span ? DrawsToTestCode(*m_span) : 0; }
    // The span chosen, or the opening span before any view chose one.
    Span SpanOrOpening() const { return m_span.value_or(kOpeningSpan); }
    // The draw chosen in a date selection view.
    DrawIndex CalendarCursor() const { return m_calendarCursor; }
    // Entry kind of the date selection: RecentDraws slot 1..201 of the chosen draw, and the
    // draw count when the view opened; CalendarCursor is the draw of that slot.
    int EntrySlot() const { return m_entrySlot; }
    int EntryBaseCount() const { return m_entryBaseCount; }
    // The x of the conjunction view's last accepted click; kNoConjunctionClick when none.
    int ConjunctionClickX() const { return m_conjunctionClickX; }
    const DrawHistory& History() const { return m_history; }
    const RecentDraws& Recent() const { return m_recentDraws; }
    const RandomSet& Random() const { return m_randomSet; }
    const EntrySelection& Selection() const { return m_entrySelection; }
    // The draw entry view's last left-button press (x = kNoEntryClick: nothing to apply).
    ClickPoint EntryClick() const { return m_entryClick; }

    // --- the program and its views -------------------------------------------------------
    // The main window's start: no view open, the recent draws of the history with an empty
    // next draw, a new random set, number 1.
    void Start(const TimeOfDayClock& clock = SystemTimeOfDay);
    void SetView(ViewState view);

    // --- tested number and span ----------------------------------------------------------
    // number 1..35.
    void SetTestedNumber(int number);
    // One up or down, 35 wrapping to 1 and 1 to 35.
    void StepTestedNumber(int step);
    void SetSpan(Span span);
    // A DrawsToTest code as the menus and buttons give it; a code outside 1..6 is ignored.
    void SetDrawsToTest(int code);
    // The span every counting view opens with.
    void OpenWithSpan() { SetSpan(kOpeningSpan); }

    // --- date selection ------------------------------------------------------------------
    // The selection at opening: the newest draw (chart and entry kinds) or the first (trend).
    void OpenDateSelection(ViewState kind);
    // The chart and trend kinds keep CalendarCursor within the history; the entry kind keeps
    // EntrySlot within 1..201 (1..200 when the history is full: it takes no next draw) and
    // moves CalendarCursor with it. The entry kind has no First move.
    void MoveDate(ViewState kind, DateMove move);
    // Chooses draw `index` as the moves would have, kept within the same bounds.
    void SelectDraw(ViewState kind, DrawIndex index);
    // Chooses the draw that fell on `day` (its weekday aside), when one within the kind's
    // reach did: every draw for the chart and trend kinds, the last 200 and the next new
    // draw for the entry kind. False, and nothing changes, when none did.
    bool SelectDrawOn(ViewState kind, const DrawDate& day);

    // --- conjunction ---------------------------------------------------------------------
    void RememberConjunctionClick(int x) { m_conjunctionClickX = x; }
    void ForgetConjunctionClick() { m_conjunctionClickX = kNoConjunctionClick; }

    // --- draw entry ----------------------------------------------------------------------
    // The view opens on the numbers of the entry slot, with no click to apply and nothing
    // typed or picked yet.
    void OpenEntry();
    void PressEntry(int x, int y) { m_entryClick = {x, y}; }
    void ForgetEntryClick() { m_entryClick.x = kNoEntryClick; }
    // The last press, once: afterwards nothing is left to apply.
    ClickPoint TakeEntryClick();
    // Picks or takes out a number; the picks are remembered in their order.
    void ToggleEntry(int number);
    // Puts numbers into the selection as they are, sorted ascending as picking leaves them;
    // none of them counts as picked.
    void SetEntrySelection(const EntrySelection& selection);
    // The number Backspace takes out: the last picked that is still in, else the last of
    // those the view opened with; 0 when the selection is empty.
    int LastPickedEntryNumber() const;
    // A digit 0..9 typed in the entry view: one or two make a number; a third makes none.
    void TypeEntryDigit(int digit);
    // What was typed since the last take, and afterwards nothing: nullopt when no digit was
    // typed, kTooManyDigits for more than two digits (no number of a draw: "123" is neither 12
    // nor 3), else the number of the one or two digits (which may be 0 or past 35).
    static constexpr int kTooManyDigits = -1;
    std::optional<int> TakeTypedEntryNumber();
    void ForgetTypedEntryNumber();
    // The draw the entry view works on now, and as it was when the view opened (or when the
    // user last agreed to save over another program's change). They differ when another
    // program changed that draw, added it (the next new draw the view opened on is now in the
    // history), or took it away (the view then works on the nearest draw it can).
    EditedDraw EditedDrawNow() const;
    const EditedDraw& EditedDrawAtOpening() const { return m_entryOpenedOn; }
    bool EditedDrawChanged() const { return EditedDrawNow() != m_entryOpenedOn; }
    // The user chose to store the selection over the draw as it is now.
    void AcceptEditedDrawChange() { m_entryOpenedOn = EditedDrawNow(); }
    // Stores the selection as the draw of the entry slot (see StoreEntry). A new draw, once
    // stored, is the newest: the cursor moves to slot 200. While the edited draw changed under
    // the view and the user has not agreed to save over it, nothing is stored (Changed).
    StoreOutcome StoreSelection(DrawStore& store);
    // Another program changed the stored history: reads it again, so that the next save goes
    // to the history that is really kept, and the open views show it. The selection keeps to
    // the draw it showed as far as the new history has it: for the entry kind the draw of the
    // selected date stays selected while it is one of the last 200 or the next new draw (a
    // next new draw another program added is now that draw, with its numbers), a correction
    // whose draw is gone goes to the newest, one older than the last 200 to the oldest of them,
    // and a next new draw past the new history's end stays the next new draw; for the chart and
    // trend kinds the draw stays within the history. The numbers being entered stay.
    ReloadOutcome ReloadHistory(DrawStore& store);

    // --- random set ----------------------------------------------------------------------
    void NewRandomSet(const TimeOfDayClock& clock = SystemTimeOfDay);
    void SetRandomSet(const RandomSet& set) { m_randomSet = set; }
    // The random generator shows the set sorted and keeps it so.
    void SortRandomSet();

    // Counts over other recent draws than the history's own (views and benchmarks that draw
    // a chosen pattern); slot 201 stays as given.
    void UseRecentDraws(const RecentDraws& recent) { m_recentDraws = recent; }

  private:
    int HighestEntrySlot() const;
    // The lowest and highest draw the kind can select.
    std::pair<DrawIndex, DrawIndex> SelectableDraws(ViewState kind) const;
    // The entry kind covers the last 200 draws of the history as it is now, with the chosen
    // draw at `slot`.
    void PlaceEntryCursor(int slot);

    ViewState m_viewState = ViewState::MainOnly;
    // The kind of the date selection opened last: the one whose cursor a reload keeps.
    ViewState m_dateKind = ViewState::ChartDateSelection;
    int m_testedNumber = 1;
    std::optional<Span> m_span;
    DrawIndex m_calendarCursor = 0;
    int m_entrySlot = RecentDraws::kNewestSlot;
    int m_entryBaseCount = 0;
    int m_conjunctionClickX = kNoConjunctionClick;
    DrawHistory m_history;
    RecentDraws m_recentDraws{};
    RandomSet m_randomSet{};
    EntrySelection m_entrySelection{};
    ClickPoint m_entryClick{0, 0};
    // The number being typed in the entry view and its digits so far (0: none).
    int m_entryTypedNumber = 0;
    int m_entryTypedDigits = 0;
    // The numbers picked since the entry view opened, the latest last.
    std::vector<int> m_entryPickOrder;
    // The edited draw as the entry view opened on it.
    EditedDraw m_entryOpenedOn;
};

}  // namespace kelvara
