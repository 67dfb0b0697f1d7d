// Runs one test program with a home of its own, as tests/private_home.sh does for the scripts:
// a fresh XDG_DATA_HOME and XDG_RUNTIME_DIR (each mode 700) in a new folder under TMPDIR (or
// /tmp), and no KELVARA_HISTORY, so that no test reads or writes the history of whoever runs the
// suite, and no copy of the window running elsewhere holds the lock a test's window needs. The
// folder goes with everything in it when the program ends. It ends as the program ended: with
// its exit code, or by the signal that ended it.
//
// A program of its own, not the script: every test case starts through it, and a shell that
// starts mktemp, mkdir and rm costs each case several process starts more.
// Usage: kelvara_private_home PROGRAM [ARGUMENTS...]
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

volatile sig_atomic_t g_child = 0;

// An end asked of this process (CTest's for a case out of time, a hangup, an interrupt) is
// passed on to the program, which then ends as it does with it; its home goes after it.
void PassOn(int signal) {
    if (g_child > 0) kill(g_child, signal);
}

int Fail(const std::string& what) {
    std::fprintf(stderr, "kelvara_private_home: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kelvara_private_home PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string home =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kelvara-test-XXXXXX";
    if (mkdtemp(home.data()) == nullptr) return Fail("cannot make a folder under " + home);
    const std::string data = home + "/data";
    const std::string runtime = home + "/runtime";
    std::error_code ignored;
    if (mkdir(data.c_str(), 0700) != 0 || mkdir(runtime.c_str(), 0700) != 0) {
        const int status = Fail("cannot make the folders in " + home);
        std::filesystem::remove_all(home, ignored);
        return status;
    }
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("KELVARA_HISTORY");

    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        std::fprintf(stderr, "kelvara_private_home: cannot run %s: %s\n", argv[1],
                     std::strerror(errno));
        _exit(127);
    }
    int status = 0;
    if (child < 0) {
        Fail("cannot start " + std::string(argv[1]));
    } else {
        g_child = child;
        struct sigaction passOn {};
        passOn.sa_handler = PassOn;
        sigemptyset(&passOn.sa_mask);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
            sigaction(signal, &passOn, nullptr);
        }
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::filesystem::remove_all(home, ignored);
    if (child < 0) return 1;
    if (WIFSIGNALED(status)) {
        // Ended as the program was, so that CTest names the signal (a crash, an abort).
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
