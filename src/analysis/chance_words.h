// The words and figures of chance as a report prints them: p values with no more digits than
// their method supports, counts with their plural, values that are zero within rounding.
// Pure; the command line and the report book print these strings as they are.
#pragma once

#include <string>
#include <string_view>

namespace kelvara::chance {

// An exact p: two significant digits from 0.1 up ("0.86"), three below ("0.0496", so that a
// p just under the level never reads as the level), "below 1e-300" where it underflows.
std::string PValueText(double p);

// A p that may be a bound: "below 1e-05" where `below` (the chance is below p), else as
// PValueText.
std::string PValueText(double p, bool below);

// A simulated figure with its standard error, to the SE's first digit:
// "0.312 (simulated, SE 0.002)"; one within about its SE of 0, which the simulation reached
// once or never, by its bound: "below 3e-05 (simulated)".
std::string SimulatedText(double value, double standardError);

// A figure to four significant digits, as the tables print them.
std::string FigureText(double value);

// "1 number", "2 numbers".
std::string CountText(long count, std::string_view one, std::string_view many);

// A value whose size is within rounding of a sum of terms of size `scale` is 0: an intercept of
// 5.551115123e-17 is a sum that cancels.
double ZeroWithinRounding(double value, double scale);

}  // namespace kelvara::chance
