// The device context's drawing verbs on a client-sized image, in the amounts a view's paint
// uses: texts, short lines, rectangles, and a whole paint's mix on one context.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/device_context.h"
#include "platform/window.h"

namespace {

using kelvara::platform::Application;
using kelvara::platform::Brush;
using kelvara::platform::DeviceContext;
using kelvara::platform::Pen;
using kelvara::platform::PenStyle;
using kelvara::platform::Rgb;
using kelvara::platform::ShapedTexts;
using kelvara::platform::Window;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// The one offscreen program of this benchmark, with the font the views draw with.
Application& BenchApplication() {
    static int argc = 1;
    static char name[] = "bench_platform";
    static char* argv[] = {name, nullptr};
    static Application* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new Application(argc, argv, "KV");
        QFile font(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        // Figures drawn in a fallback font would measure something else.
        if (!font.open(QIODevice::ReadOnly) || !made->SetDefaultFont(font.readAll(), 12)) {
            std::fprintf(stderr, "bench_platform: the font cannot be loaded\n");
            std::exit(1);
        }
        return made;
    }();
    return *application;
}

QImage ClientImage() {
    BenchApplication();
    QImage image(Window::kClientWidth, Window::kClientHeight, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    return image;
}

// Texts of the lengths the views draw: numbers, counts and short labels.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 500; ++i) {
            made.push_back(i % 3 == 0   ? std::to_string(i % 36)
                           : i % 3 == 1 ? "{14.29%}"
                                        : "Past 200 Draws");
        }
        return made;
    }();
    return texts;
}

void DrawTexts(DeviceContext& dc, int count) {
    const auto& texts = Texts();
    for (int i = 0; i < count; ++i) {
        dc.SetTextColor(i % 2 == 0 ? kBlack : kRed);
        dc.TextOut(10 + (i % 5) * 120, 10 + (i / 5) % 28 * 15, texts[static_cast<std::size_t>(i)]);
    }
}

void DrawLines(DeviceContext& dc, int count) {
    for (int i = 0; i < count; ++i) {
        const int x = 20 + (i * 7) % 600;
        const int y = 30 + (i * 13) % 380;
        dc.MoveTo(x, y);
        dc.LineTo(x + (i % 3 == 0 ? 0 : 9), y + (i % 3 == 0 ? 12 : (i % 2 == 0 ? 0 : 5)));
    }
}

void DrawRectangles(DeviceContext& dc, int count) {
    for (int i = 0; i < count; ++i) {
        const int x = 10 + (i * 17) % 580;
        const int y = 20 + (i * 29) % 380;
        dc.Rectangle(x, y, x + 16, y + 24);
    }
}

// A window's contexts share the texts they shaped (state.range(0) == 1); a lone context
// shapes each text once for itself.
void BM_TextOut500(benchmark::State& state) {
    QImage image = ClientImage();
    const auto shared = std::make_shared<ShapedTexts>();
    for (auto _ : state) {
        DeviceContext dc(image, QRegion(), {}, state.range(0) == 1 ? shared : nullptr);
        DrawTexts(dc, 500);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_TextOut500)->Arg(0)->Arg(1)->ArgName("shared")->Unit(benchmark::kMicrosecond);

void BM_ShortLines1000(benchmark::State& state) {
    QImage image = ClientImage();
    for (auto _ : state) {
        DeviceContext dc(image);
        dc.SelectPen(Pen{PenStyle::Solid, 1, kBlack});
        DrawLines(dc, 1000);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ShortLines1000)->Unit(benchmark::kMicrosecond);

void BM_WideLines1000(benchmark::State& state) {
    QImage image = ClientImage();
    for (auto _ : state) {
        DeviceContext dc(image);
        dc.SelectPen(Pen{PenStyle::Solid, 2, kRed});
        DrawLines(dc, 1000);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_WideLines1000)->Unit(benchmark::kMicrosecond);

void BM_Rectangles100(benchmark::State& state) {
    QImage image = ClientImage();
    for (auto _ : state) {
        DeviceContext dc(image);
        dc.SelectPen(Pen{PenStyle::Solid, 1, kBlack});
        dc.SelectBrush(Brush{kWhite});
        DrawRectangles(dc, 100);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_Rectangles100)->Unit(benchmark::kMicrosecond);

void BM_TextWidth300(benchmark::State& state) {
    QImage image = ClientImage();
    DeviceContext dc(image);
    const auto& texts = Texts();
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < 300; ++i) total += dc.TextWidth(texts[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_TextWidth300)->Unit(benchmark::kMicrosecond);

// A heavy view's whole paint: 300 texts, 500 lines and 30 boxes on one context, clipped to
// the plot area as a partial redraw is, or unclipped as a first paint.
void BM_ViewPaint(benchmark::State& state) {
    QImage image = ClientImage();
    const QRegion clip = state.range(0) == 0 ? QRegion() : QRegion(10, 30, 618, 330);
    const auto shared = std::make_shared<ShapedTexts>();
    for (auto _ : state) {
        DeviceContext dc(image, clip, {}, shared);
        dc.SelectPen(Pen{PenStyle::Solid, 1, kBlack});
        dc.SelectBrush(Brush{kWhite});
        DrawRectangles(dc, 30);
        DrawLines(dc, 500);
        DrawTexts(dc, 300);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ViewPaint)->Arg(0)->Arg(1)->ArgName("clipped")->Unit(benchmark::kMicrosecond);

// A context per small drawing outside the paint, as a click handler marks its choice.
void BM_ShortLivedContexts100(benchmark::State& state) {
    QImage image = ClientImage();
    const auto shared = std::make_shared<ShapedTexts>();
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            DeviceContext dc(image, QRegion(), {}, shared);
            dc.SelectPen(Pen{PenStyle::Solid, 1, kRed});
            dc.Rectangle(100 + i, 100, 120 + i, 120);
            dc.TextOut(200, 200 + i % 10, "12");
        }
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(BM_ShortLivedContexts100)->Unit(benchmark::kMicrosecond);

}  // namespace
