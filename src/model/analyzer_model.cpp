#include "model/analyzer_model.h"

#include <algorithm>
#include <cassert>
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
    return std::clamp(value, lowest, highest);
}

}  // namespace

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
    const int count = m_history.DrawCount();
    switch (kind) {
        case ViewState::ChartDateSelection:
            m_calendarCursor = count - 1;
            break;
        case ViewState::EntryDateSelection:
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

void AnalyzerModel::OpenEntry() {
    m_entryClick = {0, 0};
    m_entrySelection = LoadEntrySelection(m_recentDraws, m_entrySlot);
}

ClickPoint AnalyzerModel::TakeEntryClick() {
    const ClickPoint click = m_entryClick;
    m_entryClick.x = kNoEntryClick;
    return click;
}

void AnalyzerModel::ToggleEntry(int number) {
    ToggleEntryNumber(m_entrySelection, number);
}

void AnalyzerModel::SetEntrySelection(const EntrySelection& selection) {
    m_entrySelection = selection;
    std::sort(m_entrySelection.slots.begin(), m_entrySelection.slots.end());
}

StoreOutcome AnalyzerModel::StoreSelection(DrawStore& store) {
    assert(m_entryBaseCount == m_history.DrawCount());
    const int slot = m_entrySlot;
    StoreOutcome outcome = StoreEntry(m_history, m_recentDraws, slot, m_entrySelection, store);
    if (outcome.Ok() && slot == RecentDraws::kNextSlot) {
        // The stored draw is now the newest: the date selection shows it in slot 200.
        m_entryBaseCount = m_history.DrawCount();
        PlaceEntryCursor(RecentDraws::kNewestSlot);
    }
    return outcome;
}

ReloadOutcome AnalyzerModel::ReloadHistory(DrawStore& store) {
    ReloadOutcome outcome;
    std::optional<DrawHistory> reloaded = store.Reload(outcome.error);
    if (!reloaded) return outcome;

    const DrawIndex target = m_calendarCursor;
    const bool nextDraw = m_entrySlot == RecentDraws::kNextSlot;
    m_history = std::move(*reloaded);
    m_recentDraws = BuildRecentDraws(m_history);
    m_entryBaseCount = m_history.DrawCount();
    PlaceEntryCursor(nextDraw ? RecentDraws::kNextSlot
                              : std::clamp(EntrySlotOfDraw(m_entryBaseCount, target), 1,
                                           RecentDraws::kNewestSlot));
    outcome.ok = true;
    return outcome;
}

void AnalyzerModel::NewRandomSet(const TimeOfDayClock& clock) {
    GenerateRandomSet(m_randomSet, clock);
}

void AnalyzerModel::SortRandomSet() {
    std::sort(m_randomSet.begin(), m_randomSet.end());
}

}  // namespace kelvara
