#pragma once
// Counts heap allocations made through the global operator new, which this program replaces
// (in AllocationCounter.cpp, a separate file so no call site sees malloc and free pair up). The
// benchmarks link it, and so does the game program for the figures of --played-battle.

namespace bench {

long long AllocationCount();

// Writes the call stack of each of the next `count` allocations to stderr (0 stops), to find
// what allocates in a frame that should not. Where the C library has no backtrace (the browser)
// nothing is written.
void TraceAllocations(int count);

}  // namespace bench
