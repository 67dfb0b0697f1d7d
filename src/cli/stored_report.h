// The report of a change that is stored already: written, and when standard output fails,
// the failure says that the change was stored, so that a script does not make it twice.
// Knows nothing of what was changed.
#pragma once

#include <string>

#include "cli/cli_context.h"
#include "cli/report_fields.h"

namespace kelvara::cli {

// Writes `report`; throws CommandFailure "STORED; but standard output could not be written:
// REASON" when it cannot be.
void WriteStoredReport(const CliContext& context, const ReportFields& report,
                       const std::string& stored);

}  // namespace kelvara::cli
