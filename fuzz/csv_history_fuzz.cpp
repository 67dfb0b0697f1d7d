// libFuzzer target for the CSV history reader: any bytes in, never a crash, a leak or
// undefined behaviour; a read without problems gives a history the store would accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
        if (options.schedule == ScheduleCheck::Required && !imported.history.FollowsSchedule()) {
            std::abort();
        }
        // What was read writes out and reads back the same, dates included.
        CsvReadOptions asGiven;
        asGiven.schedule = ScheduleCheck::DatesAsGiven;
        const CsvReadResult again =
            ReadHistoryCsv(WriteHistoryCsv(read.draws, read.dates), asGiven);
        if (again.draws != read.draws || again.dates != read.dates) std::abort();
    }
    return 0;
}
