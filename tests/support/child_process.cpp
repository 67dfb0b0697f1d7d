/*
 * Starts programs by fork and exec. RunProcess sends the output to temporary files and waits for
 * the end, while ChildProcess leaves the program running and reads its standard output through a
 * pipe. Both children go through BecomeProgram, and both parents turn the wait status into a code
 * with ExitCodeOf. In ChildProcess, m_ended records that the process has been waited for, after
 * which its pid is neither signalled nor waited for again.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvara::test_support {
namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
int ExitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child, after fork: the environment entries, then the program. Never returns.
[[noreturn]] void BecomeProgram(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::vector<std::string>& environment,
                                const ChildSetup& setup) {
    RestoreDefaultSignals();
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    for (const auto& entry : environment) {
        const std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = entry.substr(0, equals);
        // The split is at the first '=': "A=b=c" sets A to "b=c", "A=" removes A, and an entry
        // without '=' is skipped above.
        if (equals + 1 == entry.size()) {
            unsetenv(name.c_str());
        } else {
            setenv(name.c_str(), entry.c_str() + equals + 1, 1);
        }
    }
    // Runs last before the exec, so what it changes in signals, standard input or environment is
    // what the program gets.
    if (setup) setup();
    std::vector<char*> argv;
    std::string file = program;
    argv.push_back(file.data());
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Returns only on failure. PATH is not searched, so the program must be given as a path.
    execv(file.c_str(), argv.data());
    // Said where the test reads the program's errors: a 127 alone names no cause.
    const char* reason = std::strerror(errno);
    for (const char* part : {"the test cannot run ", file.c_str(), ": ", reason, "\n"}) {
        (void)!write(STDERR_FILENO, part, std::strlen(part));
    }
    // _exit, not exit: buffered output copied from the parent by fork would otherwise be written a
    // second time.
    _exit(127);
}

}  // namespace

void RestoreDefaultSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    // Those the system keeps for itself (SIGKILL, SIGSTOP, the C library's own) refuse it.
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

RunResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment, const ChildSetup& setup) {
    const std::string folder = std::filesystem::temp_directory_path().string();
    // mkstemp writes the final name over the X's in place, so these strings later serve to read
    // and unlink the files. With files instead of pipes, the child cannot block on a full pipe
    // while the parent only waits.
    std::string outPath = folder + "/kelvara-out-XXXXXX";
    std::string errPath = folder + "/kelvara-err-XXXXXX";
    const int outFd = mkstemp(outPath.data());
    const int errFd = mkstemp(errPath.data());
    RunResult result;
    if (outFd < 0 || errFd < 0) {
        result.err = "the test could not make its output files";
        return result;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        BecomeProgram(program, arguments, environment, setup);
    }
    if (child > 0) {
        int status = 0;
        rusage usage{};
        // wait4 gives the resource usage of this one child, which waitpid does not; a wait
        // interrupted by a signal is taken up again.
        while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        result.maxResidentKb = usage.ru_maxrss;
        result.exitCode = ExitCodeOf(status);
    }
    close(outFd);
    close(errFd);
    // Opened anew by path, so reading starts at the beginning whatever offset the child's writes
    // left in outFd.
    result.out = ReadFile(outPath);
    result.err = child > 0 ? ReadFile(errPath) : "the test could not start a process";
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return result;
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment) {
    int pipeFds[2];
    // Without a pipe both m_pid and m_output stay -1: Started() is false, ReadLine gives an empty
    // line and Wait gives -1.
    if (pipe(pipeFds) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
        close(pipeFds[0]);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[1]);
        BecomeProgram(program, arguments, environment, {});
    }
    // The parent must drop its copy of the write end, or ReadLine would never see the end of the
    // output.
    close(pipeFds[1]);
    m_output = pipeFds[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_ended) {
        Kill(SIGKILL);
        Wait();
    }
    if (m_output >= 0) close(m_output);
}

std::string ChildProcess::ReadLine() {
    std::string line;
    char c = 0;
    while (m_output >= 0) {
        // One byte at a time, so nothing past the line end is taken from the pipe. Output "a\nb"
        // gives "a", then "b", then empty lines; a blank line looks the same as the end.
        const ssize_t got = read(m_output, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

void ChildProcess::Kill(int signal) {
    // Once the process is reaped, the system may give its pid to another one.
    if (m_pid > 0 && !m_ended) ::kill(m_pid, signal);
}

int ChildProcess::Wait() {
    if (m_pid <= 0) return -1;
    if (!m_ended) {
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Later calls return the stored code, as a process can be reaped only once.
        m_ended = true;
        m_exitCode = ExitCodeOf(status);
    }
    return m_exitCode;
}

std::string ThisProgram() {
    std::error_code error;
    // The link is Linux's own; if it cannot be read the result is an empty string.
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace kelvara::test_support
