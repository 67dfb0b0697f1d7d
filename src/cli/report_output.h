// One report in the three output formats: a JSON document, or a table written as aligned
// text or as CSV. Knows nothing of the analyses that fill it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/report_fields.h"

namespace kelvara::cli {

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

}  // namespace kelvara::cli
