// Runs the built kelvara program with arguments and captures its exit code and output.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kelvara::test_support {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    long maxResidentKb = 0;  // the child's peak memory
};

// What the child does before it becomes kelvara: limits, signals, its own standard output.
using ChildSetup = std::function<void()>;

// environment: extra NAME=VALUE entries on top of this process's environment.
RunResult RunKelvara(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {},
                     const ChildSetup& setup = {});

// The whole content of a file, empty when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace kelvara::test_support
