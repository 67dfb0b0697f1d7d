#include "child_process.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <string_view>

namespace kelvara::platform::test_support {

int RunChild(int /*argc*/, char** argv) {
    const std::string_view role = std::string_view(argv[1]).substr(8);
    (void)role;
    return 2;
}

std::unique_ptr<QProcess> StartChild(const QString& role, const QStringList& arguments,
                                     const QStringList& environment) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf('=');
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(),
                   QStringList{QStringLiteral("--child=") + role} + arguments);
    return process;
}

}  // namespace kelvara::platform::test_support
