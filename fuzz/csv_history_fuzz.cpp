// libFuzzer target for the CSV history reader: any bytes in, never a crash, a leak or
// undefined behaviour; a read without problems gives a history the store would accept, five
// number columns with printable names, and an export that reads back as it is.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/csv_history.h"
#include "history/draw_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    // The first byte chooses the options, so that every way of reading is tried.
    CsvReadOptions options;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!text.empty()) {
        const auto choice = static_cast<unsigned char>(text.front());
        options.schedule =
            (choice & 1) != 0 ? ScheduleCheck::DatesAsGiven : ScheduleCheck::Required;
        options.dateOrder = (choice & 6) == 2   ? DateOrder::DayFirst
                            : (choice & 6) == 4 ? DateOrder::MonthFirst
                                                : DateOrder::FromFile;
        if ((choice & 8) != 0) options.centuryPivot = (choice >> 4) * 6;  // 0 to 90
    }
    const CsvReadResult read = ReadHistoryCsv(text, options);
    if (read.Ok()) {
        const auto count = read.draws.size();
        if (count < DrawHistory::kRingSlots || count > DrawHistory::kMaxDraws) std::abort();
        if (read.dates.size() != count) std::abort();
        if (DrawHistory::FirstDateOutOfOrder(read.dates)) std::abort();
        for (const auto& draw : read.draws) {
            if (!IsValidDraw(draw)) std::abort();
        }
        const ImportedHistory imported = MakeImportedHistory("fuzz.csv", read);
        if (!read.datesAsGiven && !imported.history.FollowsSchedule()) std::abort();
        if (read.numberColumns.size() != kNumbersPerDraw) std::abort();
        // Every name a summary shows is printable: no escape reaches a terminal.
        for (const auto* names : {&read.numberColumns, &read.dateColumns, &read.ignoredColumns}) {
            for (const auto& name : *names) {
                for (const char c : name) {
                    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
                }
            }
        }
        // What was read writes out and reads back the same without options, dates included,
        // and writes out again byte for byte.
        const std::string written = WriteHistoryCsv(read.draws, read.dates);
        const CsvReadResult again = ReadHistoryCsv(written);
        if (again.draws != read.draws || again.dates != read.dates) std::abort();
        if (WriteHistoryCsv(again.draws, again.dates) != written) std::abort();
    }
    return 0;
}
