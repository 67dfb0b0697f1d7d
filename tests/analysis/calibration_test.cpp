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

// Under the sanitizers every step costs ten times as much: the backtest, by far the dearest
// verdict, then plays the 2,000 histories the band needs at least, the others keep theirs.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kBacktestHistories = 2000;
#else
constexpr int kBacktestHistories = 4000;
#endif
constexpr int kHistories = 4000;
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
        FairDrawSource source(777);
        for (int h = 0; h < kHistories; ++h) {
            const int draws = 200 + static_cast<int>(source.Uniform() * 237);  // 200..436
            const std::vector<DrawRecord> archive = FairHistory(source, draws);
            Judge(archive, h < kBacktestHistories, *s_alarms);
        }
    }
    static void TearDownTestSuite() {
        delete s_alarms;
        s_alarms = nullptr;
    }

    static void Judge(const std::vector<DrawRecord>& archive, bool backtest, Alarms& alarms) {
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

        if (!backtest) return;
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
        EXPECT_GE(tally.second, name == "skips all" ? 1000 : 2000) << name;
    }
}

TEST(CalibrationPower, NumberOneDrawnHalfAgainAsOftenIsFound) {
    constexpr int kRuns = 1000;
    FairDrawSource source(4242);
    int found = 0;
    for (int r = 0; r < kRuns; ++r)
        found += JudgeFairnessReport(BiasedHistory(source, 436)).fair ? 0 : 1;
    const double power = static_cast<double>(found) / kRuns;
    std::printf("power: %.3f of %d biased histories called not fair\n", power, kRuns);
    EXPECT_GE(power, 0.75);
}

// Fair histories of 436 draws: the printed mean skip and cell 0 average what the report
// expects of them, within 1%. Every number of each history is read, 210,000 histograms a span.
TEST(SkipExpectation, MeanSkipAndCellZeroAverageTheirExpectation) {
    constexpr int kRuns = 6000;
    constexpr int kDraws = 436;
    FairDrawSource source(99);
    std::map<int, std::array<double, 3>> sums;  // span: mean skips, histograms with one, cell 0
    for (int r = 0; r < kRuns; ++r) {
        const std::vector<DrawRecord> archive = FairHistory(source, kDraws);
        for (int span : {3, 5, kAllDrawsSpan}) {
            for (int number = 1; number <= kPoolSize; ++number) {
                const SkipHistogram cells = ComputeSkipHistogram(archive, number, span);
                const SkipChance figures = JudgeSkips(cells, kDraws, span);
                auto& s = sums[span];
                if (figures.meanSkip) {
                    s[0] += *figures.meanSkip;
                    s[1] += 1;
                }
                s[2] += cells[0];
            }
        }
    }
    constexpr double kHistograms = static_cast<double>(kRuns) * kPoolSize;
    for (int span : {3, 5, kAllDrawsSpan}) {
        const SkipExpectation e = ExpectedSkips(kDraws, span);
        const auto& s = sums[span];
        EXPECT_EQ(s[1], kHistograms) << "every span counts at least one skip";
        EXPECT_NEAR(s[0] / s[1] / e.meanSkip, 1.0, 0.01) << "span " << span;
        EXPECT_NEAR(s[2] / kHistograms / e.cells[0], 1.0, 0.01) << "span " << span;
        std::printf("span %d: mean skip %.4f expected %.4f, cell 0 %.4f expected %.4f\n", span,
                    s[0] / s[1], e.meanSkip, s[2] / kHistograms, e.cells[0]);
    }
}

}  // namespace
}  // namespace kelvara::chance
