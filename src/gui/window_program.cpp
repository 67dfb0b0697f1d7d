#include "gui/window_program.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "gui/quit_after_first_paint.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "shell/kv.h"

namespace kelvara::gui {
namespace {

// Reloads the history when another program (kelvara add, import or set from a shell) has
// changed its file: the kernel tells of every change in the file's folder, so the file and its
// write-ahead log written and the files coming and going (a file replaced whole is a new file)
// are all seen; the window's activation is a second chance where the file system tells nothing.
// Changes come in bursts: one reload per turn of the event loop. An activation reads the history
// again only when the file or its log differs in identity, size or time of change from what
// was there at the last reading: a history of 28,000 draws takes some 20 ms to read, and the
// window is activated at every start.
// The watch is inotify's own rather than QFileSystemWatcher's: that one removes each watch at
// its end, and the kernel then makes the descriptor's closing wait for the removed watches'
// release (16-20 ms measured on a busy machine), which the program's end waits for. Closed
// with its watch in place, the descriptor mostly goes at once.
class HistoryWatch : public QObject {
  public:
    HistoryWatch(KV& kv, const QString& file)
        : m_kv(kv),
          m_name(QFile::encodeName(QFileInfo(file).fileName())),
          m_paths{QFile::encodeName(file), QFile::encodeName(file) + "-wal"},
          m_stamps(StampsReadBeforeStart()) {
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.constData(), kEvents) >= 0) {
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            connect(m_notifier.get(), &QSocketNotifier::activated, this, &HistoryWatch::Drain);
        }
        connect(qApp, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    if (state == Qt::ApplicationActive && Stamps() != m_stamps) Schedule();
                });
    }

    ~HistoryWatch() override {
        m_notifier.reset();
        if (m_fd >= 0) ::close(m_fd);
    }

    HistoryWatch(const HistoryWatch&) = delete;
    HistoryWatch& operator=(const HistoryWatch&) = delete;

  private:
    // Written, replaced, created, removed or renamed in the folder.
    static constexpr std::uint32_t kEvents = IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_CREATE |
                                             IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

    // Reads every event there is; a reload is due when one names the history file or a file of
    // its own beside it that a change writes (its write-ahead log, its journal: not the shared
    // memory index every reader touches), or when the kernel lost some.
    void Drain() {
        alignas(inotify_event) char buffer[4096];
        bool due = false;
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QByteArray name(event->name,
                                      static_cast<int>(::strnlen(event->name, event->len)));
                if ((event->mask & IN_Q_OVERFLOW) != 0 || name == m_name ||
                    name == m_name + "-wal" || name == m_name + "-journal") {
                    due = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (due) Schedule();
    }

    // A file's identity, size and time of change; all zero where there is none.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::array<Stamp, 2> Stamps() const {
        std::array<Stamp, 2> stamps{};
        for (std::size_t i = 0; i < stamps.size(); ++i) {
            struct stat status {};
            if (::stat(m_paths[i].constData(), &status) != 0) continue;
            stamps[i] = {
                status.st_dev, status.st_ino, status.st_size,
                std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
        }
        return stamps;
    }

    // The stamps of now, taken for those of the history's reading before the window started
    // (it was read a moment before the watch begins): where a file changed since shortly before
    // the process started, the reading may have missed it, and the first activation reads
    // again.
    std::array<Stamp, 2> StampsReadBeforeStart() const {
        const std::array<Stamp, 2> now = Stamps();
        const std::int64_t started = ProcessStartNs();
        for (const Stamp& stamp : now) {
            if (started == 0 || stamp.changedNs >= started) return {};
        }
        return now;
    }

    // When this process started, in nanoseconds since the epoch, two seconds early for the
    // boot time's rounding and the clock's adjustments since; 0 where it cannot be told.
    static std::int64_t ProcessStartNs() {
        std::ifstream self("/proc/self/stat");
        std::string line;
        std::getline(self, line);
        const std::size_t name = line.rfind(')');
        if (name == std::string::npos) return 0;
        // The fields after the command's name begin with the third; the start is the 22nd.
        std::istringstream fields(line.substr(name + 1));
        std::string field;
        for (int i = 3; i < 22 && (fields >> field); ++i) {
        }
        long long ticks = 0;
        if (!(fields >> ticks)) return 0;
        std::ifstream system("/proc/stat");
        std::string key;
        long long boot = 0;
        while (system >> key) {
            if (key == "btime") {
                system >> boot;
                break;
            }
            system.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        const long hz = ::sysconf(_SC_CLK_TCK);
        if (boot <= 0 || hz <= 0) return 0;
        constexpr std::int64_t kSecond = 1'000'000'000;
        return boot * kSecond + ticks * (kSecond / hz) - 2 * kSecond;
    }

    void Schedule() {
        if (m_pending) return;
        m_pending = true;
        QTimer::singleShot(0, this, [this] {
            m_pending = false;
            // Taken before the reading: a change made meanwhile differs at the next activation.
            m_stamps = Stamps();
            m_kv.ReloadChangedHistory();
        });
    }

    KV& m_kv;
    QByteArray m_name;
    std::array<QByteArray, 2> m_paths;  // the file and its write-ahead log
    std::array<Stamp, 2> m_stamps;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_pending = false;
};

}  // namespace

int RunWindowProgram(WindowRequest& request) {
    // A second copy ends at once, before any window exists, and leaves the first alone.
    const auto lock = platform::SingleInstanceLock::Acquire(kInstanceLockName);
    if (lock == nullptr) return 0;

    // Without a session bus Qt's D-Bus users (accessibility, the desktop theme) have libdbus
    // try to launch one for the display, a process of its own at every start; the program
    // needs no bus, so where there is none it asks for none.
    if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }
    int argc = 1;
    char name[] = "kelvara";
    char* argv[] = {name, nullptr};
    platform::Application application(argc, argv, "KV");

    if (!request.loadError.empty()) {
        QMessageBox::warning(
            nullptr, "Kelvara Lottery Analyzer",
            QString::fromStdString(request.loadError + "\n\nThe built-in history is shown; the "
                                                       "file is left as it is."));
    }
    KV kv(application, std::move(*request.history), request.store);
    if (!kv.FontLoaded()) {
        std::fprintf(stderr, "kelvara: %s\n", kv.FontProblem().c_str());
        return 1;
    }
    if (!kv.Start()) return application.PendingExitCode().value_or(0);
    std::unique_ptr<HistoryWatch> watch;
    if (!request.historyFile.empty()) {
        watch = std::make_unique<HistoryWatch>(kv, QString::fromStdString(request.historyFile));
    }
    if (qEnvironmentVariableIsSet("KELVARA_QUIT_AFTER_FIRST_PAINT")) {
        kv.MainWindow()->Window().ClientWidget()->installEventFilter(new QuitAfterFirstPaint(qApp));
    }
    return kv.Run();
}

}  // namespace kelvara::gui
