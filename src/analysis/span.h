// The span of recent draws an analysis counts over: the last 200, 100, 50, 25 or 10 draws, or
// every draw. Its length, its name on the command line ("200".."all") and its DrawsToTest code.
// Knows nothing of who chooses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara {

// The values are the DrawsToTest codes 1..6.
enum class Span : std::uint8_t {
    Last200 = 1,
    Last100 = 2,
    Last50 = 3,
    Last25 = 4,
    Last10 = 5,
    AllDraws = 6,
};

// The span every view that counts recent draws opens with.
inline constexpr Span kOpeningSpan = Span::Last200;

constexpr int DrawsToTestCode(Span span) {
    return static_cast<int>(span);
}

// The span of DrawsToTest code 1..6; nullopt for any other value.
constexpr std::optional<Span> SpanOfCode(int code) {
    if (code < DrawsToTestCode(Span::Last200) || code > DrawsToTestCode(Span::AllDraws)) {
        return std::nullopt;
    }
    return static_cast<Span>(code);
}

// Every draw is no fixed count of recent draws.
constexpr bool IsRecentSpan(Span span) {
    return span != Span::AllDraws;
}

// The draws of a recent span (200..10); 0 for every draw.
constexpr int SpanDrawCount(Span span) {
    switch (span) {
        case Span::Last200:
            return 200;
        case Span::Last100:
            return 100;
        case Span::Last50:
            return 50;
        case Span::Last25:
            return 25;
        case Span::Last10:
            return 10;
        case Span::AllDraws:
            break;
    }
    return 0;
}

// The recent span of `count` draws (200, 100, 50, 25, 10); nullopt for any other count.
constexpr std::optional<Span> RecentSpanOfCount(int count) {
    for (int code = DrawsToTestCode(Span::Last200); code <= DrawsToTestCode(Span::Last10); ++code) {
        if (SpanDrawCount(static_cast<Span>(code)) == count) return static_cast<Span>(code);
    }
    return std::nullopt;
}

// "200", "100", "50", "25", "10" or "all".
std::string SpanName(Span span);

// The span named by "200", "100", "50", "25", "10" or "all"; nullopt for anything else.
std::optional<Span> ParseSpan(std::string_view text);

}  // namespace kelvara
