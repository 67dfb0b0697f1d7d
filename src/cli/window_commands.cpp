// The commands that need the window layer: render, which draws a view offscreen by the same
// code as the window and writes its client area as a PNG.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/history_source.h"
#include "platform/application.h"
#include "platform/window.h"
#include "shell/analyzer_window.h"
#include "views/date_selection_view.h"
#include "shell/kv.h"
#include "shell/shared_command_table.h"
#include "shell/view_table.h"

namespace kelvara::cli {
namespace {

struct RenderOptions {
    std::string view;
    std::string output;
    std::optional<int> number;
    std::optional<std::string> span;
    std::optional<int> index;
    std::optional<std::string> set;
};

struct RenderTarget {
    const char* name;
    ViewState view;
};

constexpr std::array<RenderTarget, 14> kTargets = {{
    {"main", ViewState::MainOnly},
    {"frequency", ViewState::FrequencyAnalyzer},
    {"regression", ViewState::RegressionChart},
    {"conjunction", ViewState::Conjunction},
    {"overdue", ViewState::OverdueChart},
    {"chart-date", ViewState::ChartDateSelection},
    {"chart", ViewState::FrequencyChart},
    {"patterns", ViewState::Patterns},
    {"entry-date", ViewState::EntryDateSelection},
    {"entry", ViewState::DrawEntry},
    {"trend-date", ViewState::TrendDateSelection},
    {"trend", ViewState::TrendGraph},
    {"skips", ViewState::SkipTable},
    {"random", ViewState::RandomGenerator},
}};

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const RenderTarget& target : kTargets) names.emplace_back(target.name);
    return names;
}

ViewState TargetView(const std::string& name) {
    for (const RenderTarget& target : kTargets) {
        if (name == target.name) return target.view;
    }
    throw UsageError("VIEW: " + name + " is not a view");
}

// 200, 100, 50, 25, 10 draws are spans 1..5; "all" (every draw) is 6.
int SpanValue(const std::string& span) {
    static constexpr std::array<const char*, 6> kSpans = {"200", "100", "50", "25", "10", "all"};
    for (std::size_t i = 0; i < kSpans.size(); ++i) {
        if (span == kSpans[i]) return static_cast<int>(i) + 1;
    }
    throw UsageError("--span: " + span + " is not one of 200, 100, 50, 25, 10, all");
}

RandomSet ParseSet(const std::string& text) {
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        char* end = nullptr;
        const long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value < 1 || value > 35) {
            throw UsageError("--set: " + text + " is not five distinct numbers 1 to 35");
        }
        numbers.push_back(static_cast<int>(value));
    }
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    if (numbers.size() != 5 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw UsageError("--set: " + text + " is not five distinct numbers 1 to 35");
    }
    RandomSet set{};
    for (std::size_t i = 0; i < set.size(); ++i) set[i] = static_cast<std::uint8_t>(numbers[i]);
    return set;
}

void KeepQuiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "kelvara: %s\n", message.toLocal8Bit().constData());
    }
}

// Chooses the draw in the date selection view, as its moves would have.
void SelectDraw(AnalyzerState& state, ViewState dateView, int index) {
    if (dateView == ViewState::EntryDateSelection) {
        CheckRange("--index", index, state.entryBaseCount - 200, state.entryBaseCount);
        state.entrySlot = index - state.entryBaseCount + RecentDraws::kNextSlot;
    } else {
        CheckRange("--index", index, 0, state.history.DrawCount() - 1);
    }
    state.calendarCursor = index;
}

// The window pipeline has no display here: the offscreen platform draws the same pixels.
int Render(CliContext& context, const RenderOptions& options) {
    const ViewState view = TargetView(options.view);
    // Checked before any window exists; 0 when not given.
    const int span = options.span ? SpanValue(*options.span) : 0;
    const std::optional<RandomSet> set =
        options.set ? std::optional(ParseSet(*options.set)) : std::nullopt;
    DrawHistory history = LoadCommandHistory(context);

    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes are no business of the user: stderr carries our own
    // message only.
    qInstallMessageHandler(KeepQuiet);
    int argc = 1;
    char name[] = "kelvara";
    char* argv[] = {name, nullptr};
    platform::Application application(argc, argv, "KV");
    KV kv(application, std::move(history));
    if (!kv.Start()) throw CommandFailure("the main window could not be created");
    AnalyzerState& state = kv.State();
    if (options.number) state.testedNumber = *options.number;

    // Opened through the buttons that open them in the window.
    AnalyzerWindow* window = kv.MainWindow();
    if (view != ViewState::MainOnly) {
        const ViewState topView = IsFollowUpView(view) ? ViewLayoutOf(view).owner : view;
        window->Window().DeliverCommand(ViewLayoutOf(topView).openedBy);
        window = kv.TopView();
        if (window == nullptr) throw CommandFailure("the view could not be created");
        if (options.index) {
            if (!IsDateSelectionView(topView)) {
                throw UsageError("--index: " + options.view + " shows no chosen draw");
            }
            SelectDraw(state, topView, *options.index);
        }
        if (IsFollowUpView(view)) {
            window->Window().DeliverCommand(kOpenFollowUpButton);
            window = kv.SubView();
            if (window == nullptr) throw CommandFailure("the view could not be created");
        }
    } else if (options.index) {
        throw UsageError("--index: main shows no chosen draw");
    }
    if (options.span) state.drawsToTest = span;
    if (set) state.randomSet = *set;
    // The entry view shows the set as its selection, in ascending order as picking leaves it.
    if (set && view == ViewState::DrawEntry) {
        std::copy(set->begin(), set->end(), state.entrySelection.slots.begin());
        std::sort(state.entrySelection.slots.begin(), state.entrySelection.slots.end());
    }

    platform::Window& target = window->Window();
    target.Invalidate({0, 0, platform::Window::kClientWidth, platform::Window::kClientHeight});
    target.PaintPending();
    const QImage image = target.ClientWidget()->grab().toImage();
    if (!image.save(QString::fromStdString(options.output), "PNG")) {
        throw CommandFailure(options.output + ": cannot be written");
    }
    return kExitDone;
}

}  // namespace

void AddWindowCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct Parsed {
        std::string view;
        std::string output;
        int number = 1;
        std::string span;
        int index = 0;
        std::string set;
        CLI::Option* numberOption = nullptr;
        CLI::Option* spanOption = nullptr;
        CLI::Option* indexOption = nullptr;
        CLI::Option* setOption = nullptr;
    };
    auto parsed = std::make_shared<Parsed>();
    CLI::App* render = app.add_subcommand(
        "render", "draw a view's client area (638 x 440) into a PNG file, with no display");
    render->add_option("VIEW", parsed->view, "the view to draw")
        ->required()
        ->check(CLI::IsMember(TargetNames()));
    render->add_option("--output", parsed->output, "the PNG file to write")->required();
    parsed->numberOption = render->add_option("--number", parsed->number, "the tested number")
                               ->check(CLI::Range(1, 35));
    parsed->spanOption =
        render->add_option("--span", parsed->span, "the span: 200, 100, 50, 25, 10 or all")
            ->check(CLI::IsMember({"200", "100", "50", "25", "10", "all"}));
    parsed->indexOption =
        render->add_option("--index", parsed->index, "the draw chosen in a date selection view");
    parsed->setOption =
        render->add_option("--set", parsed->set, "the random set, five numbers a,b,c,d,e");
    registry.Add(render, [&context, parsed] {
        RenderOptions options;
        options.view = parsed->view;
        options.output = parsed->output;
        if (parsed->numberOption->count() > 0) options.number = parsed->number;
        if (parsed->spanOption->count() > 0) options.span = parsed->span;
        if (parsed->indexOption->count() > 0) options.index = parsed->index;
        if (parsed->setOption->count() > 0) options.set = parsed->set;
        return Render(context, options);
    });
}

}  // namespace kelvara::cli
