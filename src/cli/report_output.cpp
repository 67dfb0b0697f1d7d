/*
 * Writes a finished report in the format the context asks for. The JSON document and the table
 * come ready made and separate: JSON prints the one, while CSV and text print the other. Text
 * measures the columns first and then lays out the lines; CSV writes the cells straight through,
 * quoted where needed, and leaves the notes out.
 */
#include "cli/report_output.h"

#include <algorithm>
#include <ostream>

namespace kelvara::cli {
namespace {

bool LooksNumeric(const std::string& cell) {
    // Decides alignment: "0.25" goes right, while "3 16 18", for its spaces, and an empty cell go
    // left.
    if (cell.empty()) return false;
    return std::all_of(cell.begin(), cell.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+';
    });
}

std::string CsvField(const std::string& cell) {
    // Most cells need no quotes; where they do, inner ones are doubled: a"b becomes "a""b".
    if (cell.find_first_of(",\"\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

void WriteText(std::ostream& out, const Table& table) {
    std::vector<std::size_t> widths(table.header.size(), 0);
    for (std::size_t c = 0; c < table.header.size(); ++c) widths[c] = table.header[c].size();
    for (const auto& row : table.rows) {
        // A row may have fewer cells than the header, so both bounds are tested.
        for (std::size_t c = 0; c < row.size() && c < widths.size(); ++c) {
            widths[c] = std::max(widths[c], row[c].size());
        }
    }
    auto line = [&](const std::vector<std::string>& cells, bool header) {
        std::string text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const std::string& cell = cells[c];
            const std::string pad(widths[c] - std::min(widths[c], cell.size()), ' ');
            if (c > 0) text += "  ";
            const bool right = !header && LooksNumeric(cell);
            const bool last = c + 1 == cells.size();
            // Padding in front makes the right edges of numbers line up; the last cell gets none
            // behind it.
            text += right ? pad + cell : (last ? cell : cell + pad);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << '\n';
    };
    // Without a header the text starts straight with the rows.
    if (!table.header.empty()) line(table.header, true);
    for (const auto& row : table.rows) line(row, false);
    for (const auto& note : table.notes) out << note << '\n';
}

void WriteCsv(std::ostream& out, const Table& table) {
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) out << ',';
            out << CsvField(cells[c]);
        }
        out << '\n';
    };
    line(table.header);
    for (const auto& row : table.rows) line(row);
}

}  // namespace

void WriteReport(const CliContext& context, const Report& report) {
    switch (context.format) {
        case OutputFormat::Json:
            // A name that is not UTF-8 (a byte 0xFF in a file name) is written with replacement
            // characters rather than failing after the work is done.
            context.out << report.json.dump(-1, ' ', false,
                                            nlohmann::json::error_handler_t::replace)
                        << '\n';
            break;
        case OutputFormat::Csv:
            WriteCsv(context.out, report.table);
            break;
        case OutputFormat::Text:
            WriteText(context.out, report.table);
            break;
    }
}

}  // namespace kelvara::cli
