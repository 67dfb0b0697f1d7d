// The fixture of a command-line test on a history of its own: a fresh folder that holds the
// history file and whatever the test writes beside it, every run of kelvara naming that
// history. Knows nothing of what a test checks.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara::test_support {

class OwnHistoryTest : public testing::Test {
  protected:
    // Runs kelvara with --history naming the test's history before the arguments.
    virtual RunResult Run(std::vector<std::string> arguments);
    // Runs with --format json added; a run that fails fails the test and gives null.
    nlohmann::json RunJson(std::vector<std::string> arguments);
    // Writes `bytes` as `name` in the test's folder, as they are; a failed write fails the test.
    std::filesystem::path Write(const std::string& name, const std::string& bytes);
    // Writes `csv` as `name` and imports it as the whole history; a failed write or import
    // fails the test.
    void Import(const std::string& name, const std::string& csv);

    TempFolder m_temp;
    std::filesystem::path m_folder = m_temp.Path();
    std::filesystem::path m_history = m_folder / "history.sqlite3";
};

}  // namespace kelvara::test_support
