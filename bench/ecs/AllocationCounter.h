#pragma once
// Counts heap allocations made through the global operator new, which this program replaces
// (in AllocationCounter.cpp, a separate file so no call site sees malloc and free pair up).

namespace bench {

long long AllocationCount();

}  // namespace bench
