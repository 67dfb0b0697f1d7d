#include "run_kelvara.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    char outPath[] = "/tmp/kelvara-out-XXXXXX";
    char errPath[] = "/tmp/kelvara-err-XXXXXX";
    const int outFd = mkstemp(outPath);
    const int errFd = mkstemp(errPath);
    RunResult result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        for (const auto& entry : environment) {
            // NAME= with nothing after it leaves the variable out altogether.
            if (entry.back() == '=') {
                unsetenv(entry.substr(0, entry.size() - 1).c_str());
            } else {
                putenv(const_cast<char*>(entry.c_str()));
            }
        }
        if (setup) setup();
        std::vector<char*> argv;
        std::string program = KELVARA_EXE;
        argv.push_back(program.data());
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.maxResidentKb = usage.ru_maxrss;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    close(outFd);
    close(errFd);
    result.out = ReadBytes(outPath);
    result.err = ReadBytes(errPath);
    unlink(outPath);
    unlink(errPath);
    return result;
}

}  // namespace kelvara::test_support
