// No arguments: the window, one copy at a time. A command: the command line.
#include <iostream>

#include "cli/command_line.h"
#include "history/builtin_history.h"
#include "platform/application.h"
#include "shell/kv.h"

namespace {

int RunWindow(int argc, char** argv) {
    // A second copy ends at once, before any window exists, and leaves the first alone.
    const auto lock = kelvara::platform::SingleInstanceLock::Acquire(kelvara::kInstanceLockName);
    if (lock == nullptr) return 0;
    kelvara::platform::Application application(argc, argv, "KV");
    kelvara::KV kv(application, kelvara::BuiltInHistory());
    if (!kv.Start()) return 0;
    return kv.Run();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc <= 1) return RunWindow(argc, argv);
    return kelvara::cli::RunCommandLine(argc, argv, std::cout, std::cerr);
}
