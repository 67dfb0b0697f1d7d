// The CSV the command line writes, read back: a header of names and rows of fields, quotes
// undone. Knows nothing of which report wrote it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvara::test_support {

struct CsvTable {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    // The column of that name; none when there is no such column.
    std::optional<std::size_t> Column(const std::string& name) const;
    // The field of a row under a column's name; empty when either is missing.
    std::string At(std::size_t row, const std::string& name) const;
};

CsvTable ReadCsv(const std::string& text);

// The fields of one CSV line, quotes undone.
std::vector<std::string> CsvFields(const std::string& line);

// Whether `actual` is `expected` as a table shows it: the same words, or for a number written
// with four significant digits, a number that rounds to it.
bool SameFigure(const std::string& actual, const std::string& expected);

}  // namespace kelvara::test_support
