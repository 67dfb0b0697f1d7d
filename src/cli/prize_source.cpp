/*
 * Gets prize tables from a file or from the store, and turns a failed reading into CommandFailure.
 */
#include "cli/prize_source.h"

#include <ostream>
#include <string>

#include "cli/input_file.h"
#include "cli/prize_file.h"
#include "history/store/ticket_store.h"

namespace kelvara::cli {
namespace {

constexpr std::size_t kLargestPrizeFile = 1024 * 1024;

}  // namespace

// Prints every fault before throwing, so the exception's text need only sum up.
PrizeTable ReadPrizeTableFile(const CliContext& context, const std::filesystem::path& file,
                              const char* notDone) {
    const PrizeFileRead read = ReadPrizeFile(ReadInputFile(file, kLargestPrizeFile));
    // A reading without a table holds at least one error, so the loop prints something.
    if (read.table) return *read.table;
    for (const FieldError& error : read.errors) {
        // "FILE:tiers[0].amount: ...", or "FILE: not JSON ..." for the file as a whole.
        context.err << file.string() << (error.field.empty() ? ": " : ":") << error.Text() << '\n';
    }
    throw CommandFailure(file.string() + ": " + notDone + "; nothing was changed");
}

PrizeTables StoredPrizeTables(SqliteDrawStore& store) {
    std::string error;
    std::optional<PrizeTables> tables = ReadPrizeTables(store, error);
    if (!tables) throw CommandFailure(error);
    // Moved out, as the optional is local and ends here.
    return std::move(*tables);
}

}  // namespace kelvara::cli
