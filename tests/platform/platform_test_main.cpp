// The test program's main: one Qt application for every test, made only when tests run
// (listing them needs no display), and the roles the program plays as a child process.
#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "child_process.h"
#include "platform_test_support.h"

namespace kelvara::platform::test_support {
namespace {

// Exists between the environment's SetUp and TearDown. TestApplication dereferences it unchecked,
// so static initialisers and test parameters must not call it.
std::unique_ptr<Application> g_application;

class ApplicationEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // A platform chosen by the caller is kept; otherwise the tests run without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps references to argc and argv for as long as the application lives, so they are
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "test_platform";
        static char* argv[] = {name, nullptr};
        g_application = std::make_unique<Application>(argc, argv, "test_platform");
        QFile font(kFontFile);
        ASSERT_TRUE(font.open(QIODevice::ReadOnly)) << kFontFile;
        // The tests check exact text sizes, so the font comes from a file and not from what the
        // machine has installed.
        ASSERT_TRUE(g_application->SetDefaultFont(font.readAll(), kFontPixelSize));
    }
    // Destroys the application while main is still running, not during static destruction.
    void TearDown() override { g_application.reset(); }
};

char Letter(Rgb colour) {
    if (colour == kWhite) return '.';
    if (colour == kLightGrey) return 'G';
    if (colour == kRed) return 'R';
    if (colour == kBlue) return 'B';
    if (colour == kBlack) return 'K';
    // No expected picture contains '?', so a blended or wrong colour always shows up as a
    // mismatch.
    return '?';
}

// Reverses Letter for the five known colours. Other characters, '.' among them, become white.
Rgb Colour(char letter) {
    switch (letter) {
        case 'G':
            return kLightGrey;
        case 'R':
            return kRed;
        case 'B':
            return kBlue;
        case 'K':
            return kBlack;
        default:
            return kWhite;
    }
}

}  // namespace

Application& TestApplication() {
    return *g_application;
}

Rgb PixelAt(const QImage& image, int x, int y) {
    const QColor colour = image.pixelColor(x, y);
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
               static_cast<std::uint8_t>(colour.blue())};
}

std::vector<std::string> AsLetters(const QImage& image) {
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) row += Letter(PixelAt(image, x, y));
        rows.push_back(row);
    }
    return rows;
}

QImage FromLetters(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // it.
    QImage image(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()),
                 QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Rgb c = Colour(rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            image.setPixelColor(x, y, QColor(c.r, c.g, c.b));
        }
    }
    return image;
}

}  // namespace kelvara::platform::test_support

int main(int argc, char** argv) {
    // Checked before gtest starts, so a child plays its role and exits without running tests or
    // creating the shared application.
    if (argc >= 2 && std::string_view(argv[1]).starts_with("--child=")) {
        return kelvara::platform::test_support::RunChild(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(
        new kelvara::platform::test_support::ApplicationEnvironment);
    return RUN_ALL_TESTS();
}
