#pragma once
// Counts heap allocations made through the global operator new, which this program replaces
// (in AllocationCounter.cpp, a separate file so no call site sees malloc and free pair up).

namespace bench {

long long AllocationCount();

// Writes the call stack of each of the next `count` allocations to stderr (0 stops), to find
// what allocates in a frame that should not.
void TraceAllocations(int count);

}  // namespace bench
