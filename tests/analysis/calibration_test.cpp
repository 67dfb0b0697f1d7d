// The verdicts of chance on fair histories: each is the program's own code, run in-process on
// thousands of seeded fair histories of 200 to 436 draws, and must err at its stated rate and
// no more; the fairness report must also find a real bias. The skips' expectations against
// what fair histories show on average.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "analysis/backtest.h"
#include "analysis/chance_figures.h"
#include "analysis/conjunction.h"
#include "analysis/fairness.h"
#include "analysis/frequency_chart.h"
#include "analysis/frequency_counts.h"
#include "analysis/regression.h"
#include "analysis/skip_histogram.h"
#include "analysis/ticket_check.h"
#include "analysis/trend_series.h"

namespace kelvara::chance {
namespace {

// Every history has a seed of its own, so the figures do not depend on how the histories are
// shared among the threads (which keep the test quick, under the sanitizers too).
constexpr int kHistories = 4000;
constexpr std::uint64_t kSeed = 777;

std::uint64_t SeedOf(std::uint64_t base, int history) {
    return base * 1000003ULL + static_cast<std::uint64_t>(history);
}

// Runs work(h, part) for h = 0..count-1, each part on a thread of its own.
template <typename Part, typename Work>
std::vector<Part> OnThreads(int count, Work work) {
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<Part> parts(threads);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int h = t; h < count; h += threads) work(h, parts[t]);
        });
    }
    for (std::thread& thread : running) thread.join();
    return parts;
}
constexpr double kEveryOtherBand = 0.055;

DrawRecord RecordOf(std::uint64_t mask) {
    DrawRecord record;
    int j = 0;
    for (int n = 1; n <= kPoolSize; ++n) {
        if ((mask >> n) & 1) record.numbers[j++] = static_cast<std::uint8_t>(n);
    }
    return record;
}

std::vector<DrawRecord> FairHistory(FairDrawSource& source, int draws) {
    std::vector<DrawRecord> archive;
    archive.reserve(draws);
    for (int d = 0; d < draws; ++d) archive.push_back(RecordOf(source.DrawMask()));
    return archive;
}

// Number 1 in a draw with 1.5/7, the other four or five uniform from 2..35.
std::vector<DrawRecord> BiasedHistory(FairDrawSource& source, int draws) {
    std::vector<DrawRecord> archive;
    std::array<int, 34> pool;
    std::iota(pool.begin(), pool.end(), 2);
    for (int d = 0; d < draws; ++d) {
        const bool one = source.Uniform() < 1.5 / 7;
        std::uint64_t mask = one ? std::uint64_t{1} << 1 : 0;
        const int others = one ? 4 : 5;
        for (int i = 0; i < others; ++i) {
            const int j = i + static_cast<int>(source.Uniform() * (34 - i));
            std::swap(pool[i], pool[j]);
            mask |= std::uint64_t{1} << pool[i];
        }
        archive.push_back(RecordOf(mask));
    }
    return archive;
}

// Counts of false alarms by verdict name, over the histories each verdict saw.
struct Alarms {
    std::map<std::string, std::pair<int, int>> byVerdict;  // alarms, histories
    void Add(const std::string& name, bool alarm) {
        auto& [alarms, seen] = byVerdict[name];
        alarms += alarm ? 1 : 0;
        ++seen;
    }
    double Rate(const std::string& name) const {
        const auto& [alarms, seen] = byVerdict.at(name);
        return static_cast<double>(alarms) / seen;
    }
};

class Calibration : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_alarms = new Alarms;
        const std::vector<Alarms> parts = OnThreads<Alarms>(kHistories, [](int h, Alarms& alarms) {
            FairDrawSource source(SeedOf(kSeed, h));
            const int draws = 200 + static_cast<int>(source.Uniform() * 237);  // 200..436
            Judge(FairHistory(source, draws), alarms);
        });
        for (const Alarms& part : parts) {
            for (const auto& [name, tally] : part.byVerdict) {
                s_alarms->byVerdict[name].first += tally.first;
                s_alarms->byVerdict[name].second += tally.second;
            }
        }
    }
    static void TearDownTestSuite() {
        delete s_alarms;
        s_alarms = nullptr;
    }

    static void Judge(const std::vector<DrawRecord>& archive, Alarms& alarms) {
        const int count = static_cast<int>(archive.size());
        alarms.Add("fairness", !JudgeFairnessReport(archive).fair);

        const DrawHistory history = DrawHistory::FromArchive(archive);
        const RecentDraws recent = BuildRecentDraws(history);
        for (int span = 1; span <= kSpanCount; ++span) {
            const std::string name = std::to_string(SpanLength[span]);
            const NumberCounts counts = CountNumbers(recent, SpanFirstSlot[span], 200);
            alarms.Add("frequency " + name,
                       JudgeNumberCounts(counts, SpanLength[span]).verdict != kFairVerdict);
            const ConjunctionResult c = CountCompanions(recent, 1, SpanFirstSlot[span]);
            alarms.Add("conjunction " + name,
                       JudgeCompanions(c.companions, 1, c.drawn).verdict != kFairVerdict);
            const HitSeries hits = BuildHitSeries(recent, 1);
            alarms.Add("regression " + name, SlopeP(hits, span) < kSignificance);
        }
        const FrequencyChartCounts chart = ComputeFrequencyChart(archive, count - 1);
        alarms.Add("chart", JudgeNumberCounts(chart.counts, count).verdict != kFairVerdict);

        const GapChance gaps = JudgeGaps(archive, kDefaultSeed);
        alarms.Add("overdue", gaps.pLongest < kSignificance);
        const SkipHistogram cells = ComputeSkipHistogram(archive, 1, kAllDrawsSpan);
        const SkipChance skips = JudgeSkips(cells, count, kAllDrawsSpan);
        if (skips.chiSquare) alarms.Add("skips all", skips.chiSquare->pValue < kSignificance);

        const TrendSeriesResult trend = TrendSeries(archive, 0, 1);
        const TrendChance walk = JudgeTrend(trend);
        alarms.Add("trend end", walk.p < kSignificance);
        bool leaves = false;
        for (int i = 1; i <= trend.plotted; ++i) {
            leaves = leaves ||
                     std::abs(trend.values[i - 1]) > walk.simultaneousZ * std::sqrt(6.0 * i) + 1e-9;
        }
        alarms.Add("trend band", leaves);

        const DrawRecord ticket = RecordOf(0b111110);  // 1..5, chosen before the draws
        const CheckChance check = JudgeCheck(CheckTicket(archive, ticket), count);
        for (int m = 2; m <= kNumbersPerDraw; ++m) {
            alarms.Add("check " + std::to_string(m), check.p[m] < kSignificance);
        }

        BacktestOptions options;
        options.from = 200;
        options.span = 100;
        if (count <= options.from) return;
        const std::vector<BacktestResult> all = RunBacktests(archive, options, kAllRules);
        bool anyShown = false;
        for (const BacktestResult& r : all) {
            anyShown = anyShown || r.finding != BacktestFinding::NotShownBetter;
            // The envelope agrees with the verdict: a mean outside it is always shown.
            const bool outside = r.mean < r.envelope[0] || r.mean > r.envelope[1];
            if (outside) {
                EXPECT_NE(r.finding, BacktestFinding::NotShownBetter) << RuleName(r.rule);
            }
        }
        alarms.Add("backtest all", anyShown);
        for (BacktestRule rule : kAllRules) {
            options.rule = rule;
            alarms.Add("backtest " + std::string(RuleName(rule)),
                       RunBacktest(archive, options).finding != BacktestFinding::NotShownBetter);
        }
    }

    static Alarms* s_alarms;
};

Alarms* Calibration::s_alarms = nullptr;

TEST_F(Calibration, FairnessErrsAtFivePercent) {
    const double rate = s_alarms->Rate("fairness");
    std::printf("fairness: %.4f of %d fair histories called not fair\n", rate, kHistories);
    EXPECT_GE(rate, 0.040);
    EXPECT_LE(rate, 0.055);
}

TEST_F(Calibration, EveryOtherVerdictErrsAtMostAtItsLevel) {
    for (const auto& [name, tally] : s_alarms->byVerdict) {
        if (name == "fairness") continue;
        const double rate = static_cast<double>(tally.first) / tally.second;
        std::printf("%-20s %.4f of %d\n", name.c_str(), rate, tally.second);
        EXPECT_LE(rate, kEveryOtherBand) << name;
    }
    // Every verdict was judged on enough histories to prove its band.
    for (const auto& [name, tally] : s_alarms->byVerdict) {
        EXPECT_GE(tally.second, 2000) << name;
    }
}

TEST(CalibrationPower, NumberOneDrawnHalfAgainAsOftenIsFound) {
    constexpr int kRuns = 1000;
    const std::vector<int> parts = OnThreads<int>(kRuns, [](int r, int& found) {
        FairDrawSource source(SeedOf(4242, r));
        found += JudgeFairnessReport(BiasedHistory(source, 436)).fair ? 0 : 1;
    });
    const double power = std::accumulate(parts.begin(), parts.end(), 0.0) / kRuns;
    std::printf("power: %.3f of %d biased histories called not fair\n", power, kRuns);
    EXPECT_GE(power, 0.75);
}

// Fair histories: the printed mean skip and cell 0 average what the report expects of them,
// within 1%. Each span reads enough numbers of each history for a standard error near 0.25%
// (cell 0 of the last 10 draws is 0 most of the time: every number; over every draw, one), and
// the recent spans a history of 200 draws (what lies further back changes their expectation by
// less than 1e-9).
TEST(SkipExpectation, MeanSkipAndCellZeroAverageTheirExpectation) {
    constexpr int kRuns = 20000;
    struct SpanPlan {
        int span;
        int draws;
        int numbers;
    };
    constexpr std::array<SpanPlan, 3> kPlans = {
        {{5, 200, 35}, {3, 200, 7}, {kAllDrawsSpan, 436, 1}}};
    using Sums = std::array<std::array<double, 3>, 3>;  // by plan: mean skips, with one, cell 0
    const std::vector<Sums> parts = OnThreads<Sums>(kRuns, [&](int r, Sums& sums) {
        FairDrawSource source(SeedOf(99, r));
        const std::vector<DrawRecord> archive = FairHistory(source, 436);
        const std::vector<DrawRecord> recent(archive.end() - 200, archive.end());
        for (std::size_t i = 0; i < kPlans.size(); ++i) {
            const SpanPlan& plan = kPlans[i];
            for (int k = 0; k < plan.numbers; ++k) {
                const int number = 1 + (r + 5 * k) % kPoolSize;
                const SkipHistogram cells =
                    ComputeSkipHistogram(plan.draws == 436 ? archive : recent, number, plan.span);
                const SkipChance figures = JudgeSkips(cells, plan.draws, plan.span);
                if (figures.meanSkip) {
                    sums[i][0] += *figures.meanSkip;
                    sums[i][1] += 1;
                }
                sums[i][2] += cells[0];
            }
        }
    });
    for (std::size_t i = 0; i < kPlans.size(); ++i) {
        std::array<double, 3> s{};
        for (const Sums& part : parts) {
            for (int j = 0; j < 3; ++j) s[j] += part[i][j];
        }
        const SpanPlan& plan = kPlans[i];
        const double histograms = static_cast<double>(kRuns) * plan.numbers;
        const SkipExpectation e = ExpectedSkips(plan.draws, plan.span);
        EXPECT_EQ(s[1], histograms) << "every span counts at least one skip";
        EXPECT_NEAR(s[0] / s[1] / e.meanSkip, 1.0, 0.01) << "span " << plan.span;
        EXPECT_NEAR(s[2] / histograms / e.cells[0], 1.0, 0.01) << "span " << plan.span;
        std::printf("span %d: mean skip %.4f expected %.4f, cell 0 %.4f expected %.4f\n", plan.span,
                    s[0] / s[1], e.meanSkip, s[2] / histograms, e.cells[0]);
    }
}

}  // namespace
}  // namespace kelvara::chance
