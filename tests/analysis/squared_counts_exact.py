#!/usr/bin/env python3
"""The exact distribution of the sum of squared counts S = c_1^2 + ... + c_N^2 of D fair draws of
m distinct numbers from N, in integer arithmetic (Python's integers and fractions), independent
of the program: chance_spread_test.cpp checks the program's p values and its expansion's
coefficients against what this prints.

    python3 tests/analysis/squared_counts_exact.py

A draw history matters to S only through how many numbers were drawn 0, 1, 2, ... times, so
the script carries, draw by draw, the number of draw sequences that lead to each such pattern
(a draw taking k_j of the n_j numbers drawn j times so far can be chosen in prod C(n_j, k_j)
ways); the patterns of D draws give the counts of S, over C(N, m)^D sequences in all.

It prints
- for the five numbers of 35: P(S >= s) at the lengths and statistics the test names;
- for 35 and 5, and for the 34 companions of a number (4 of them in each of its draws): the
  cumulants of the corrected statistic X^2 = (N - 1) / (N - m) * sum (c - e)^2 / e, e = D m / N,
  which are polynomials in 1/D (checked on every length computed), and the expansion of its
  cumulant generating function in 1/D,
      K(t) = -(N - 1)/2 ln(1 - 2t) + sum_r D^-r K_r(y),   y = 1 / (1 - 2t),
  where K_r is a polynomial of degree 3r in y with K_r(1) = 0: its coefficients, exact
  rationals, solved from the cumulants of orders up to 3r and checked on the higher ones.
"""
from fractions import Fraction as F
from math import comb, factorial

LENGTHS = 11  # draws computed exactly: enough for K_1..K_3 (cumulants up to order 9) and checks


def patterns(N, m, draws):
    """For D = 1..draws, {S: number of draw sequences}."""
    states = {(N,): 1}  # n_j: how many numbers were drawn j times
    out = {}
    for D in range(1, draws + 1):
        following = {}
        for key, ways in states.items():
            classes = [j for j, n in enumerate(key) if n]

            def spread(i, left, weight, take):
                if i == len(classes):
                    if left == 0:
                        new = list(key) + [0]
                        for j, k in zip(classes, take):
                            new[j] -= k
                            new[j + 1] += k
                        while new and new[-1] == 0:
                            new.pop()
                        t = tuple(new)
                        following[t] = following.get(t, 0) + ways * weight
                    return
                j = classes[i]
                for k in range(0, min(left, key[j]) + 1):
                    spread(i + 1, left - k, weight * comb(key[j], k), take + [k])

            spread(0, m, 1, [])
        states = following
        dist = {}
        for key, ways in states.items():
            s = sum(j * j * n for j, n in enumerate(key))
            dist[s] = dist.get(s, 0) + ways
        assert sum(dist.values()) == comb(N, m) ** D
        out[D] = dist
    return out


def tail(dist, s):
    total = sum(dist.values())
    return F(sum(w for v, w in dist.items() if v >= s), total)


def cumulants(N, m, D, dist, orders):
    """The cumulants 1..orders of X^2 over the counts of S."""
    total = sum(dist.values())
    scale = F(N - 1, N - m) * F(N, D * m)
    mean = F(sum(s * w for s, w in dist.items()), total)
    central = [F(sum((s - mean) ** n * w for s, w in dist.items()), total) * scale ** n
               for n in range(orders + 1)]
    kappa = [F(0)] * (orders + 1)
    for n in range(2, orders + 1):
        kappa[n] = central[n] - sum(comb(n - 1, i - 1) * kappa[i] * central[n - i]
                                    for i in range(2, n - 1))
    kappa[1] = F(N - 1)  # the mean of X^2, N - 1 at every length
    return kappa


def solve(rows, values):
    """Gauss-Jordan elimination over the rationals."""
    n = len(values)
    a = [list(map(F, row)) + [F(v)] for row, v in zip(rows, values)]
    for i in range(n):
        pivot = next(r for r in range(i, n) if a[r][i] != 0)
        a[i], a[pivot] = a[pivot], a[i]
        for r in range(n):
            if r != i and a[r][i] != 0:
                f = a[r][i] / a[i][i]
                a[r] = [x - f * y for x, y in zip(a[r], a[i])]
    return [a[i][n] / a[i][i] for i in range(n)]


def expansion(N, m, dists, orders):
    """The coefficients of D^-r in each cumulant, and K_1..K_3."""
    lengths = sorted(dists)
    kappas = {D: cumulants(N, m, D, dists[D], orders) for D in lengths}
    coefficient = {1: {0: F(N - 1)}}
    for n in range(2, orders + 1):
        # kappa_n D^n is a polynomial of degree n in D: through n + 1 lengths, checked on the rest
        points = [(D, kappas[D][n] * D ** n) for D in lengths]
        poly = solve([[F(D) ** i for i in range(n + 1)] for D, _ in points[:n + 1]],
                     [v for _, v in points[:n + 1]])
        for D, v in points[n + 1:]:
            assert sum(c * D ** i for i, c in enumerate(poly)) == v, (n, D)
        coefficient[n] = {r: poly[n - r] for r in range(n + 1)}

    # y^j = sum_n C(n + j - 1, n) (2t)^n: its part in kappa_n is n! 2^n C(n + j - 1, n)
    def basis(n, j):
        return factorial(n) * 2 ** n * comb(n + j - 1, n)

    result = []
    for r in (1, 2, 3):
        top = 3 * r
        wanted = [coefficient[n].get(r, F(0)) for n in range(1, top + 1)]
        k = solve([[basis(n, j) for j in range(1, top + 1)] for n in range(1, top + 1)], wanted)
        for n in range(top + 1, orders + 1):
            assert sum(k[j - 1] * basis(n, j) for j in range(1, top + 1)) == \
                coefficient[n].get(r, F(0)), (r, n)
        result.append(k)
    return result


def main():
    five = patterns(35, 5, LENGTHS)
    print("P(S >= s), five numbers of 35:")
    for D, s in [(1, 5), (2, 10), (2, 12), (2, 14), (2, 16), (2, 18), (2, 20), (3, 15), (3, 19),
                 (3, 25), (3, 31), (5, 43), (5, 49), (5, 55), (5, 61), (5, 71), (10, 114),
                 (10, 130), (10, 142), (10, 160), (10, 180), (10, 106), (11, 115), (11, 131), (11, 149), (11, 163),
                 (11, 181), (11, 203)]:
        print("  D %2d s %4d  %.17g" % (D, s, float(tail(five[D], s))))
    for N, m, dists in [(35, 5, five), (34, 4, patterns(34, 4, LENGTHS))]:
        print("expansion of the corrected statistic, %d of %d (K_r, coefficients of y^1..y^3r):"
              % (m, N))
        for r, k in enumerate(expansion(N, m, dists, LENGTHS - 1), 1):
            print("  K_%d: %s" % (r, ", ".join("%.17g" % float(c) for c in k)))


if __name__ == "__main__":
    main()
