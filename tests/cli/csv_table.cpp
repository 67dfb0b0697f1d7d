/*
 * Reads CSV text back into a table and compares figures for tests. ReadCsv cuts the text at line
 * feeds and passes each piece to CsvFields; the first becomes the header and the rest the rows, so
 * a quoted field cannot span lines. At finds a column through Column and answers a missing cell
 * with an empty string. SameFigure needs no table.
 */
#include "csv_table.h"

#include <cmath>
#include <cstdlib>

namespace kelvara::test_support {
namespace {

// The whole text must be consumed, so "12a" gives nothing rather than 12.
std::optional<double> Number(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::size_t> CsvTable::Column(const std::string& name) const {
    for (std::size_t c = 0; c < header.size(); ++c) {
        if (header[c] == name) return c;
    }
    return std::nullopt;
}

std::string CsvTable::At(std::size_t row, const std::string& name) const {
    const std::optional<std::size_t> column = Column(name);
    if (!column || row >= rows.size() || *column >= rows[row].size()) return {};
    return rows[row][*column];
}

std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote: "a""b" reads as a"b.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

CsvTable ReadCsv(const std::string& text) {
    CsvTable table;
    std::size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::vector<std::string> fields = CsvFields(text.substr(start, end - start));
        if (first) {
            table.header = std::move(fields);
            first = false;
        } else {
            table.rows.push_back(std::move(fields));
        }
        start = end + 1;
    }
    return table;
}

bool SameFigure(const std::string& actual, const std::string& expected) {
    if (actual == expected) return true;
    const std::optional<double> a = Number(actual);
    const std::optional<double> e = Number(expected);
    // Zero has no logarithm, so an expected zero matches only by its text.
    if (!a || !e || *e == 0) return false;
    // Four significant digits: within half a unit of the fourth.
    const double unit = std::pow(10.0, std::floor(std::log10(std::fabs(*e))) - 3);
    return std::fabs(*a - *e) <= unit / 2 * (1 + 1e-9);
}

}  // namespace kelvara::test_support
