#include "analysis/chance_spread.h"

#include <algorithm>
#include <array>
#include <boost/math/distributions/chi_squared.hpp>
#include <cassert>
#include <cmath>
#include <vector>

#include "squared_count_tables.inc"

namespace kelvara::chance {
namespace {

// The companions' expansion is checked from the length at which the chi-square over them is
// given (each companion expected 5 times).
constexpr int kCompanionFloorDraws = 43;

// K_1, K_2 and K_3 of the expansion, the coefficients of y^1 .. y^3r (the constant term makes
// K_r(1) = 0): exact rationals, as tests/analysis/squared_counts_exact.py prints them from the
// exact distributions of up to 11 draws, where they also predict the cumulants of higher orders
// exactly.
struct Expansion {
    int pool;
    int perDraw;
    std::array<double, 3> k1;
    std::array<double, 6> k2;
    std::array<double, 9> k3;
};

constexpr std::array<Expansion, 2> kExpansions = {{
    {35,
     5,
     {53.48989898989899, -44.98989898989899, 12.163299663299663},
     {-123.03640738576459, 556.82292592283409, -997.36115831305608, 880.56237215281067,
      -381.52998457176602, 64.479077454475373},
     {0.057676167051716298, -2592.3959003547461, 14488.381826391218, -36645.611441551555,
      52469.790717421311, -45266.398110985894, 23346.818975969432, -6630.2096078291206,
      796.15705791452888}},
    {34,
     4,
     {64.427343750000006, -56.177343749999999, 15.975781250000001},
     {-181.01163403172646, 843.0245164009832, -1558.1245157303349, 1425.5038603321198,
      -644.00964042663577, 114.56148487091065},
     {0.072062459114680802, -4771.0068187874349, 27453.800961699111, -71618.355207974251,
      106015.97251098555, -94850.307676704586, 50931.39950483467, -15132.662411807745,
      1913.0495319815973}},
}};

// Polynomials in y, index = power.
using Poly = std::vector<double>;

Poly Times(const Poly& a, const Poly& b) {
    Poly r(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = 0; j < b.size(); ++j) r[i + j] += a[i] * b[j];
    }
    return r;
}

Poly Plus(Poly a, const Poly& b, double factor) {
    if (a.size() < b.size()) a.resize(b.size(), 0.0);
    for (std::size_t i = 0; i < b.size(); ++i) a[i] += factor * b[i];
    return a;
}

template <std::size_t N>
Poly FromCoefficients(const std::array<double, N>& c) {
    Poly p(N + 1, 0.0);
    for (std::size_t j = 0; j < N; ++j) {
        p[j + 1] = c[j];
        p[0] -= c[j];
    }
    return p;
}

// exp(K_1/D + K_2/D^2 + K_3/D^3) to order D^-3: the weights of the chi-square tails, by power
// of 1/D (weights[r][j] for chi-square with pool - 1 + 2j).
struct Weights {
    std::array<Poly, 4> byOrder;
};

Weights WeightsOf(const Expansion& e) {
    const Poly k1 = FromCoefficients(e.k1);
    const Poly k2 = FromCoefficients(e.k2);
    const Poly k3 = FromCoefficients(e.k3);
    Weights w;
    w.byOrder[0] = {1.0};
    w.byOrder[1] = k1;
    w.byOrder[2] = Plus(k2, Times(k1, k1), 0.5);
    w.byOrder[3] = Plus(Plus(k3, Times(k1, k2), 1.0), Times(Times(k1, k1), k1), 1.0 / 6);
    return w;
}

const Expansion& ExpansionFor(int pool, int perDraw) {
    for (const Expansion& e : kExpansions) {
        if (e.pool == pool && e.perDraw == perDraw) return e;
    }
    assert(false && "no expansion for this pool");
    return kExpansions[0];
}

const Weights& WeightsFor(int pool, int perDraw) {
    static const std::array<Weights, 2> weights = {WeightsOf(kExpansions[0]),
                                                   WeightsOf(kExpansions[1])};
    return weights[&ExpansionFor(pool, perDraw) - kExpansions.data()];
}

// The chi-square tails Q(k + 2j, x), j = 0..count-1, and the densities f_(k-2)(x), f_k(x):
// one incomplete gamma function and one density, then Q(v + 2) = Q(v) + t_v with
// t_v = (x/2)^(v/2) e^(-x/2) / Gamma(v/2 + 1) = 2 f_(v+2)(x), t_(v+2) = t_v (x/2) / (v/2 + 1):
// sums of positive terms, without loss.
struct ChiSquareLadder {
    std::array<double, 10> tails{};
    double densityBelow = 0;  // f_(k-2)(x)
    double density = 0;       // f_k(x)
};

ChiSquareLadder LadderOf(double x, double k, std::size_t count) {
    ChiSquareLadder ladder;
    if (x <= 0) {
        ladder.tails.fill(1.0);
        return ladder;
    }
    using boost::math::chi_squared_distribution;
    ladder.densityBelow = pdf(chi_squared_distribution<double>(k - 2), x);
    double t = 2 * ladder.densityBelow;  // t_(k-4)
    t *= x / 2 / ((k - 4) / 2 + 1);      // t_(k-2)
    ladder.density = t / 2;
    t *= x / 2 / ((k - 2) / 2 + 1);  // t_k
    double q = cdf(complement(chi_squared_distribution<double>(k), x));
    for (std::size_t j = 0; j < count; ++j) {
        ladder.tails[j] = q;
        const double v = k + 2.0 * j;
        q += t;
        t *= x / 2 / (v / 2 + 1);
    }
    return ladder;
}

SpreadP ExactP(long squares, int draws) {
    using namespace exact_spread;
    SpreadP result;
    const int first = kFirst[draws];
    const long size = kStart[draws + 1] - kStart[draws];
    // S has the parity of 5 D: a value between two of it is judged by the next one up.
    const long index = (squares - first + 1) / 2;
    if (squares <= first) {
        result.p = 1.0;
    } else if (index >= size) {
        result.p = 0.0;
    } else {
        result.p = kTails[kStart[draws] + index];
    }
    return result;
}

}  // namespace

double SquaredCountExpansion(long squares, int draws, int pool, int perDraw) {
    const Weights& w = WeightsFor(pool, perDraw);
    const double d = draws;
    const double expected = d * perDraw / pool;
    // X^2 = (S - pool e^2) / e * (pool - 1) / (pool - perDraw), read half a step of S below.
    const double scale = static_cast<double>(pool - 1) / ((pool - perDraw) * expected);
    const double x = (static_cast<double>(squares) - 1 - pool * expected * expected) * scale;
    const double k = pool - 1;
    double tail = 0;
    const std::size_t top = w.byOrder[3].size();
    assert(top <= ChiSquareLadder{}.tails.size());
    const ChiSquareLadder ladder = LadderOf(x, k, top);
    for (std::size_t j = 0; j < top; ++j) {
        double weight = 0;
        double power = 1;
        for (const Poly& order : w.byOrder) {
            if (j < order.size()) weight += order[j] / power;
            power *= d;
        }
        tail += weight * ladder.tails[j];
    }
    // The midpoint rule's next term: h^2/24 f'(x), f' = (f_(k-2) - f_k) / 2 for chi-square.
    const double step = 2 * scale;
    tail += step * step / 48 * (ladder.densityBelow - ladder.density);
    return std::clamp(tail, 0.0, 1.0);
}

bool HasSpreadModel(int pool, int perDraw) {
    for (const Expansion& e : kExpansions) {
        if (e.pool == pool && e.perDraw == perDraw) return true;
    }
    return false;
}

double SpreadFloor(int draws, int pool) {
    if (pool != kPoolSize) return draws >= kCompanionFloorDraws ? 1e-4 : 1e-2;
    return draws <= 14 ? 1e-3 : 1e-4;
}

SpreadP SquaredCountP(long squares, int draws, int pool, int perDraw) {
    if (pool == kPoolSize && perDraw == kDrawSize && draws <= kExactSpreadDraws) {
        return ExactP(squares, draws);
    }
    SpreadP result;
    result.exact = false;
    result.p = SquaredCountExpansion(squares, draws, pool, perDraw);
    const double floor = SpreadFloor(draws, pool);
    if (result.p < floor) {
        result.p = floor;
        result.below = true;
    }
    return result;
}

}  // namespace kelvara::chance
