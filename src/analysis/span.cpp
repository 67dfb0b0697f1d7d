/*
 * Turns a span into its command-line name and back; parsing compares the text with each span's
 * printed name, so the two directions cannot disagree.
 */
#include "analysis/span.h"

namespace kelvara {

std::string SpanName(Span span) {
    return IsRecentSpan(span) ? std::to_string(SpanDrawCount(span)) : std::string("all");
}

std::optional<Span> ParseSpan(std::string_view text) {
    for (int code = DrawsToTestCode(Span::Last200); code <= DrawsToTestCode(Span::AllDraws);
         ++code) {
        const Span span = static_cast<Span>(code);
        if (text == SpanName(span)) return span;
    }
    return std::nullopt;
}

}  // namespace kelvara
