/*
 * Keeps the selected draw, the tested number and the draw being entered in step with one history
 * that other programs may also change. A date selection sets the cursor, OpenEntry loads the
 * numbers of its slot and records the draw as it stood, clicks and digits alter the selection, and
 * StoreSelection writes it only while that draw still matches the record. ReloadHistory swaps in a
 * newer history and replaces the cursor, but leaves the record alone so that the comparison can
 * tell. For the entry kind, slot, base count and calendar cursor describe one draw and must change
 * together.
 */
#include "model/analyzer_model.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace kelvara {
namespace {

// One step of a selected draw or slot: Last goes to `last`, which for the entry slot is the
// newest draw rather than the highest slot.
int Stepped(int value, DateMove move, int lowest, int last, int highest) {
    switch (move.kind) {
        case DateMoveKind::Back:
            value -= move.draws;
            break;
        case DateMoveKind::Ahead:
            value += move.draws;
            break;
        case DateMoveKind::First:
            value = lowest;
            break;
        case DateMoveKind::Last:
            value = last;
            break;
    }
    // Overshooting stops at the bound: 10 back from draw 3 gives -7, so draw 0. The clamp needs
    // lowest <= highest, which for the chart and trend kinds means a history of at least one draw.
    return std::clamp(value, lowest, highest);
}

}  // namespace

// Takes over the history only; the recent draws and the random set stay zeroed until Start fills
// them.
AnalyzerModel::AnalyzerModel(DrawHistory history) : m_history(std::move(history)) {}

void AnalyzerModel::Start(const TimeOfDayClock& clock) {
    m_viewState = ViewState::MainOnly;
    m_recentDraws = BuildRecentDraws(m_history);
    GenerateRandomSet(m_randomSet, clock);
    m_recentDraws[RecentDraws::kNextSlot] = DrawRecord{};
    m_testedNumber = kLowestNumber;
}

void AnalyzerModel::SetView(ViewState view) {
    m_viewState = view;
}

void AnalyzerModel::SetTestedNumber(int number) {
    assert(number >= kLowestNumber && number <= kHighestNumber);
    m_testedNumber = std::clamp(number, kLowestNumber, kHighestNumber);
}

// Only the sign of the step counts: 5 moves by one just as 1 does, and 0 changes nothing.
void AnalyzerModel::StepTestedNumber(int step) {
    if (step < 0) {
        m_testedNumber = m_testedNumber <= kLowestNumber ? kHighestNumber : m_testedNumber - 1;
    } else if (step > 0) {
        m_testedNumber = m_testedNumber >= kHighestNumber ? kLowestNumber : m_testedNumber + 1;
    }
}

void AnalyzerModel::SetSpan(Span span) {
    m_span = span;
}

void AnalyzerModel::SetDrawsToTest(int code) {
    if (const std::optional<Span> span = SpanOfCode(code)) m_span = *span;
}

void AnalyzerModel::OpenDateSelection(ViewState kind) {
    assert(IsDateSelectionView(kind));
    m_dateKind = kind;
    const int count = m_history.DrawCount();
    switch (kind) {
        case ViewState::ChartDateSelection:
            m_calendarCursor = count - 1;
            break;
        case ViewState::EntryDateSelection:
            // Set before PlaceEntryCursor, which works out the draw index from it. With 300 draws,
            // slot 200 is draw 299, slot 201 the next new draw 300 and slot 1 draw 100.
            m_entryBaseCount = count;
            PlaceEntryCursor(RecentDraws::kNewestSlot);
            break;
        default:
            m_calendarCursor = 0;
            break;
    }
}

int AnalyzerModel::HighestEntrySlot() const {
    // A full history takes no next draw, and the calendar has no date for it.
    return m_entryBaseCount >= DrawHistory::kMaxDraws ? RecentDraws::kNewestSlot
                                                      : RecentDraws::kNextSlot;
}

void AnalyzerModel::PlaceEntryCursor(int slot) {
    m_entrySlot = slot;
    m_calendarCursor = EntryDrawIndex(m_entryBaseCount, slot);
}

// For the entry kind Last stops at slot 200, so the next new draw is reached only by moving ahead:
// 10 ahead from slot 195 gives 205, held to 201, or to 200 when the history is full.
void AnalyzerModel::MoveDate(ViewState kind, DateMove move) {
    assert(IsDateSelectionView(kind));
    if (kind == ViewState::EntryDateSelection) {
        if (move.kind == DateMoveKind::First) return;
        PlaceEntryCursor(
            Stepped(m_entrySlot, move, 1, RecentDraws::kNewestSlot, HighestEntrySlot()));
        return;
    }
    const int last = m_history.DrawCount() - 1;
    m_calendarCursor = Stepped(m_calendarCursor, move, 0, last, last);
}

void AnalyzerModel::SelectDraw(ViewState kind, DrawIndex index) {
    assert(IsDateSelectionView(kind));
    if (kind == ViewState::EntryDateSelection) {
        PlaceEntryCursor(
            std::clamp(EntrySlotOfDraw(m_entryBaseCount, index), 1, HighestEntrySlot()));
        return;
    }
    m_calendarCursor = std::clamp(index, 0, m_history.DrawCount() - 1);
}

// Both ends are included. For the entry kind the upper one may equal the draw count, the index of
// the next new draw, for which the history is asked a date but no numbers.
std::pair<DrawIndex, DrawIndex> AnalyzerModel::SelectableDraws(ViewState kind) const {
    if (kind == ViewState::EntryDateSelection) {
        return {EntryDrawIndex(m_entryBaseCount, 1),
                EntryDrawIndex(m_entryBaseCount, HighestEntrySlot())};
    }
    return {0, m_history.DrawCount() - 1};
}

bool AnalyzerModel::SelectDrawOn(ViewState kind, const DrawDate& day) {
    assert(IsDateSelectionView(kind));
    const auto [first, last] = SelectableDraws(kind);
    // The draws' dates rise with their index.
    const int wanted = DayNumber(day);
    DrawIndex low = first;
    DrawIndex high = last + 1;
    // Narrows to the first draw not before the wanted day; low ends at last + 1 when every
    // selectable draw is earlier.
    while (low < high) {
        const DrawIndex middle = low + (high - low) / 2;
        if (DayNumber(m_history.DateOf(middle)) < wanted) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // The bound is tested first, so no date is asked for past the last selectable draw. A day
    // between two draws fails the second test.
    if (low > last || DayNumber(m_history.DateOf(low)) != wanted) return false;
    SelectDraw(kind, low);
    return true;
}

// Reads the slot the date selection left, so the cursor must be placed before this call. The draw
// recorded at the end is what StoreSelection later compares with.
void AnalyzerModel::OpenEntry() {
    m_entryClick = {0, 0};
    m_entrySelection = LoadEntrySelection(m_recentDraws, m_entrySlot);
    ForgetTypedEntryNumber();
    m_entryPickOrder.clear();
    m_entryOpenedOn = EditedDrawNow();
}

EditedDraw AnalyzerModel::EditedDrawNow() const {
    EditedDraw draw{m_calendarCursor, m_history.DateOf(m_calendarCursor), std::nullopt};
    // Missing numbers mark a draw not yet in the history. If another program adds that draw, index
    // and date can stay the same, yet the numbers now present make the two records differ.
    if (m_entrySlot != RecentDraws::kNextSlot) draw.numbers = m_recentDraws[m_entrySlot];
    return draw;
}

ClickPoint AnalyzerModel::TakeEntryClick() {
    const ClickPoint click = m_entryClick;
    m_entryClick.x = kNoEntryClick;
    return click;
}

void AnalyzerModel::ToggleEntry(int number) {
    ToggleEntryNumber(m_entrySelection, number);
    // Dropping the number first keeps it in the list at most once and moves a repeated pick to the
    // end. The selection is asked after the toggle, so a number just taken out is not listed
    // again.
    std::erase(m_entryPickOrder, number);
    if (EntryHolds(m_entrySelection, number)) m_entryPickOrder.push_back(number);
}

void AnalyzerModel::SetEntrySelection(const EntrySelection& selection) {
    m_entrySelection = selection;
    // Empty slots hold 0 and so sort to the front, which leaves the highest number last for
    // LastPickedEntryNumber to find.
    std::sort(m_entrySelection.slots.begin(), m_entrySelection.slots.end());
    m_entryPickOrder.clear();
}

int AnalyzerModel::LastPickedEntryNumber() const {
    for (auto it = m_entryPickOrder.rbegin(); it != m_entryPickOrder.rend(); ++it) {
        if (EntryHolds(m_entrySelection, *it)) return *it;
    }
    const auto& slots = m_entrySelection.slots;
    // With no pick left, the last filled slot counts: if the view opened on 3, 9 and 17 and 5 was
    // picked, the first answer is 5, and once 5 is out, 17.
    const auto last = std::find_if(slots.rbegin(), slots.rend(), [](int n) { return n != 0; });
    return last != slots.rend() ? *last : 0;
}

void AnalyzerModel::TypeEntryDigit(int digit) {
    assert(digit >= 0 && digit <= 9);
    // Past two digits only the count matters, and it stops at three.
    if (m_entryTypedDigits >= 3) return;
    ++m_entryTypedDigits;
    // Typing 1, 2, 3 leaves 12 here with a count of three, and it is the count that makes the take
    // return kTooManyDigits. Typing 0, 7 gives 7.
    if (m_entryTypedDigits <= 2) m_entryTypedNumber = 10 * m_entryTypedNumber + digit;
}

std::optional<int> AnalyzerModel::TakeTypedEntryNumber() {
    if (m_entryTypedDigits == 0) return std::nullopt;
    const int number = m_entryTypedDigits > 2 ? kTooManyDigits : m_entryTypedNumber;
    ForgetTypedEntryNumber();
    return number;
}

void AnalyzerModel::ForgetTypedEntryNumber() {
    m_entryTypedNumber = 0;
    m_entryTypedDigits = 0;
}

StoreOutcome AnalyzerModel::StoreSelection(DrawStore& store) {
    assert(m_entryBaseCount == m_history.DrawCount());
    // Compares with the history in memory, so another program's change shows here only after
    // ReloadHistory has brought it in.
    if (EditedDrawChanged()) {
        return {StoreStatus::Changed, "draw " + std::to_string(m_calendarCursor) +
                                          " was changed by another program since its entry "
                                          "began; nothing was written"};
    }
    const int slot = m_entrySlot;
    StoreOutcome outcome = StoreEntry(m_history, m_recentDraws, slot, m_entrySelection, store);
    if (outcome.Ok() && slot == RecentDraws::kNextSlot) {
        // The stored draw is now the newest: the date selection shows it in slot 200.
        m_entryBaseCount = m_history.DrawCount();
        // The draw stays the same while its slot changes: new draw 300 was slot 201 of 300 draws
        // and is slot 200 of 301.
        PlaceEntryCursor(RecentDraws::kNewestSlot);
    }
    // Without this the program's own save would look like another program's change, and the next
    // save from the same view would be refused. A failed save keeps the old record.
    if (outcome.Ok()) m_entryOpenedOn = EditedDrawNow();
    return outcome;
}

ReloadOutcome AnalyzerModel::ReloadHistory(DrawStore& store) {
    ReloadOutcome outcome;
    std::optional<DrawHistory> reloaded = store.Reload(outcome.error);
    if (!reloaded) return outcome;
    outcome.ok = true;
    outcome.builtIn = store.ReadBuiltIn();
    outcome.countBefore = m_history.DrawCount();
    outcome.countAfter = reloaded->DrawCount();
    // An equal history ends here with ok set and changed false, the cursor and recent draws
    // untouched. The comparisons below need the old history, so they run before it is replaced.
    if (*reloaded == m_history) return outcome;
    outcome.changed = true;
    for (DrawIndex index = 0; index < std::min(outcome.countBefore, outcome.countAfter); ++index) {
        if (reloaded->Draw(index) != m_history.Draw(index)) outcome.corrected.push_back(index);
        if (!outcome.datesChanged && reloaded->DateOf(index) != m_history.DateOf(index)) {
            outcome.datesChanged = true;
        }
    }

    const DrawIndex target = m_calendarCursor;
    const bool nextDraw = m_entrySlot == RecentDraws::kNextSlot;
    m_history = std::move(*reloaded);
    m_recentDraws = BuildRecentDraws(m_history);
    const int count = m_history.DrawCount();
    if (m_dateKind == ViewState::EntryDateSelection) {
        // The selected date's draw, as the user chose it: whether the poll saw another
        // program's new draw before or after a move to the next new draw, the view ends on the
        // same draw. A correction stays a correction.
        m_entryBaseCount = count;
        // A correction may not slide onto the next new draw. If draw 299 was being corrected and
        // only 299 draws remain, its index now means slot 201; the limit of 200 puts the cursor on
        // draw 298 instead.
        const int highest = nextDraw ? RecentDraws::kNextSlot : RecentDraws::kNewestSlot;
        const int slot = std::clamp(EntrySlotOfDraw(count, target), 1, highest);
        // A history that has become full has no slot 201, so a next new draw falls back to the
        // newest.
        PlaceEntryCursor(std::min(slot, HighestEntrySlot()));
    } else {
        // The index is kept, not the place at the end: a cursor on the newest draw stays on that
        // draw when later ones arrive.
        m_calendarCursor = std::clamp(target, 0, count - 1);
    }
    return outcome;
}

void AnalyzerModel::NewRandomSet(const TimeOfDayClock& clock) {
    GenerateRandomSet(m_randomSet, clock);
}

void AnalyzerModel::SortRandomSet() {
    std::sort(m_randomSet.begin(), m_randomSet.end());
}

}  // namespace kelvara
