// libFuzzer target for the CSV history reader: any bytes in, never a crash, a leak or
// undefined behaviour; a read without problems gives a history the store would accept.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "history/csv_history.h"
#include "history/draw_history.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kelvara::CsvReadResult read = kelvara::ReadHistoryCsv(text);
    if (read.Ok()) {
        const auto count = read.draws.size();
        if (count < kelvara::DrawHistory::kRingSlots || count > kelvara::DrawHistory::kMaxDraws) {
            std::abort();
        }
        for (const auto& draw : read.draws) {
            if (!kelvara::IsValidDraw(draw)) std::abort();
        }
        // What was read writes out and reads back the same.
        if (kelvara::ReadHistoryCsv(kelvara::WriteHistoryCsv(read.draws)).draws != read.draws) {
            std::abort();
        }
    }
    return 0;
}
