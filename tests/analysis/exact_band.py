#!/usr/bin/env python3
"""The exact distributions that winnings_distribution_test.cpp and ticket_ledger_test.cpp check
the chance band against, in integer arithmetic (Python's integers and fractions), independent of
the program: the total won by N tickets is a sum over the multinomial counts of the tiers.

    python3 tests/analysis/exact_band.py

prints, for each case, the cumulative chances at a few totals (as floats with 17 digits), the
5% and 95% points (the smallest totals whose cumulative chance reaches 0.05 and 0.95) and
P(total >= spent).
"""
from fractions import Fraction
from math import comb, factorial

# Ways to match k numbers of a five-of-35 draw: C(5, k) C(30, 5 - k); C(35, 5) in all.
WAYS = [comb(5, k) * comb(30, 5 - k) for k in range(6)]
ALL = comb(35, 5)


def truncated_power(prizes, tickets, highest):
    """Weights (over ALL**tickets) of the totals 0..highest of `tickets` tickets: the one-ticket
    polynomial sum_k WAYS[k] z^prize[k] raised to the power by repeated squaring, every term
    above `highest` dropped (it cannot fall back below)."""
    one = [0] * (highest + 1)
    for k in range(6):
        if prizes[k] <= highest:
            one[prizes[k]] += WAYS[k]

    def times(a, b):
        out = [0] * (highest + 1)
        for i, x in enumerate(a):
            if x:
                for j in range(highest + 1 - i):
                    if b[j]:
                        out[i + j] += x * b[j]
        return out

    result = [1] + [0] * highest
    base = one
    n = tickets
    while n:
        if n & 1:
            result = times(result, base)
        n >>= 1
        if n:
            base = times(base, base)
    return result


def full_distribution(prizes, tickets):
    """Every total of `tickets` tickets with its weight (over ALL**tickets), by the multinomial
    counts of the six match counts."""
    out = {}

    def walk(k, left, total, weight, denominator):
        if k == 5:
            n = left
            w = weight * WAYS[5] ** n
            t = total + n * prizes[5]
            out[t] = out.get(t, 0) + w * factorial(tickets) // (denominator * factorial(n))
            return
        for n in range(left + 1):
            walk(k + 1, left - n, total + n * prizes[k], weight * WAYS[k] ** n,
                 denominator * factorial(n))

    walk(0, tickets, 0, 1, 1)
    return out


def convolve(a, b):
    out = {}
    for x, p in a.items():
        for y, q in b.items():
            out[x + y] = out.get(x + y, 0) + p * q
    return out


def report(name, weights, denominator, points, spent):
    """weights: total -> weight; the chance of a total is weight / denominator."""
    totals = sorted(weights)
    cumulative = {}
    running = 0
    for t in totals:
        running += weights[t]
        cumulative[t] = running

    def at_most(x):
        best = 0
        for t in totals:
            if t > x:
                break
            best = cumulative[t]
        return Fraction(best, denominator)

    def point(q):
        for t in totals:
            if Fraction(cumulative[t], denominator) >= q:
                return t
        return None

    print(name)
    for x in points:
        print(f"  P(total <= {x}) = {float(at_most(x)):.17g}")
    print(f"  5% point {point(Fraction(5, 100))}, 95% point {point(Fraction(95, 100))}")
    print(f"  P(total >= {spent}) = {float(1 - at_most(spent - 1)):.17g}")


# Prizes in cents by match count 0..5.
EXAMPLE = [0, 0, 100, 1500, 35000, 2500000]  # the table, a free ticket at face 1.00
# The same with the free ticket at its own expected value, 142750/284032 = 0.5026 -> 0.50.
EXAMPLE_OWN_EV = [0, 0, 50, 1500, 35000, 2500000]
# A second table: 2.00 tickets, the free ticket at face, 10.51, an estimate of 412.37 and a
# jackpot estimate of 100000.00.
SECOND = [0, 0, 200, 1051, 41237, 10000000]

if __name__ == "__main__":
    # The totals below the jackpot alone, on the 1.00 grid (all prizes but the jackpot whole).
    units = [p // 100 for p in EXAMPLE]
    for tickets, highest, points in ((52, 1000, [0, 3, 4, 29, 48, 49, 51, 365, 1000]),
                                     (520, 1000, [0, 111, 112, 293, 519, 564, 565, 1000])):
        weights = dict(enumerate(truncated_power(units, tickets, highest)))
        weights = {t * 100: w for t, w in weights.items() if w}
        report(f"example table, {tickets} tickets (totals to {highest}.00)", weights,
               ALL ** tickets, [p * 100 for p in points], tickets * 100)
    mixed = convolve(full_distribution(EXAMPLE, 12), full_distribution(SECOND, 8))
    report("12 tickets of the example table and 8 of the second", mixed, ALL ** 20,
           [0, 99, 100, 1050, 1051, 1500, 2800, 41237, 45000, 2500000, 10000000], 2800)
    own = full_distribution(EXAMPLE_OWN_EV, 30)
    report("30 tickets, the free ticket at its own expected value", own, ALL ** 30,
           [0, 49, 50, 150, 1500, 1550, 3000, 35000], 3000)
    print("expected value of one ticket, face:", Fraction(25000 * WAYS[5] + 350 * WAYS[4]
                                                         + 15 * WAYS[3] + WAYS[2], ALL))
    print("own EV:", Fraction(25000 * WAYS[5] + 350 * WAYS[4] + 15 * WAYS[3], ALL - WAYS[2]))
    # Two tables that pay only the common tiers: one transform holds everything.
    common = convolve(full_distribution([0, 0, 100, 300, 0, 0], 12),
                      full_distribution([0, 0, 200, 500, 0, 0], 8))
    report("12 tickets paying 1.00 and 3.00, 8 paying 2.00 and 5.00", common, ALL ** 20,
           [0, 100, 200, 300, 500, 800, 1500], 2800)
