#pragma once
// The line-end pass's block code: whole runs of text without a NUL cleaned
// many bytes at a time, every lone CR or LF written as CR LF without a branch
// on which kind it was. The byte-wise pass in watchfilter.cpp does the rest.

namespace monitor::lineends {

// One pass over an arrival: where it reads and writes, and whether it ended
// just after a CR (whose LF, if any, comes with the next arrival).
struct Pass {
    const char* p;
    const char* end;
    char* out;
    bool endsOnCr = false;
};

// From s.p, where an LF is a lone one (every CR LF before it taken whole),
// up to the first block that holds a NUL or ends on a CR that a NUL follows,
// or short of the end; where it reaches the end, it completes a CR there as
// the byte-wise pass does (s.endsOnCr). Leaves s.p where an LF is again a
// lone one. out needs room for twice the input. Does nothing where the CPU
// has no block code.
void takeBlocks(Pass& s);

} // namespace monitor::lineends
