// Runs the built kelvara program with arguments and captures its exit code and output.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelvara::test_support {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// environment: extra NAME=VALUE entries on top of this process's environment.
RunResult RunKelvara(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {});

}  // namespace kelvara::test_support
