// What the window-layer tests share: the one application object of the test program, and
// pixels drawn as rows of letters so that an expectation reads like the picture it is.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/geometry.h"

namespace kelvara::platform::test_support {

// The font the tests draw with (Debian's fonts-dejavu-core) and its pixel size.
inline constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr int kFontPixelSize = 12;

Application& TestApplication();

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kBlack{0, 0, 0};

// A test with an XDG runtime directory of its own (the lock's and the socket's place), put
// back as it was afterwards.
class RuntimeDirectoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_runtime.isValid());
        m_previous = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_previous); }

    QTemporaryDir m_runtime;
    QByteArray m_previous;
};

Rgb PixelAt(const QImage& image, int x, int y);
// '.' white, 'G' light grey, 'R' red, 'B' blue, 'K' black, '?' anything else.
std::vector<std::string> AsLetters(const QImage& image);
QImage FromLetters(const std::vector<std::string>& rows);

}  // namespace kelvara::platform::test_support
