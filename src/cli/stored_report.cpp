/*
 * Turns a throw from the report, or a failed state of the output stream, into a CommandFailure
 * that opens with the caller's `stored` text.
 */
#include "cli/stored_report.h"

#include <cstring>
#include <exception>
#include <ostream>

#include "cli/fd_output.h"

namespace kelvara::cli {

void WriteStoredReport(const CliContext& context, const ReportFields& report,
                       const std::string& stored) {
    try {
        report.Write(context);
        // Buffered output may fail only when it is flushed, so the stream's state is tested after
        // this.
        context.out.flush();
    } catch (const std::exception& e) {
        throw CommandFailure(stored + "; but the report could not be written: " + e.what());
    }
    if (!context.out) {
        const int error = OutputError(context.out);
        throw CommandFailure(stored + "; but standard output could not be written" +
                             (error != 0 ? std::string(": ") + std::strerror(error) : ""));
    }
}

}  // namespace kelvara::cli
