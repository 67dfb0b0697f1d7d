#include "analysis/winnings_distribution.h"

#include <algorithm>
#include <bit>
#include <boost/math/distributions/binomial.hpp>
#include <cassert>
#include <cmath>
#include <numbers>
#include <numeric>

#include "analysis/ticket_odds.h"

namespace kelvara {
namespace {

constexpr int kTiers = kNumbersPerDraw + 1;
// A count is taken up to the point where what lies beyond has a chance below this.
constexpr double kTail = 1e-15;
// The largest grid, and what the tables may hold, in doubles and in complex numbers.
constexpr double kMaxLength = 1 << 22;
constexpr double kMaxStoredCumulative = 1 << 23;
constexpr double kMaxPowers = 1 << 21;
constexpr double kMaxCombinations = 1 << 20;
// How many chances a ledger asks for (the band, the percentile, back what was spent): each
// costs a pass over the combinations per step of a search over the totals.
constexpr double kQueriesPerCombination = 200;

struct Complex {
    double re = 0;
    double im = 0;
};
inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(Complex a, Complex b) {
    return {a.re - b.re, a.im - b.im};
}
inline Complex Conj(Complex a) {
    return {a.re, -a.im};
}
inline Complex Scale(Complex a, double s) {
    return {a.re * s, a.im * s};
}

// Powers below e^-kNegligible are 0: over every frequency they move no chance by 1e-20.
constexpr double kNegligible = 60;

// phi^n from phi and loss = 1 - |phi|^2 (given exactly, not as 1 minus a rounded square): exp(n
// log phi), with log phi = (log1p(-loss) / 2, arg phi), as exact as phi itself for every n.
// log(1 - loss) <= -loss: where n loss / 2 passes kNegligible no logarithm is needed.
Complex PowerOf(Complex phi, double loss, double n) {
    if (n * loss > 2 * kNegligible) return {0, 0};
    const double magnitude = std::exp(0.5 * n * std::log1p(-loss));
    const double angle = n * std::atan2(phi.im, phi.re);
    return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

// e^(2 pi i t / length) for t in 0..length-1 from two short tables, each entry from cos and
// sin directly, so that every root is as accurate as one product.
class RootsOfUnity {
  public:
    explicit RootsOfUnity(std::size_t length) : m_length(length) {
        m_fineBits = std::max(1, static_cast<int>(std::bit_width(length)) / 2);
        const std::size_t fine = std::size_t{1} << m_fineBits;
        m_fine.resize(fine);
        m_coarse.resize(length / fine + 1);
        const double turn = 2 * std::numbers::pi / static_cast<double>(length);
        for (std::size_t t = 0; t < fine; ++t) {
            m_fine[t] = {std::cos(turn * static_cast<double>(t)),
                         std::sin(turn * static_cast<double>(t))};
        }
        for (std::size_t h = 0; h < m_coarse.size(); ++h) {
            const double angle = turn * static_cast<double>(h * fine);
            m_coarse[h] = {std::cos(angle), std::sin(angle)};
        }
    }
    std::size_t Length() const { return m_length; }
    Complex operator()(std::size_t t) const {
        t &= m_length - 1;  // a power of two
        return m_coarse[t >> m_fineBits] * m_fine[t & ((std::size_t{1} << m_fineBits) - 1)];
    }

  private:
    std::size_t m_length;
    int m_fineBits = 1;
    std::vector<Complex> m_fine;
    std::vector<Complex> m_coarse;
};

// The twiddle factors of an inverse transform of length n, stage by stage: those of the stage
// that joins halves of length h stand at h..2h-1, e^(-2 pi i k / 2h) for k < h.
std::vector<Complex> InverseTwiddles(std::size_t n, const RootsOfUnity& roots) {
    std::vector<Complex> twiddles(std::max<std::size_t>(n, 2));
    for (std::size_t half = 1; half < n; half <<= 1) {
        const std::size_t stride = roots.Length() / (2 * half);
        for (std::size_t k = 0; k < half; ++k) twiddles[half + k] = Conj(roots(k * stride));
    }
    return twiddles;
}

// The inverse transform of `a` (length n, a power of two) in place, without the 1/n:
// a[m] = sum_j A[j] e^(-2 pi i j m / n).
void InverseFft(std::vector<Complex>& a, const std::vector<Complex>& twiddles) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // The first stage's twiddle is 1.
    for (std::size_t start = 0; start + 1 < n; start += 2) {
        const Complex u = a[start];
        const Complex v = a[start + 1];
        a[start] = u + v;
        a[start + 1] = u - v;
    }
    for (std::size_t half = 2; half < n; half <<= 1) {
        const Complex* w = twiddles.data() + half;
        for (std::size_t start = 0; start < n; start += 2 * half) {
            Complex* low = a.data() + start;
            Complex* high = low + half;
            for (std::size_t k = 0; k < half; ++k) {
                const Complex u = low[k];
                const Complex v = high[k] * w[k];
                low[k] = u + v;
                high[k] = u - v;
            }
        }
    }
}

// The cumulative sums of the real sequence x[0..2h) whose transform X[j] = sum_t x[t]
// e^(2 pi i j t / 2h) is given for j = 0..h in `spectrum` (the rest follow, x being real),
// through one complex transform of length h in the spectrum's own place: x's even and odd
// terms are its real and imaginary parts. `roots` are those of 4h.
void InverseRealTransform(std::vector<Complex>& spectrum, const RootsOfUnity& roots,
                          const std::vector<Complex>& twiddles, std::vector<double>& cumulative) {
    const std::size_t h = spectrum.size() - 1;
    const auto term = [&](std::size_t j, Complex a, Complex b) {
        const Complex even = Scale(a + Conj(b), 0.5);
        const Complex odd = Scale(a - Conj(b), 0.5) * Conj(roots(2 * j));
        return Complex{even.re - odd.im, even.im + odd.re};
    };
    // Term j needs X[j] and X[h - j]: each pair in one step, in place.
    for (std::size_t j = 0; 2 * j <= h; ++j) {
        const Complex a = spectrum[j];
        const Complex b = spectrum[h - j];
        spectrum[j] = term(j, a, b);
        if (j > 0 && h - j != j) spectrum[h - j] = term(h - j, b, a);
    }
    spectrum.pop_back();
    InverseFft(spectrum, twiddles);
    cumulative.resize(2 * h);
    const double scale = 1.0 / static_cast<double>(h);
    double sum = 0;
    for (std::size_t m = 0; m < h; ++m) {
        sum += spectrum[m].re * scale;
        cumulative[2 * m] = sum;
        sum += spectrum[m].im * scale;
        cumulative[2 * m + 1] = sum;
    }
}

// The smallest c with P(Binomial(n, p) > c) <= kTail.
std::int64_t UpperCount(std::int64_t n, double p) {
    if (n <= 0 || p <= 0) return 0;
    if (p >= 1) return n;
    const boost::math::binomial_distribution<double> counts(static_cast<double>(n), p);
    const auto beyond = [&](std::int64_t c) {
        return boost::math::cdf(boost::math::complement(counts, static_cast<double>(c)));
    };
    // Boost's quantile gives up on tails below the double's epsilon: bisect on the tail itself,
    // from the mean (whose tail is about a half) up.
    std::int64_t low = static_cast<std::int64_t>(std::floor(static_cast<double>(n) * p));
    std::int64_t high = n;
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (beyond(middle) <= kTail) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    const std::int64_t c = low;
    return c;
}

struct Group {
    std::int64_t tickets = 0;
    std::array<std::int64_t, kTiers> prize{};  // cents
};

// How one group is worked out under a plan.
struct GroupPlan {
    std::vector<int> enumerated;               // tiers whose counts are enumerated, rarest first
    std::vector<std::int64_t> mostEnumerated;  // the highest count of each
    std::int64_t enumeratedTickets = 0;        // the most tickets they can take in all
    std::array<std::int64_t, kTiers> bodyUnits{};  // the body's prizes in grid steps
    std::array<double, kTiers> bodyChance{};       // their chances given no enumerated tier
    double bodyNothing = 0;                        // no body prize, given no enumerated tier
};

struct Plan {
    std::vector<GroupPlan> groups;
    std::int64_t grid = 1;
    bool exact = true;
    std::size_t length = 1;  // of the body's grid; 1 when no body tier pays
    double bodies = 1;
    double combinations = 1;
    double cost = 0;
    bool feasible = false;
};

std::array<double, kTiers> TierChances() {
    std::array<double, kTiers> chances{};
    for (int k = 0; k < kTiers; ++k) chances[k] = MatchChanceValue(k);
    return chances;
}

// A total no body exceeds but with a chance below kTail: Chernoff's bound, P(X >= u) <=
// E[e^(t X)] e^(-t u) for every t > 0, with the body's moment generating function (the groups'
// one-ticket functions to the power of their tickets) at the t that gives the lowest u. The
// groups' whole ticket counts bound every body, since fewer tickets win no more.
double ChernoffBound(const std::vector<Group>& groups, const std::vector<GroupPlan>& plans) {
    const double c = -std::log(kTail);
    // f(t) = log E[e^(t X)] and its slope, each group's term by log-sum-exp.
    const auto logMoment = [&](double t, double& slope) {
        double f = 0;
        slope = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const GroupPlan& plan = plans[g];
            double top = plan.bodyNothing > 0 ? std::log(plan.bodyNothing) : -INFINITY;
            for (int k = 0; k < kTiers; ++k) {
                if (plan.bodyUnits[k] == 0) continue;
                top = std::max(
                    top, std::log(plan.bodyChance[k]) + t * static_cast<double>(plan.bodyUnits[k]));
            }
            double sum = plan.bodyNothing > 0 ? std::exp(std::log(plan.bodyNothing) - top) : 0;
            double weighted = 0;
            for (int k = 0; k < kTiers; ++k) {
                if (plan.bodyUnits[k] == 0) continue;
                const double units = static_cast<double>(plan.bodyUnits[k]);
                const double term = std::exp(std::log(plan.bodyChance[k]) + t * units - top);
                sum += term;
                weighted += term * units;
            }
            const double tickets = static_cast<double>(groups[g].tickets);
            f += tickets * (top + std::log(sum));
            slope += tickets * weighted / sum;
        }
        return f;
    };
    // The bound (f(t) + c) / t falls while t f'(t) - f(t) - c < 0 and rises after.
    const auto rising = [&](double t) {
        double slope = 0;
        const double f = logMoment(t, slope);
        return t * slope - f - c >= 0;
    };
    double low = 1e-12;
    double high = 1e-6;
    for (int i = 0; i < 200 && !rising(high); ++i) high *= 2;
    for (int i = 0; i < 100; ++i) {
        const double middle = std::sqrt(low * high);
        if (rising(middle)) {
            high = middle;
        } else {
            low = middle;
        }
    }
    double slope = 0;
    return (logMoment(high, slope) + c) / high;
}

// The plan that enumerates the tiers in `enumerate` (where a group pays them) and puts the
// others on a grid `coarsening` times the gcd of their prizes.
Plan MakePlan(const std::vector<Group>& groups, const std::vector<int>& enumerate,
              std::int64_t coarsening) {
    const std::array<double, kTiers> chance = TierChances();
    Plan plan;
    std::int64_t gcd = 0;
    for (const Group& group : groups) {
        for (int k = 0; k < kTiers; ++k) {
            const bool enumerated =
                std::find(enumerate.begin(), enumerate.end(), k) != enumerate.end();
            if (group.prize[k] > 0 && !enumerated) gcd = std::gcd(gcd, group.prize[k]);
        }
    }
    plan.grid = std::max<std::int64_t>(gcd, 1) * coarsening;
    plan.exact = coarsening == 1;
    double highest = 0;  // the body's highest total counted, in grid steps
    double powers = 0;
    for (const Group& group : groups) {
        GroupPlan g;
        double notEnumerated = 0;
        for (int k = 0; k < kTiers; ++k) {
            const bool enumerated =
                group.prize[k] > 0 &&
                std::find(enumerate.begin(), enumerate.end(), k) != enumerate.end();
            if (!enumerated) notEnumerated += chance[k];
        }
        for (int k : enumerate) {
            if (group.prize[k] <= 0) continue;
            g.enumerated.push_back(k);
            // Given fewer enumerated tiers before it, a tier's chance is at most this.
            g.mostEnumerated.push_back(UpperCount(group.tickets, chance[k] / notEnumerated));
            g.enumeratedTickets += g.mostEnumerated.back();
            plan.combinations *= static_cast<double>(g.mostEnumerated.back() + 1);
        }
        g.enumeratedTickets = std::min(g.enumeratedTickets, group.tickets);
        for (int k = 0; k < kTiers; ++k) {
            const bool enumerated =
                std::find(g.enumerated.begin(), g.enumerated.end(), k) != g.enumerated.end();
            if (enumerated) continue;
            const double given = chance[k] / notEnumerated;
            // The prize to the nearest grid step (exact on the gcd's own grid).
            const std::int64_t units = (group.prize[k] + plan.grid / 2) / plan.grid;
            if (units == 0) {
                g.bodyNothing += given;
                continue;
            }
            g.bodyUnits[k] = units;
            g.bodyChance[k] = given;
            highest +=
                static_cast<double>(units) * static_cast<double>(UpperCount(group.tickets, given));
        }
        plan.bodies *= static_cast<double>(g.enumeratedTickets + 1);
        if (g.enumeratedTickets > 0) powers += static_cast<double>(g.enumeratedTickets + 1);
        plan.groups.push_back(std::move(g));
    }
    const bool body = highest > 0;
    if (body) highest = std::min(highest, std::floor(ChernoffBound(groups, plan.groups)));
    if (highest + 1 > kMaxLength) return plan;
    plan.length = body ? std::bit_ceil(static_cast<std::size_t>(highest) + 1) : 1;
    const double length = static_cast<double>(std::max<std::size_t>(plan.length, 2));
    powers = (powers + 1) * (length / 2 + 1);
    plan.feasible = plan.bodies * length <= kMaxStoredCumulative && powers <= kMaxPowers &&
                    plan.combinations <= kMaxCombinations;
    // Rough nanoseconds: each group's function at every frequency, then for each body its
    // product of powers, one transform of half the length and a prefix sum; the tables of
    // powers; the searches over the combinations.
    double spectrum = 0;
    double varying = 0;
    for (const GroupPlan& g : plan.groups) {
        const auto tiers = std::count_if(g.bodyUnits.begin(), g.bodyUnits.end(),
                                         [](std::int64_t u) { return u > 0; });
        spectrum += (length / 2 + 1) * (8 * static_cast<double>(tiers) + 10);
        varying += g.enumeratedTickets > 0 ? 1 : 0;
    }
    const double half = length / 2;
    const double transforms =
        body ? spectrum + plan.bodies * (half * (3 * std::log2(half) + 2 * varying) + length) : 0;
    plan.cost = transforms + 2 * powers + plan.combinations * kQueriesPerCombination;
    return plan;
}

// The tiers that pay in some group, rarest first; plans enumerate a few of the first.
std::vector<int> RarestFirst(const std::vector<Group>& groups) {
    const std::array<double, kTiers> chance = TierChances();
    std::vector<int> tiers;
    for (int k = 0; k < kTiers; ++k) {
        if (std::any_of(groups.begin(), groups.end(),
                        [&](const Group& g) { return g.prize[k] > 0; })) {
            tiers.push_back(k);
        }
    }
    std::stable_sort(tiers.begin(), tiers.end(),
                     [&](int a, int b) { return chance[a] < chance[b]; });
    return tiers;
}

// The cheapest plan that fits the tables, on the gcd's own grid where one does, else on the
// finest coarser grid where one does (the body's prizes rounded to it). Nothing enumerated
// and a grid as coarse as need be always fits.
Plan ChoosePlan(const std::vector<Group>& groups) {
    const std::vector<int> rarest = RarestFirst(groups);
    for (std::int64_t coarsening = 1;; coarsening *= 2) {
        std::optional<Plan> best;
        for (std::size_t count = 0; count <= std::min<std::size_t>(3, rarest.size()); ++count) {
            const std::vector<int> enumerate(rarest.begin(), rarest.begin() + count);
            Plan plan = MakePlan(groups, enumerate, coarsening);
            if (plan.feasible && (!best || plan.cost < best->cost)) best = std::move(plan);
        }
        if (best) return *best;
    }
}

// The enumerated counts of one group: each combination's chance (the binomial chain: the
// rarest tier's count among all tickets, the next one's among those left, ...), its prizes
// and how many tickets it takes.
struct GroupCombination {
    double chance = 0;
    std::int64_t shift = 0;
    std::int64_t taken = 0;
};

void Enumerate(const Group& group, const GroupPlan& plan, std::size_t tier, double left,
               GroupCombination so, std::vector<GroupCombination>& out) {
    if (tier == plan.enumerated.size()) {
        if (so.chance > 0) out.push_back(so);
        return;
    }
    const int k = plan.enumerated[tier];
    const double given = MatchChanceValue(k) / left;
    const std::int64_t remaining = group.tickets - so.taken;
    // In long double: Boost's double pdf of a count among many tickets is off by some 1e-13,
    // more than every other step together.
    const boost::math::binomial_distribution<long double> counts(
        static_cast<long double>(remaining), std::min<long double>(given, 1));
    const std::int64_t most = std::min(plan.mostEnumerated[tier], remaining);
    for (std::int64_t c = 0; c <= most; ++c) {
        GroupCombination next = so;
        next.chance *= static_cast<double>(boost::math::pdf(counts, static_cast<long double>(c)));
        next.shift += c * group.prize[k];
        next.taken += c;
        Enumerate(group, plan, tier + 1, left - MatchChanceValue(k), next, out);
    }
}

// One ticket's characteristic function at one frequency, phi = 1 - delta with delta = sum of
// q (1 - w^u) over the body's prizes (1 - cos as twice the square of half the angle's sine,
// exact near 0), and loss = 1 - |phi|^2 from delta.
struct OneTicket {
    Complex phi;
    double loss = 0;
};

OneTicket OneTicketAt(const GroupPlan& plan, const RootsOfUnity& roots, std::size_t j) {
    Complex delta;
    for (int k = 0; k < kTiers; ++k) {
        if (plan.bodyUnits[k] == 0) continue;
        // The root of half the angle: its sine gives 1 - cos, and sin = 2 sin(a/2) cos(a/2).
        const Complex half = roots(j * static_cast<std::size_t>(plan.bodyUnits[k]));
        delta.re += plan.bodyChance[k] * 2 * half.im * half.im;
        delta.im -= plan.bodyChance[k] * 2 * half.im * half.re;
    }
    return {{1 - delta.re, -delta.im}, 2 * delta.re - delta.re * delta.re - delta.im * delta.im};
}

}  // namespace

WinningsDistribution WinningsDistribution::Of(std::span<const PrizeGroup> input) {
    std::vector<Group> groups;
    std::int64_t tickets = 0;
    for (const PrizeGroup& in : input) {
        assert(in.tickets >= 0);
        if (in.tickets == 0) continue;
        tickets += in.tickets;
        Group group{in.tickets, {}};
        for (int k = 0; k < kTiers; ++k) {
            assert(in.prizes[k] >= Money{} && in.prizes[k] <= kMaxAmount);
            group.prize[k] = in.prizes[k].cents;
        }
        const auto same = std::find_if(groups.begin(), groups.end(),
                                       [&](const Group& g) { return g.prize == group.prize; });
        if (same != groups.end()) {
            same->tickets += group.tickets;
        } else {
            groups.push_back(group);
        }
    }
    assert(tickets <= kMaxBandTickets);
    std::erase_if(groups, [](const Group& g) {
        return std::all_of(g.prize.begin(), g.prize.end(), [](std::int64_t p) { return p == 0; });
    });

    WinningsDistribution result;
    if (groups.empty()) {
        result.m_bodies.push_back(Body{{1.0}});
        result.m_combinations.push_back({1.0, 0, 0});
        return result;
    }
    const Plan plan = ChoosePlan(groups);
    result.m_grid = plan.grid;
    result.m_exact = plan.exact;

    // The bodies: one for each way the enumerated tiers can take tickets from the groups
    // that have them, in mixed radix over those groups.
    std::vector<std::size_t> varying;  // groups whose enumerated tiers take tickets
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (plan.groups[g].enumeratedTickets > 0) varying.push_back(g);
    }
    std::size_t bodies = 1;
    for (std::size_t g : varying) {
        bodies *= static_cast<std::size_t>(plan.groups[g].enumeratedTickets + 1);
    }
    if (plan.length == 1) {
        result.m_bodies.assign(bodies, Body{{1.0}});
    } else {
        const std::size_t length = plan.length;
        const std::size_t half = length / 2;
        // Roots of twice the grid's length: the sine of half an angle gives 1 - cos exactly
        // near 0, where the powers are largest.
        const RootsOfUnity roots(2 * length);
        const std::vector<Complex> twiddles = InverseTwiddles(half, roots);
        // The groups whose tickets are all in the body, raised to their count at once; the
        // others' one-ticket functions kept for their powers.
        std::vector<Complex> fixed(half + 1, Complex{1, 0});
        std::vector<std::vector<OneTicket>> one(groups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const GroupPlan& gp = plan.groups[g];
            if (gp.enumeratedTickets > 0) {
                one[g].resize(half + 1);
                for (std::size_t j = 0; j <= half; ++j) one[g][j] = OneTicketAt(gp, roots, j);
                continue;
            }
            const double tickets = static_cast<double>(groups[g].tickets);
            for (std::size_t j = 0; j <= half; ++j) {
                if (fixed[j].re == 0 && fixed[j].im == 0) continue;
                const OneTicket at = OneTicketAt(gp, roots, j);
                fixed[j] = fixed[j] * PowerOf(at.phi, at.loss, tickets);
            }
        }
        // powers[v][taken] = phi ^ (tickets - taken) for the groups whose enumerated tiers take
        // tickets, from the fewest tickets up; one such group needs no table (its bodies come
        // one after another in that order).
        const auto fewest = [&](std::size_t g, std::vector<Complex>& power) {
            const double least =
                static_cast<double>(groups[g].tickets - plan.groups[g].enumeratedTickets);
            power.resize(half + 1);
            for (std::size_t j = 0; j <= half; ++j) {
                power[j] = PowerOf(one[g][j].phi, one[g][j].loss, least);
            }
        };
        std::vector<std::vector<std::vector<Complex>>> powers;
        if (varying.size() > 1) {
            for (std::size_t g : varying) {
                auto& table = powers.emplace_back(
                    static_cast<std::size_t>(plan.groups[g].enumeratedTickets + 1));
                fewest(g, table.back());
                for (std::size_t taken = table.size() - 1; taken-- > 0;) {
                    table[taken].resize(half + 1);
                    for (std::size_t j = 0; j <= half; ++j) {
                        table[taken][j] = table[taken + 1][j] * one[g][j].phi;
                    }
                }
            }
        }
        std::vector<Complex> running;
        if (varying.size() == 1) fewest(varying.front(), running);
        result.m_bodies.resize(bodies);
        std::vector<Complex> spectrum;
        for (std::size_t step = 0; step < bodies; ++step) {
            // One varying group: its bodies from the most tickets taken down.
            const std::size_t b = varying.size() == 1 ? bodies - 1 - step : step;
            if (varying.empty()) {
                spectrum = std::move(fixed);  // the one body
            } else {
                spectrum = fixed;
            }
            if (varying.size() == 1) {
                if (step > 0) {
                    const std::vector<OneTicket>& phi = one[varying.front()];
                    for (std::size_t j = 0; j <= half; ++j) running[j] = running[j] * phi[j].phi;
                }
                for (std::size_t j = 0; j <= half; ++j) spectrum[j] = spectrum[j] * running[j];
            } else {
                std::size_t rest = b;
                for (const auto& table : powers) {
                    const std::vector<Complex>& power = table[rest % table.size()];
                    rest /= table.size();
                    for (std::size_t j = 0; j <= half; ++j) spectrum[j] = spectrum[j] * power[j];
                }
            }
            std::vector<double>& cumulative = result.m_bodies[b].cumulative;
            InverseRealTransform(spectrum, roots, twiddles, cumulative);
        }
    }

    // The combinations of enumerated counts across the groups.
    std::vector<std::vector<GroupCombination>> perGroup;
    for (std::size_t g : varying) {
        std::vector<GroupCombination> list;
        double left = 1;
        Enumerate(groups[g], plan.groups[g], 0, left, GroupCombination{1.0, 0, 0}, list);
        perGroup.push_back(std::move(list));
    }
    result.m_combinations.push_back({1.0, 0, 0});
    std::size_t radix = 1;
    for (std::size_t v = 0; v < varying.size(); ++v) {
        std::vector<Combination> next;
        next.reserve(result.m_combinations.size() * perGroup[v].size());
        for (const Combination& c : result.m_combinations) {
            for (const GroupCombination& gc : perGroup[v]) {
                next.push_back({c.chance * gc.chance, c.shift + gc.shift,
                                c.body + radix * static_cast<std::size_t>(gc.taken)});
            }
        }
        result.m_combinations = std::move(next);
        radix *= static_cast<std::size_t>(plan.groups[varying[v]].enumeratedTickets + 1);
    }
    double covered = 0;
    std::int64_t highestShift = 0;
    for (const Combination& c : result.m_combinations) {
        covered += c.chance;
        highestShift = std::max(highestShift, c.shift);
    }
    std::size_t bodyTiers = 0;
    for (const GroupPlan& gp : plan.groups) {
        bodyTiers += static_cast<std::size_t>(
            std::count_if(gp.bodyUnits.begin(), gp.bodyUnits.end(), [](auto u) { return u > 0; }));
    }
    result.m_leftOut = std::max(0.0, 1.0 - covered) + static_cast<double>(bodyTiers) * kTail;
    result.m_highest = highestShift + static_cast<std::int64_t>(plan.length - 1) * result.m_grid;
    return result;
}

double WinningsDistribution::BodyAtMost(const Body& body, std::int64_t units) const {
    if (units < 0) return 0;
    const auto& cumulative = body.cumulative;
    const std::size_t at = std::min(static_cast<std::size_t>(units), cumulative.size() - 1);
    return std::clamp(cumulative[at], 0.0, 1.0);
}

double WinningsDistribution::AtMost(Money total) const {
    double chance = 0;
    for (const Combination& c : m_combinations) {
        const std::int64_t above = total.cents - c.shift;
        if (above < 0) continue;
        chance += c.chance * BodyAtMost(m_bodies[c.body], above / m_grid);
    }
    return std::clamp(chance, 0.0, 1.0);
}

double WinningsDistribution::Below(Money total) const {
    return AtMost(Money::Cents(total.cents - 1));
}

Money WinningsDistribution::Quantile(double chance) const {
    assert(chance > 0 && chance <= 1);
    std::int64_t low = 0;
    std::int64_t high = m_highest;
    if (AtMost(Money::Cents(high)) < chance) return Money::Cents(high);
    while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (AtMost(Money::Cents(middle)) >= chance) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return Money::Cents(low);
}

}  // namespace kelvara
