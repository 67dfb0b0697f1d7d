// The distribution of the total a player wins with a set of tickets: each ticket wins one
// prize of its table by the chance of its match count, independently of the others, and the
// total is their sum in cents. Worked out exactly on the totals' grid; pure, no drawing, no
// knowledge of tables, dates or stored tickets (a group gives the prizes by match count).
//
// How: every ticket matches k numbers with the same chance P(k), so the counts of a group's
// tickets in each tier are multinomial. The rarest tiers (a jackpot) have counts that take few
// values: those may be enumerated, each with its binomial chance (Boost.Math). Given them, the
// other tickets' total (the body) is a sum of independent prizes on the grid of the gcd of its
// prizes; its distribution comes from its characteristic function, the one-ticket function of
// each group raised to its number of tickets (identical tickets are one group) and multiplied
// over the groups, by one inverse discrete Fourier transform. The cheapest such plan is taken.
// The grid is large enough that no total wraps around but with a chance below 1e-15 a count
// (Chernoff's bound). The probabilities carry the rounding of double arithmetic (below 1e-12
// in every cumulative chance, checked against exact integer arithmetic in the tests). Where no
// grid of 2^22 steps holds the body at its gcd, the body's prizes are rounded to a coarser grid
// and Exact() says so.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/money.h"
#include "history/draw_record.h"

namespace kelvara {

// Tickets that win the same prizes.
struct PrizeGroup {
    std::int64_t tickets = 0;
    std::array<Money, kNumbersPerDraw + 1> prizes{};  // by match count 0..5; 0 for nothing
};

// Beyond this many tickets in all the band is not worked out: every total, this many prizes of
// at most kMaxAmount, stays within 64 bits (35 tickets on each of 28,000 draws are fewer).
inline constexpr std::int64_t kMaxBandTickets = 1'000'000;

class WinningsDistribution {
  public:
    // `groups` hold at most kMaxBandTickets tickets in all, prizes from 0 to kMaxAmount.
    // No tickets give the distribution of a total that is always 0.
    static WinningsDistribution Of(std::span<const PrizeGroup> groups);

    // P(total <= t) and P(total < t).
    double AtMost(Money total) const;
    double Below(Money total) const;
    // P(total >= t).
    double AtLeast(Money total) const { return 1.0 - Below(total); }
    // The smallest total t with P(total <= t) >= chance (0 < chance <= 1).
    Money Quantile(double chance) const;

    // The step of the grid the body's totals lie on, in cents.
    Money Grid() const { return Money::Cents(m_grid); }
    // False when the prizes had more distinct cents than the largest grid holds and were
    // rounded to the nearest multiple of Grid() (the band is then close, not exact).
    bool Exact() const { return m_exact; }
    // A bound on the chance left out: the counts beyond 1e-15 of their tail.
    double LeftOut() const { return m_leftOut; }

  private:
    struct Combination {
        double chance = 0;
        std::int64_t shift = 0;  // the enumerated tiers' total, in cents
        std::size_t body = 0;
    };
    // P(body <= units grid steps), for units from 0 to Length - 1; 1 past the end.
    struct Body {
        std::vector<double> cumulative;
    };
    double BodyAtMost(const Body& body, std::int64_t units) const;

    std::int64_t m_grid = 1;
    bool m_exact = true;
    double m_leftOut = 0;
    std::int64_t m_highest = 0;  // no total above this counts
    std::vector<Combination> m_combinations;
    std::vector<Body> m_bodies;
};

}  // namespace kelvara
