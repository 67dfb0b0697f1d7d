/*
 * Runs kelvara on the fixture's history file and puts the test's input files beside it. RunJson
 * and Import both go through the virtual Run, so an override of Run changes them as well. Failures
 * are reported here, through gtest, and not left to the caller.
 */
#include "own_history.h"

#include <fstream>

namespace kelvara::test_support {
namespace {

bool WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // Closing flushes the buffer, so an error that shows only then still counts in the result.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

RunResult OwnHistoryTest::Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--history", m_history.string()});
    return RunKelvara(arguments);
}

nlohmann::json OwnHistoryTest::RunJson(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--format", "json"});
    const RunResult result = Run(arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.exitCode == 0 ? nlohmann::json::parse(result.out) : nlohmann::json();
}

std::filesystem::path OwnHistoryTest::Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path file = m_folder / name;
    // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions that return
    // void.
    EXPECT_TRUE(WriteFile(file, bytes)) << "cannot write " << file;
    return file;
}

void OwnHistoryTest::Import(const std::string& name, const std::string& csv) {
    const std::filesystem::path file = m_folder / name;
    ASSERT_TRUE(WriteFile(file, csv)) << "cannot write " << file;
    const RunResult imported = Run({"import", file.string()});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
}

}  // namespace kelvara::test_support
