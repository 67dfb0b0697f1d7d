// The two histories the benchmarks run on, chosen by a benchmark's range(0), and the label
// that names the one chosen. Knows nothing of what is measured on them.
#pragma once

#include <benchmark/benchmark.h>

#include "history/builtin_history.h"
#include "history/draw_history.h"
#include "support/synthetic_history.h"

namespace kelvara::bench {

// 0: the built-in history (436 draws); 1: 28,000 synthetic draws. Each is made once.
inline const DrawHistory& History(int which) {
    static const DrawHistory builtIn = BuiltInHistory();
    static const DrawHistory synthetic = SyntheticHistory();
    return which == 0 ? builtIn : synthetic;
}

// The label of the benchmark's range(0).
inline void Label(benchmark::State& state) {
    state.SetLabel(state.range(0) == 0 ? "built-in 436" : "synthetic 28000");
}

}  // namespace kelvara::bench
