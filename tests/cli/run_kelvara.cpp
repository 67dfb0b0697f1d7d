/*
 * Starts the program that KELVARA_EXE names by way of RunProcess, and reads files in binary mode
 * so that tests can compare them byte for byte.
 */
#include "run_kelvara.h"

#include <fstream>
#include <sstream>

namespace kelvara::test_support {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

RunResult RunKelvara(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const ChildSetup& setup) {
    return RunProcess(KELVARA_EXE, arguments, environment, setup);
}

}  // namespace kelvara::test_support
