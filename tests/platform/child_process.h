// The roles the platform test program plays when the tests start it again as a child process
// (tests/support/child_process.h starts it): a lock held by another copy, and a screen scale
// set before the Qt application exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace kelvara::platform::test_support {

// Runs the role named by argv[1] ("--child=ROLE"); the exit code tells the parent how it went.
int RunChild(int argc, char** argv);

// The arguments that start this test program in the role.
std::vector<std::string> ChildArguments(const std::string& role,
                                        const std::vector<std::string>& arguments = {});

// Starts this test program as a child in the role, with extra environment entries.
std::unique_ptr<kelvara::test_support::ChildProcess> StartChild(
    const std::string& role, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment);

}  // namespace kelvara::platform::test_support
