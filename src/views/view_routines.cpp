/*
 * Looks up a view's handlers in one shared table, built on the first call.
 */
#include "views/view_routines.h"

#include <array>

namespace kelvara {

const ViewRoutines& RoutinesOf(ViewState view) {
    // Position is the key: entries must follow the ToInt order of ViewState, with date selection
    // at 5, 7 and 8.
    static const std::array<ViewRoutines, kViewStateCount> kRoutines = {
        MainWindowRoutines(),  FrequencyAnalyzerRoutines(), RegressionChartRoutines(),
        ConjunctionRoutines(), OverdueChartRoutines(),      DateSelectionRoutines(),
        PatternsRoutines(),    DateSelectionRoutines(),     DateSelectionRoutines(),
        SkipTableRoutines(),   RandomGeneratorRoutines(),   FrequencyChartRoutines(),
        TrendGraphRoutines(),  DrawEntryRoutines(),
    };
    return kRoutines.at(static_cast<std::size_t>(ToInt(view)));
}

}  // namespace kelvara
