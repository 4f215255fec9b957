#pragma once
// Counts every heap allocation of the process (the benchmark binary replaces the global operator
// new), so a benchmark can report how many allocations a frame makes.

namespace bench {

/// Allocations through operator new since the process started.
long allocations();

} // namespace bench
