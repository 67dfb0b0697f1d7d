// Writes the exact distribution of the sum of squared counts of 1 to kExactSpreadDraws fair
// draws of five numbers from 35, once, when the program is built: the tails P(S >= s) that
// chance_spread.cpp reads for a history that short.
//
// A history matters to S = c_1^2 + ... + c_35^2 only through how many numbers were drawn 0, 1,
// 2, ... times (its pattern), and a fair draw takes k_j of the n_j numbers drawn j times so
// far in prod C(n_j, k_j) of its C(35, 5) ways: the chance of every pattern follows draw by
// draw. Patterns are many (333,845 after 12 draws), so the draws' patterns are shared among
// threads and their successors merged.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

#include "analysis/calibration/table_file.h"
#include "analysis/chance_spread.h"

namespace kelvara::chance {
namespace {

constexpr int kWorkers = 8;
constexpr int kBits = 6;                      // a class size 0..35 in a pattern's key
__extension__ typedef unsigned __int128 Key;  // room for 13 classes of 6 bits
static_assert(kBits * (kExactSpreadDraws + 1) <= 128);

int ClassSize(Key key, int j) {
    return static_cast<int>((key >> (kBits * j)) & 63);
}

// The patterns and their chances, in open addressing.
class PatternTable {
  public:
    void Reset(std::size_t expected) {
        std::size_t capacity = 16;
        while (capacity < 2 * expected) capacity <<= 1;
        m_keys.assign(capacity, 0);
        m_chances.assign(capacity, 0.0);
        m_used.assign(capacity, 0);
        m_mask = capacity - 1;
        m_count = 0;
    }
    void Add(Key key, double chance) {
        if (2 * (m_count + 1) > m_keys.size()) Grow();
        std::size_t i = Hash(key) & m_mask;
        while (m_used[i] && m_keys[i] != key) i = (i + 1) & m_mask;
        if (!m_used[i]) {
            m_used[i] = 1;
            m_keys[i] = key;
            ++m_count;
        }
        m_chances[i] += chance;
    }
    std::size_t Count() const { return m_count; }
    std::size_t Capacity() const { return m_keys.size(); }
    bool Used(std::size_t i) const { return m_used[i] != 0; }
    Key KeyAt(std::size_t i) const { return m_keys[i]; }
    double ChanceAt(std::size_t i) const { return m_chances[i]; }

  private:
    void Grow() {
        std::vector<Key> keys = std::move(m_keys);
        std::vector<double> chances = std::move(m_chances);
        std::vector<std::uint8_t> used = std::move(m_used);
        Reset(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (used[i]) Add(keys[i], chances[i]);
        }
    }
    static std::size_t Hash(Key key) {
        const auto low = static_cast<std::uint64_t>(key);
        const auto high = static_cast<std::uint64_t>(key >> 64);
        std::uint64_t h =
            low * 0x9E3779B97F4A7C15ULL ^ (high + 0x632BE59BD9B4E019ULL) * 0xC2B2AE3D27D4EB4FULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    std::vector<Key> m_keys;
    std::vector<double> m_chances;
    std::vector<std::uint8_t> m_used;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

struct Binomials {
    std::array<std::array<double, kDrawSize + 1>, kPoolSize + 1> c{};
    Binomials() {
        for (int n = 0; n <= kPoolSize; ++n) {
            c[n][0] = 1;
            for (int k = 1; k <= std::min(n, kDrawSize); ++k)
                c[n][k] = c[n - 1][k - 1] + c[n - 1][k];
        }
    }
};

// Every successor of one pattern after `draws` draws: the draw takes k_i numbers from each
// nonempty class i (sum 5), depth first.
void AddSuccessors(Key key, double chance, int draws, const Binomials& b, PatternTable& out) {
    std::array<int, kExactSpreadDraws + 1> classOf{};
    std::array<int, kExactSpreadDraws + 1> sizeOf{};
    int classes = 0;
    for (int j = 0; j <= draws; ++j) {
        if (const int n = ClassSize(key, j); n > 0) {
            classOf[classes] = j;
            sizeOf[classes] = n;
            ++classes;
        }
    }
    std::array<int, kExactSpreadDraws + 1> take{};
    std::array<double, kExactSpreadDraws + 2> weight{};
    std::array<int, kExactSpreadDraws + 2> left{};
    const double share = chance / b.c[kPoolSize][kDrawSize];
    int i = 0;
    weight[0] = 1;
    left[0] = kDrawSize;
    take[0] = -1;
    while (i >= 0) {
        ++take[i];
        if (take[i] > std::min(left[i], sizeOf[i])) {
            --i;
            continue;
        }
        const double w = weight[i] * b.c[sizeOf[i]][take[i]];
        if (i == classes - 1) {
            if (take[i] != left[i]) continue;
            Key next = key;
            for (int t = 0; t < classes; ++t) {
                const Key moved = static_cast<Key>(take[t]);
                next -= moved << (kBits * classOf[t]);
                next += moved << (kBits * (classOf[t] + 1));
            }
            out.Add(next, share * w);
            continue;
        }
        weight[i + 1] = w;
        left[i + 1] = left[i] - take[i];
        ++i;
        take[i] = -1;
    }
}

void WriteTables(std::ostream& out, const std::vector<std::vector<double>>& distributions) {
    out << "// Written by make_squared_count_tables when the program was built; do not edit.\n"
        << "#pragma once\n#include <array>\n\nnamespace kelvara::chance::exact_spread {\n\n"
        << "// P(S >= first + 2 i) for D draws: kTails[kStart[D] + i] for i < kStart[D + 1] - "
           "kStart[D].\n";
    std::vector<int> first(kExactSpreadDraws + 1, 0);
    std::vector<int> start(kExactSpreadDraws + 2, 0);
    std::vector<double> tails;
    for (int d = 1; d <= kExactSpreadDraws; ++d) {
        const std::vector<double>& dist = distributions[d];
        int lo = 0;
        while (dist[lo] == 0) ++lo;
        int hi = static_cast<int>(dist.size()) - 1;
        while (dist[hi] == 0) --hi;
        first[d] = lo;
        start[d] = static_cast<int>(tails.size());
        // Summed from the far end, so that a small tail keeps its digits; S has the parity of
        // 5 D, every second value.
        std::vector<double> row;
        double above = 0;
        for (int s = hi; s >= lo; s -= 2) {
            above += dist[s];
            row.push_back(above);
        }
        std::reverse(row.begin(), row.end());
        row.front() = 1.0;  // every history reaches the smallest value
        tails.insert(tails.end(), row.begin(), row.end());
    }
    start[kExactSpreadDraws + 1] = static_cast<int>(tails.size());
    out << "inline constexpr std::array<int, " << first.size() << "> kFirst = {";
    for (int v : first) out << v << ", ";
    out << "};\ninline constexpr std::array<int, " << start.size() << "> kStart = {";
    for (int v : start) out << v << ", ";
    out << "};\ninline constexpr std::array<double, " << tails.size() << "> kTails = {\n";
    char text[40];
    for (double v : tails) {
        std::snprintf(text, sizeof text, "%.17g,\n", v);
        out << text;
    }
    out << "};\n\n}  // namespace kelvara::chance::exact_spread\n";
}

void Run(std::ostream& out) {
    const Binomials binomials;
    std::vector<std::vector<double>> distributions(kExactSpreadDraws + 1);
    PatternTable patterns;
    patterns.Reset(1);
    patterns.Add(static_cast<Key>(kPoolSize), 1.0);  // no draw yet: 35 numbers drawn 0 times
    for (int d = 1; d <= kExactSpreadDraws; ++d) {
        // Each worker follows every kWorkers-th pattern into a table of its own.
        std::vector<PatternTable> parts(kWorkers);
        std::vector<std::thread> threads;
        for (int w = 0; w < kWorkers; ++w) {
            threads.emplace_back([&, w] {
                parts[w].Reset(patterns.Count() * 3 / kWorkers + 16);
                for (std::size_t i = w; i < patterns.Capacity(); i += kWorkers) {
                    if (patterns.Used(i)) {
                        AddSuccessors(patterns.KeyAt(i), patterns.ChanceAt(i), d - 1, binomials,
                                      parts[w]);
                    }
                }
            });
        }
        for (std::thread& t : threads) t.join();
        std::size_t most = 0;
        for (const PatternTable& part : parts) most += part.Count();
        patterns.Reset(most);
        for (const PatternTable& part : parts) {
            for (std::size_t i = 0; i < part.Capacity(); ++i) {
                if (part.Used(i)) patterns.Add(part.KeyAt(i), part.ChanceAt(i));
            }
        }
        std::vector<double>& dist = distributions[d];
        dist.assign(static_cast<std::size_t>(kDrawSize) * d * d + 1, 0.0);
        for (std::size_t i = 0; i < patterns.Capacity(); ++i) {
            if (!patterns.Used(i)) continue;
            long s = 0;
            for (int j = 0; j <= d; ++j)
                s += static_cast<long>(j) * j * ClassSize(patterns.KeyAt(i), j);
            dist[s] += patterns.ChanceAt(i);
        }
    }
    WriteTables(out, distributions);
}

}  // namespace
}  // namespace kelvara::chance

int main(int argc, char** argv) {
    return kelvara::chance::WriteTableFile(argc, argv, "make_squared_count_tables",
                                           kelvara::chance::Run);
}
