// The date selection views: the three kinds (frequency chart, draw entry, trend graph) and
// the buttons and menu items that move the selected draw.
// Knows nothing of the views they open.
#pragma once

#include "model/analyzer_model.h"
#include "views/command_ids.h"

namespace kelvara {

// The date moves of kDateMoveButtons, kGoBackItems and kGoForwardItems, made by the model
// (AnalyzerModel::MoveDate); the entry kind has no first-draw button and no menu moves.
void MoveSelection(AnalyzerModel& model, ViewState kind, int command);

}  // namespace kelvara
