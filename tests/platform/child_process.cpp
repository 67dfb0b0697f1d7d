/*
 * Starts this test program again as a child process and, in the child, plays the role it was
 * given. ChildArguments puts the role first on the command line, and RunChild reads it back there
 * and picks the function to run. The parent learns the outcome from the exit code and the printed
 * text, so each failure in a role has its own code. The scaled-window role builds its own
 * Application, since no test environment is set up in a child.
 */
#include "child_process.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <string_view>

#include "platform/application.h"
#include "platform/window.h"
#include "platform_test_support.h"

namespace kelvara::platform::test_support {
namespace {

// Holds the named lock until killed, after saying so on stdout.
int HoldLock(const char* name) {
    const auto lock = SingleInstanceLock::Acquire(name);
    std::puts(lock != nullptr ? "held" : "busy");
    // Output to a pipe is buffered, so without the flush the parent would wait for its line while
    // this process sleeps.
    std::fflush(stdout);
    if (lock == nullptr) return 3;
    // 300 waits of 100 ms bound the hold to about 30 seconds, so a child whose parent died does
    // not stay for good.
    for (int i = 0; i < 300; ++i) QThread::msleep(100);
    return 0;
}

struct LineHandler : WindowHandler {
    void Paint(DeviceContext& dc) override {
        const ScopedPen pen(dc, Pen{PenStyle::Solid, 1, kRed});
        // A full-height line at column 10, which a scale of 2 must turn into screen columns 20 and
        // 21.
        dc.MoveTo(10, 0);
        dc.LineTo(10, Window::kClientHeight);
    }
    void Command(int) override {}
    void CloseRequested() override {}
};

// With the screen scaled by 2 (QT_SCALE_FACTOR), one image pixel must be a sharp 2 x 2
// block on the screen: only the drawn colours, never a blend of them.
int ShowScaledWindow(int argc, char** argv) {
    Application application(argc, argv, "test_platform");
    LineHandler handler;
    Window window(application, nullptr, "Scaled", WindowKind::Main, handler);
    if (!window.Show()) return 10;
    window.PaintPending();
    const QPixmap pixmap = window.ClientWidget()->grab();
    const QImage screen = pixmap.toImage();
    // The grab is measured in screen pixels: 1276 x 880 is a client area of 638 x 440 doubled.
    if (pixmap.devicePixelRatio() != 2.0 || screen.size() != QSize(1276, 880)) {
        std::printf("scale %g, size %dx%d\n", pixmap.devicePixelRatio(), screen.width(),
                    screen.height());
        return 11;
    }
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const Rgb expected = x == 20 || x == 21 ? kRed : kLightGrey;
            if (!(PixelAt(screen, x, y) == expected)) {
                const Rgb p = PixelAt(screen, x, y);
                std::printf("pixel %d,%d is %d,%d,%d\n", x, y, p.r, p.g, p.b);
                return 12;
            }
        }
    }
    return 0;
}

}  // namespace

int RunChild(int argc, char** argv) {
    // Skips the 8 characters of "--child=". main checks for that prefix before it calls this, so
    // argv[1] exists and is long enough.
    const std::string_view role = std::string_view(argv[1]).substr(8);
    if (role == "hold-lock" && argc >= 3) return HoldLock(argv[2]);
    if (role == "scaled-window") return ShowScaledWindow(argc, argv);
    std::printf("unknown role\n");
    return 2;
}

std::vector<std::string> ChildArguments(const std::string& role,
                                        const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"--child=" + role};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

std::unique_ptr<kelvara::test_support::ChildProcess> StartChild(
    const std::string& role, const std::vector<std::string>& arguments,
    const std::vector<std::string>& environment) {
    return std::make_unique<kelvara::test_support::ChildProcess>(
        kelvara::test_support::ThisProgram(), ChildArguments(role, arguments), environment);
}

}  // namespace kelvara::platform::test_support
