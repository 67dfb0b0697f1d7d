// render: draws a view offscreen by the same code as the window, through the window library,
// and writes its client area as a PNG. Its options are checked here, before the library (and
// Qt) is loaded.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "analysis/draw_entry.h"
#include "cli/commands.h"
#include "cli/five_numbers.h"
#include "cli/gui_library.h"
#include "cli/history_source.h"
#include "cli/option_values.h"
#include "cli/output_file.h"
#include "model/view_state.h"

namespace kelvara::cli {
namespace {

struct RenderOptions {
    std::string view;
    std::string output;
    std::optional<int> number;
    std::optional<Span> span;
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
    if (options.span && !IsRecentSpan(*options.span) && !Has(uses, Uses::AllSpan)) {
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

// The date selection view that opens a follow-up view.
ViewState DateViewBelow(ViewState followUp) {
    switch (followUp) {
        case ViewState::FrequencyChart:
            return ViewState::ChartDateSelection;
        case ViewState::TrendGraph:
            return ViewState::TrendDateSelection;
        default:
            return ViewState::EntryDateSelection;
    }
}

// The chosen draw within what the date selection view's moves reach: the whole history, or
// the last 200 draws and the next one in the entry kind.
void CheckIndex(const DrawHistory& history, ViewState view, int index) {
    const ViewState dateView = IsFollowUpView(view) ? DateViewBelow(view) : view;
    const int count = history.DrawCount();
    if (dateView == ViewState::EntryDateSelection) {
        CheckRange(
            "--index", index, EntryDrawIndex(count, 1),
            std::min(EntryDrawIndex(count, RecentDraws::kNextSlot), DrawHistory::kMaxDraws - 1));
    } else {
        CheckRange("--index", index, 0, count - 1);
    }
}

// Every value is checked here, before the window library (and Qt) is loaded; the library
// draws the view offscreen, by the same code as the window, and the picture is written here.
int Render(CliContext& context, const RenderOptions& options) {
    gui::RenderRequest request;
    request.view = TargetView(options.view);
    CheckViewUses(options);
    request.span = options.span;
    if (options.set) request.set = ReadFiveNumbers("--set", {*options.set}, NumbersWritten::AsList);
    request.number = options.number;
    request.history = LoadCommandHistory(context);
    if (options.index) {
        CheckIndex(*request.history, request.view, *options.index);
        request.index = options.index;
    }
    std::string png;
    const std::string failure = LoadGuiLibrary().render(request, png);
    if (!failure.empty()) throw CommandFailure(options.output + ": " + failure);
    WriteOutputFile(options.output, png, CommandHistoryFile(context));
    return kExitDone;
}

}  // namespace

void AddRenderCommand(CLI::App& app, CliContext& context, CommandRegistry& registry) {
    struct Parsed {
        std::string view;
        std::string output;
        int number = 1;
        Span span = kOpeningSpan;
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
    parsed->spanOption = AddSpanOption(render, parsed->span, SpanChoices::CountsOrAll);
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
        if (parsed->spanOption->count() > 0) options.span = parsed->span;
        if (parsed->indexOption->count() > 0) options.index = parsed->index;
        if (parsed->setOption->count() > 0) options.set = parsed->set;
        return Render(context, options);
    });
}

}  // namespace kelvara::cli
