// The test program started again as a child process, for what needs a process of its own:
// a lock held by another copy, and a screen scale set before the Qt application exists.
#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>

namespace kelvara::platform::test_support {

// Runs the role named by argv[1] ("--child=ROLE"); the exit code tells the parent how it went.
int RunChild(int argc, char** argv);

// Starts this test program as a child in the role, with extra environment entries.
std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& arguments,
                                     const QStringList& environment);

}  // namespace kelvara::platform::test_support
