// Runs the built kelvara program with arguments and captures its exit code and output.
#pragma once

#include <string>
#include <vector>

#include "support/child_process.h"

namespace kelvara::test_support {

// environment: extra NAME=VALUE entries on top of this process's environment.
RunResult RunKelvara(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {},
                     const ChildSetup& setup = {});

// The whole content of a file, empty when it cannot be read.
std::string ReadBytes(const std::string& path);

}  // namespace kelvara::test_support
