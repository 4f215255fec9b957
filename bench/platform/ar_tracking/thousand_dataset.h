#pragma once
// The benchmarks' dataset of a thousand generated prints (built once and kept beside the program,
// see thousand_prints_bench.cpp): every feature of each print, or only those a dataset this large
// searches, as `vestro-dataset build --range` writes it.

#include "platform/ar_tracking/target_dataset.h"

namespace bench_tracking {

inline constexpr int kThousandPrints = 1000;

const engine::tracking::TargetDataset& thousandPrints(bool range);

} // namespace bench_tracking
