// One report in the three output formats: a JSON document, or a table written as aligned
// text or as CSV. Knows nothing of the analyses that fill it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "history/draw_record.h"

namespace kelvara::cli {

using Json = nlohmann::ordered_json;

struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> notes;  // text format only: lines after the table
};

struct Report {
    Json json;
    Table table;
};

void WriteReport(const CliContext& context, const Report& report);

// The five numbers of a draw in stored order.
std::vector<int> NumbersOf(const DrawRecord& record);

// "1 2 3" for text cells, a JSON array for json.
std::string JoinNumbers(const std::vector<int>& numbers, char separator = ' ');

}  // namespace kelvara::cli
