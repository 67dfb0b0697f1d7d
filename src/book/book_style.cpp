// The report book's style sheet. The colours are Okabe and Ito's, which keep apart for the
// common colour blindnesses; a bar beyond the lighter band also differs by its outline, so that
// no meaning rests on hue alone. Print keeps each chart whole on its page and prints the
// tables open.
#include "book/book_page.h"

namespace kelvara::book {

// Returns a view of a string literal, which lives as long as the program, so callers may keep it.
// WriteBookPage passes it to RawTextElement, which throws on '<': child selectors with '>' are
// fine, but a '<' must not appear even in a CSS comment or a media range. The class names are
// shared with the code that writes the page: "facts", "legend", "verdict", "words", "scroll" and
// "plot" are written in book_page.cpp, and Swatch takes kinds such as "band-one". A rename has to
// be made on both sides, since a class without a rule simply loses its look.
std::string_view BookStyle() {
    // Rules take their colours from variables on :root, so a scheme only resets those. The print
    // block must stay after the dark one: both selectors weigh the same, so the later wins and
    // paper gets light colours even under a dark scheme. On narrow screens chart text is set
    // larger, in units that shrink with a scaled chart; ".labels text" is named again there
    // because its own 11px rule is the more specific. In print each section of main starts a new
    // page, except how-to-read, whose id selector outweighs the general rule and leaves it below
    // the header.
    return R"css(
:root {
  color-scheme: light dark;
  --text: #1b1b1b; --muted: #595959; --page: #ffffff; --panel: #f3f5f7; --rule: #d5d9de;
  --bar: #0072b2; --outside: #d55e00; --band-one: #b9cfdf; --band-all: #e3ebf2;
  --edge: #8296a6;
}
@media (prefers-color-scheme: dark) {
  :root {
    --text: #e9e9e9; --muted: #b0b0b0; --page: #14171a; --panel: #1e2328; --rule: #3b4249;
    --bar: #56b4e9; --outside: #e69f00; --band-one: #34495a; --band-all: #232d36;
    --edge: #6f8797;
  }
}
* { box-sizing: border-box; }
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto; max-width: 62rem; padding: 1rem 1.25rem 3rem;
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
  color: var(--text); background: var(--page);
}
h1 { font-size: 1.7rem; line-height: 1.2; margin: .5rem 0 1rem; }
h2 { font-size: 1.35rem; line-height: 1.25; margin: 2.5rem 0 .75rem; padding-bottom: .25rem;
     border-bottom: 1px solid var(--rule); }
p { margin: .6rem 0; }
dl.facts { display: grid; grid-template-columns: max-content minmax(0, 1fr); gap: .2rem 1rem;
           margin: 0; }
dl.facts dt { font-weight: 600; }
dl.facts dd { margin: 0; min-width: 0; overflow-wrap: anywhere; }
code { font-family: ui-monospace, "DejaVu Sans Mono", monospace; font-size: .9em;
       overflow-wrap: anywhere; }
ul.legend { list-style: none; padding: 0; margin: .5rem 0; }
ul.legend li { margin: .2rem 0; }
.swatch { display: inline-block; width: 1.6em; height: .9em; margin-right: .5em;
          vertical-align: -0.05em; border: 1px solid var(--edge); }
.swatch.expected { border: 0; border-top: 2px dashed var(--text); height: 0;
                   vertical-align: .3em; }
.swatch.band-one { background: var(--band-one); }
.swatch.band-all { background: var(--band-all); }
.swatch.bar { background: var(--bar); }
.swatch.outside { background: var(--outside); border: 2px solid var(--text); }
.verdict { margin: .75rem 0; padding: .5rem .75rem; border-left: 4px solid var(--bar);
           background: var(--panel); }
figure.chart { margin: 1.75rem 0; min-width: 0; }
figure.chart figcaption { margin-bottom: .4rem; }
.plot { width: 100%; }
svg.chart-svg { display: block; width: 100%; height: auto; max-width: 100%; color: var(--text); }
.chart-svg text { fill: currentColor; font-size: 13px; font-family: inherit; }
.chart-svg .labels text { font-size: 11px; }
.chart-svg .tick, .chart-svg .figure-mark { fill: var(--muted); }
.chart-svg .bars rect { fill: var(--bar); }
.chart-svg .bars rect.outside { fill: var(--outside); stroke: var(--text); stroke-width: 1.5; }
.chart-svg .band-one { fill: var(--band-one); }
.chart-svg .band-all { fill: var(--band-all); }
.chart-svg .band-edge { stroke: var(--edge); stroke-width: 1; }
.chart-svg .grid { stroke: var(--rule); stroke-width: 1; }
.chart-svg .baseline { stroke: var(--text); stroke-width: 1; }
.chart-svg .expected { stroke: var(--text); stroke-width: 2; stroke-dasharray: 7 4; fill: none; }
.chart-svg .expected-curve { stroke: var(--text); stroke-width: 2; stroke-dasharray: 3 2;
                             fill: none; }
.chart-svg .walk { fill: none; stroke: var(--bar); stroke-width: 2; }
.chart-svg .point { fill: var(--bar); stroke: var(--text); stroke-width: 1.5; }
details { margin-top: .4rem; }
details summary { cursor: pointer; color: var(--muted); }
.scroll { max-width: 100%; overflow-x: auto; }
table { border-collapse: collapse; margin: .4rem 0; font-variant-numeric: tabular-nums; }
th, td { padding: .15rem .6rem; text-align: right; border-bottom: 1px solid var(--rule);
         white-space: nowrap; }
th { font-weight: 600; }
th:first-child, td:first-child { text-align: left; }
table.words td:last-child { text-align: left; white-space: normal; min-width: 14rem; }
@media (max-width: 36rem) {
  body { padding: .5rem .75rem 2rem; }
  h1 { font-size: 1.4rem; }
  .chart-svg text, .chart-svg .labels text { font-size: 22px; }
  .chart-svg .minor { display: none; }
}
@media print {
  :root {
    color-scheme: light;
    --text: #000000; --muted: #404040; --page: #ffffff; --panel: #f3f5f7; --rule: #c8ccd0;
    --bar: #0072b2; --outside: #d55e00; --band-one: #b9cfdf; --band-all: #e3ebf2;
    --edge: #8296a6;
  }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { max-width: none; padding: 0; font-size: 10pt; }
  main > section { break-before: page; }
  main > section#how-to-read { break-before: auto; }
  h2, h3, figcaption { break-after: avoid; }
  figcaption, .plot, svg.chart-svg, .verdict { break-inside: avoid; }
  details::details-content { content-visibility: visible; display: block; }
  details > summary { list-style: none; }
  .scroll { overflow: visible; }
  tr { break-inside: avoid; }
}
@page { size: A4; margin: 14mm 12mm; }
)css";
}

}  // namespace kelvara::book
