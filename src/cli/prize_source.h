// Where the ticket commands get their prize tables: a prize table's JSON file, its faults
// written as FILE:field, or the tables the history keeps. Knows nothing of what the commands
// do with them.
#pragma once

#include <filesystem>

#include "analysis/prize_table.h"
#include "cli/cli_context.h"
#include "history/store/sqlite_draw_store.h"

namespace kelvara::cli {

// The table the file holds. Its every fault goes to standard error as "FILE:field: what it
// accepts" ("FILE: what is wrong" for the file as a whole), and then CommandFailure "FILE:
// `notDone`; nothing was changed" is thrown.
PrizeTable ReadPrizeTableFile(const CliContext& context, const std::filesystem::path& file,
                              const char* notDone);

// The tables the history keeps (none for a file without them); CommandFailure when they cannot
// be read.
PrizeTables StoredPrizeTables(SqliteDrawStore& store);

}  // namespace kelvara::cli
