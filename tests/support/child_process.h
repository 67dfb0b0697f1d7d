// The one way the tests start another process: a program run to its end with its output
// captured, or one kept running while the test talks to it. Plain POSIX; knows nothing of
// Qt or of the program under test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvara::test_support {

struct RunResult {
    int exitCode = -1;  // 128 + the signal for a process that a signal ended
    std::string out;
    std::string err;
    long maxResidentKb = 0;  // the child's peak memory
};

// What the child does before it becomes the program: limits, signals, its own standard output.
using ChildSetup = std::function<void()>;

// environment: NAME=VALUE entries on top of this process's environment; NAME= with nothing
// after it leaves the variable out. Standard input is /dev/null. The child starts with every
// signal at its default and none blocked (RestoreDefaultSignals), before `setup` runs.
RunResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {},
                     const ChildSetup& setup = {});

// A process that runs beside the test: its standard output comes through a pipe, its
// standard error goes where the test's goes. Killed and reaped when the object goes.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Waits for the next line of its output, without the line end; empty at its end.
    std::string ReadLine();
    void Kill(int signal);
    // Waits for its end: the exit code as RunResult gives it.
    int Wait();

  private:
    pid_t m_pid = -1;
    int m_output = -1;
    bool m_ended = false;
    int m_exitCode = -1;
};

// In a child after fork, before it becomes another program: every signal back to its default
// action and none blocked. A shell that starts the tests in the background (`make test &`)
// hands them SIGINT and SIGQUIT ignored, nohup SIGHUP, and an exec keeps what is ignored and
// blocked: a child that a test ends with one of them would carry on instead.
// Only calls that are safe after fork.
void RestoreDefaultSignals();

// The file of the running test program, for tests that start it again in a role of its own.
std::string ThisProgram();

}  // namespace kelvara::test_support
