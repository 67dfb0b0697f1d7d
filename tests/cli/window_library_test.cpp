// The window library is loaded only for render and the window: every other command runs
// without Qt, and a program whose library is missing says so and writes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "run_kelvara.h"
#include "support/temp_folder.h"

namespace kelvara::test_support {
namespace {

namespace fs = std::filesystem;

TEST(WindowLibrary, CommandsThatDrawNothingLoadNoQt) {
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"--version"},
          {"--history", "/nonexistent/none.sqlite3", "report", "frequency"},
          {"--history", "/nonexistent/none.sqlite3", "check", "1", "2", "3", "4", "5"}}) {
        // The dynamic loader lists every library it loads.
        const RunResult run = RunKelvara(command, {"LD_DEBUG=libs"});
        EXPECT_EQ(run.exitCode, 0) << command.back() << ": " << run.err;
        EXPECT_EQ(run.err.find("libQt6"), std::string::npos) << command.back();
    }
}

TEST(WindowLibrary, RenderLoadsIt) {
    const test_support::TempFolder folder;
    const fs::path& dir = folder.Path();
    const RunResult run = RunKelvara({"--history", (dir / "none.sqlite3").string(), "render",
                                      "main", "--output", (dir / "main.png").string()},
                                     {"LD_DEBUG=libs"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("libkelvara_gui.so"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "main.png"));
}

TEST(WindowLibrary, AProgramWithoutItSaysSoAndWritesNothing) {
    const test_support::TempFolder folder;
    const fs::path& dir = folder.Path();
    // The program copied alone into a folder of its own: no library beside it.
    fs::copy_file(KELVARA_EXE, dir / "kelvara", fs::copy_options::overwrite_existing);
    const fs::path png = dir / "main.png";
    const std::string command = (dir / "kelvara").string() + " --history " +
                                (dir / "none.sqlite3").string() + " render main --output " +
                                png.string() + " 2>" + (dir / "err.txt").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadBytes((dir / "err.txt").string()).find("libkelvara_gui.so cannot be loaded"),
              std::string::npos)
        << ReadBytes((dir / "err.txt").string());
    EXPECT_FALSE(fs::exists(png));
}

}  // namespace
}  // namespace kelvara::test_support
