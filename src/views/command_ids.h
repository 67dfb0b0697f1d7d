// Every command id of the program by name: the push buttons, the menu items, and the private
// redraw commands the program sends itself. Ranges whose position carries a value (the
// tested number, the span) say so once here. Knows nothing of what the commands do.
#pragma once

namespace kelvara {

// A run of consecutive ids, the k-th (from 1) standing for the value k.
struct CommandRange {
    int first;
    int last;

    constexpr bool Holds(int id) const { return id >= first && id <= last; }
    // 1 for first, 2 for the next, ...
    constexpr int ValueOf(int id) const { return id - first + 1; }
    constexpr int IdOf(int value) const { return first + value - 1; }
};

// Main window: the buttons that open the ten analyses, and "Exit Program".
inline constexpr int kFrequencyAnalysesButton = 1000;
inline constexpr int kRegressionAnalysesButton = 1001;
inline constexpr int kConjunctionAnalysesButton = 1002;
inline constexpr int kOverdueChartButton = 1003;
inline constexpr int kFrequencyChartButton = 1004;
inline constexpr int kPatternsButton = 1005;
inline constexpr int kEnterDataButton = 1006;
inline constexpr int kArchivesButton = 1007;
inline constexpr int kSkippingHabitButton = 1008;
inline constexpr int kRandomGeneratorButton = 1009;
inline constexpr CommandRange kOpenViewButtons{kFrequencyAnalysesButton, kRandomGeneratorButton};
inline constexpr int kExitProgramButton = 1010;
inline constexpr int kAboutItem = 12;

// Help items: the main window's and those of the views (the help dialogs).
inline constexpr CommandRange kViewHelpItems{109, 118};
inline constexpr int kChartDateHelpItem = 1131;
inline constexpr int kChartHelpItem = 1132;
inline constexpr int kEntryDateHelpItem = 1151;
inline constexpr int kEntryHelpItem = 1152;
inline constexpr int kTrendDateHelpItem = 1161;
inline constexpr int kTrendHelpItem = 1162;

// Views.
inline constexpr int kExitViewButton = 1013;     // "Exit" of views 1..10
inline constexpr int kExitSubViewButton = 1017;  // "Exit" of the follow-up views 11..13
inline constexpr int kNumberDownButton = 1015;   // "Number DOWN" / "Number DN"
inline constexpr int kNumberUpButton = 1016;
inline constexpr int kGenerateButton = 1019;  // "Generate New Random Numbers"
// "Save New Data and Exit" of the draw entry view (the id of the first main button).
inline constexpr int kSaveNewDataButton = 1000;
// "Number to Test": item n sets TestedNumber n.
inline constexpr CommandRange kNumberToTestItems{601, 635};
// "Draws to Test": item k sets DrawsToTest k (6: every draw).
inline constexpr CommandRange kDrawsToTestItems{101, 106};
// "200 Draws" .. "10 Draws": button k sets DrawsToTest k.
inline constexpr CommandRange kSpanButtons{717, 721};

// Date selection views.
inline constexpr int kOpenFollowUpButton = 1020;  // "View Chart", "Enter/Change Data", ...
inline constexpr int kOneDrawBackButton = 1021;
inline constexpr int kOneDrawAheadButton = 1022;
inline constexpr int kEightDrawsBackButton = 1023;
inline constexpr int kEightDrawsAheadButton = 1024;
inline constexpr int kFirstEnteredDrawButton = 1025;
inline constexpr int kLastEnteredDrawButton = 1026;
inline constexpr CommandRange kDateMoveButtons{kOneDrawBackButton, kLastEnteredDrawButton};
// "Go Back" and "Go Forward": items 1..4 move by 100, 200, 500, 1000 draws.
inline constexpr CommandRange kGoBackItems{301, 304};
inline constexpr CommandRange kGoForwardItems{401, 404};

// The private redraw commands, sent by the program to the open view.
inline constexpr int CmCalendarRedraw = 11115;
inline constexpr int CmPatternsRedraw = 11116;
inline constexpr int CmSkipTableRedraw = 11117;
inline constexpr int CmEntryRedraw = 11118;
inline constexpr CommandRange kPrivateRedraws{CmCalendarRedraw, CmEntryRedraw};

}  // namespace kelvara
