// How unevenly a fair draw spreads its counts: the chance that D fair draws of `perDraw`
// distinct numbers from `pool` give a sum of squared counts S = c_1^2 + ... + c_pool^2 at least
// as large as the one observed, which is the p of the corrected chi-square over those counts.
// The five numbers of 35, and the four companions among the other 34 of a number's draws.
// Pure: the standard library and Boost.Math only.
//
// Up to kExactSpreadDraws draws of five of 35 the distribution is exact (every pattern of
// counts, computed when the program is built). Beyond, the corrected statistic X^2 follows an
// expansion in 1/D: its cumulants are polynomials in 1/D, and its cumulant generating function
// is, exactly to the order kept,
//     K(t) = -(pool - 1)/2 ln(1 - 2t) + K_1(y)/D + K_2(y)/D^2 + K_3(y)/D^3,  y = 1/(1 - 2t),
// with K_r a polynomial of degree 3r in y (its coefficients are exact rationals, worked out from
// the exact distributions). The moment generating function to order D^-3 is then a sum of
// powers of y times that of chi-square with pool - 1 degrees of freedom, and each y^j is
// chi-square with pool - 1 + 2j: the tail is a weighted sum of chi-square tails. S moves in
// steps of 2, so the tail is read half a step below the observed value, with the next term
// of the midpoint rule, h^2/24 times the density's slope (h the step in X^2).
//
// Against the exact distribution (13 to 15 draws: within 4e-5 of it, within 0.4% of it from
// 0.01 down to 0.001, and at 15 draws within 1.4% down to 1e-4) and seeded simulation (2 x 10^8
// fair histories at 16, 20, 25 and 30 draws, 10^8 at 50, 5 x 10^7 at 100, 2.5 x 10^7 at 200; for
// the companions 2 x 10^7 at 43, 10^7 at 60 and 100) the expansion is within 0.001 of the exact p,
// and within 2% of it below 0.01, down to a floor: 1e-3 at 13 and 14 draws, 1e-4 from 15 (for
// the companions from 43 draws, where their chi-square is given). Below its floor it is not
// known to be that close (at 1e-6 it is off by a third at 16 draws), and the p is given as the
// floor, a bound: the chance is below it.
#pragma once

#include "analysis/chance.h"

namespace kelvara::chance {

inline constexpr int kExactSpreadDraws = 12;

struct SpreadP {
    double p = 1;
    bool below = false;  // the chance is below p, which is the expansion's floor at this length
    bool exact = true;   // from the exact distribution
};

// Whether the fair draw's own spread is known for these cells: five of 35 or four of 34.
bool HasSpreadModel(int pool, int perDraw);

// P(S >= squares) for a fair history of `draws` draws (1 or more); pool and perDraw as
// HasSpreadModel accepts.
SpreadP SquaredCountP(long squares, int draws, int pool = kPoolSize, int perDraw = kDrawSize);

// The smallest p the expansion gives at this length (the bound beyond it).
double SpreadFloor(int draws, int pool = kPoolSize);

// The expansion itself, without its floor (for its tests): P(S >= squares).
double SquaredCountExpansion(long squares, int draws, int pool = kPoolSize,
                             int perDraw = kDrawSize);

}  // namespace kelvara::chance
