// The commands that need the window layer: render, which draws a view offscreen by the same
// code as the window and writes its client area as a PNG.
#include <QBuffer>
#include <QByteArray>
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
#include "cli/option_values.h"
#include "cli/output_file.h"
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

// Which of render's options a view shows; any other is refused, never silently ignored.
enum class Uses : unsigned {
    Nothing = 0,
    Number = 1,   // --number: the tested number
    Span = 2,     // --span 200..10
    AllSpan = 4,  // --span all as well
    Index = 8,    // --index: the draw chosen in its date selection
    Set = 16,     // --set: the random set, or the entry view's selection
};

constexpr Uses operator|(Uses a, Uses b) {
    return static_cast<Uses>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Uses uses, Uses one) {
    return (static_cast<unsigned>(uses) & static_cast<unsigned>(one)) != 0;
}

struct RenderTarget {
    const char* name;
    ViewState view;
    Uses uses;
};

constexpr std::array<RenderTarget, 14> kTargets = {{
    {"main", ViewState::MainOnly, Uses::Nothing},
    {"frequency", ViewState::FrequencyAnalyzer, Uses::Span},
    {"regression", ViewState::RegressionChart, Uses::Number},
    {"conjunction", ViewState::Conjunction, Uses::Number | Uses::Span},
    {"overdue", ViewState::OverdueChart, Uses::Nothing},
    {"chart-date", ViewState::ChartDateSelection, Uses::Index},
    {"chart", ViewState::FrequencyChart, Uses::Index},
    {"patterns", ViewState::Patterns, Uses::Number},
    {"entry-date", ViewState::EntryDateSelection, Uses::Index},
    // --set: the selection the entry view shows instead of the chosen draw's numbers.
    {"entry", ViewState::DrawEntry, Uses::Index | Uses::Set},
    {"trend-date", ViewState::TrendDateSelection, Uses::Index},
    {"trend", ViewState::TrendGraph, Uses::Index | Uses::Number},
    {"skips", ViewState::SkipTable, Uses::Number | Uses::Span | Uses::AllSpan},
    {"random", ViewState::RandomGenerator, Uses::Set},
}};

// The views that take an option, for the refusal's words.
std::string ViewsUsing(Uses one) {
    std::string names;
    for (const RenderTarget& target : kTargets) {
        if (!Has(target.uses, one)) continue;
        if (!names.empty()) names += ", ";
        names += target.name;
    }
    return names;
}

// Every given option must be one the view shows, checked before anything is drawn.
void CheckViewUses(const RenderOptions& options) {
    Uses uses = Uses::Nothing;
    for (const RenderTarget& target : kTargets) {
        if (options.view == target.name) uses = target.uses;
    }
    const auto refuse = [&](const char* option, Uses one, const char* what) {
        throw UsageError(std::string(option) + ": the " + options.view + " view shows no " + what +
                         "; " + option + " is taken by " + ViewsUsing(one));
    };
    if (options.number && !Has(uses, Uses::Number))
        refuse("--number", Uses::Number, "tested number");
    if (options.span && !Has(uses, Uses::Span)) refuse("--span", Uses::Span, "span");
    if (options.span && *options.span == "all" && !Has(uses, Uses::AllSpan)) {
        throw UsageError("--span: all is taken by " + ViewsUsing(Uses::AllSpan) + " only; the " +
                         options.view + " view takes 200, 100, 50, 25 or 10");
    }
    if (options.index && !Has(uses, Uses::Index)) refuse("--index", Uses::Index, "chosen draw");
    if (options.set && !Has(uses, Uses::Set)) refuse("--set", Uses::Set, "random set");
}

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

// Five numbers split by commas, each plain decimal; an empty item (a trailing comma) is refused.
RandomSet ParseSet(const std::string& text) {
    std::vector<int> numbers;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::optional<int> value = ParseDecimal(std::string_view(text).substr(
            start, comma == std::string::npos ? comma : comma - start));
        if (!value || *value < 1 || *value > 35) {
            throw UsageError("--set: '" + text +
                             "' is not five distinct numbers 1 to 35 written "
                             "a,b,c,d,e");
        }
        numbers.push_back(*value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::vector<int> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    if (numbers.size() != 5 || std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        throw UsageError("--set: '" + text +
                         "' is not five distinct numbers 1 to 35 written "
                         "a,b,c,d,e");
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
    CheckViewUses(options);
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
    // Encoded in memory, then written whole: a failed write leaves the old picture.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
        throw CommandFailure(options.output + ": the picture could not be encoded as PNG");
    }
    WriteOutputFile(options.output, std::string_view(png.constData(), png.size()));
    return kExitDone;
}

}  // namespace

void AddWindowCommands(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct Parsed {
        std::string view;
        std::string output;
        int number = 1;
        int spanLength = 200;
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
    std::string views;
    for (const std::string& name : TargetNames()) views += (views.empty() ? "" : ", ") + name;
    AddChoiceOption(render, "VIEW", parsed->view, TargetNames(), "one of " + views)->required();
    AddPathOption(render, "--output", parsed->output, "the PNG file to write")->required();
    parsed->numberOption = AddNumberOption(render, parsed->number);
    parsed->spanOption = AddSpanOption(render, parsed->spanLength, SpanChoices::CountsOrAll);
    parsed->indexOption =
        AddIntegerOption(render, "--index", parsed->index, 0, DrawHistory::kMaxDraws - 1,
                         "the draw index chosen in a date selection view");
    parsed->setOption =
        render->add_option("--set", parsed->set, "the random set, five numbers a,b,c,d,e");
    registry.Add(render, [&context, parsed] {
        RenderOptions options;
        options.view = parsed->view;
        options.output = parsed->output;
        if (parsed->numberOption->count() > 0) options.number = parsed->number;
        if (parsed->spanOption->count() > 0) {
            options.span = parsed->spanLength == kAllDrawsLength
                               ? std::string("all")
                               : std::to_string(parsed->spanLength);
        }
        if (parsed->indexOption->count() > 0) options.index = parsed->index;
        if (parsed->setOption->count() > 0) options.set = parsed->set;
        return Render(context, options);
    });
}

}  // namespace kelvara::cli
