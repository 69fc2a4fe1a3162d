#include "monitor/core/watchfilter_blocks.h"

#include "monitor/core/watchfilter.h"

#include <array>
#include <cstdint>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace monitor {
namespace lineends {
namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';

#if defined(__x86_64__) && defined(__GNUC__)
// Whole blocks of 16 bytes without a NUL, each written in two halves of 8
// by a byte shuffle: a lone CR or a lone LF stands for two bytes, CR LF, so
// every line end leaves as CR LF without a branch on which kind it was.
// Tables by the 8 bits of a half's lone line ends: where each byte goes
// (0x80 for the two bytes of a completed line end, which the shuffle leaves
// 0), those two bytes, and the half's length out.
struct HalfTables {
    alignas(16) std::array<std::array<uint8_t, 16>, 256> shuffle{};
    alignas(16) std::array<std::array<uint8_t, 16>, 256> lineEnds{};
    std::array<uint8_t, 256> length{};
};

constexpr HalfTables makeHalfTables() {
    HalfTables t;
    for (unsigned lone = 0; lone < 256; ++lone) {
        int o = 0;
        for (int j = 0; j < 8; ++j) {
            if (lone >> j & 1) {
                t.shuffle[lone][o] = 0x80;
                t.shuffle[lone][o + 1] = 0x80;
                t.lineEnds[lone][o++] = CR;
                t.lineEnds[lone][o++] = LF;
            } else {
                t.shuffle[lone][o++] = uint8_t(j);
            }
        }
        for (int k = o; k < 16; ++k)
            t.shuffle[lone][k] = 0x80;
        t.length[lone] = uint8_t(o);
    }
    return t;
}

constexpr HalfTables kHalves = makeHalfTables();

__attribute__((target("ssse3"))) char* writeHalf(__m128i v, unsigned lone, char* out) {
    const __m128i idx =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kHalves.shuffle[lone].data()));
    const __m128i ends =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kHalves.lineEnds[lone].data()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(v, idx), ends));
    return out + kHalves.length[lone];
}

// The bits of the bytes among 16 that equal c.
__attribute__((target("ssse3"))) unsigned bitsOf(__m128i v, __m128i c) {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, c)));
}

// Each half writes 16 bytes but moves on by its length only: out's room of
// twice the input is enough for that. Two blocks a round while it can, as a
// typical line is longer than one.
__attribute__((target("ssse3"), aligned(64))) void expandBlocksSsse3(Pass& s) {
    const __m128i crs = _mm_set1_epi8(CR);
    const __m128i lfs = _mm_set1_epi8(LF);
    const __m128i nuls = _mm_setzero_si128();
    unsigned prevCr = 0;
    const char* p = s.p;
    const char* const start = p;
    const char* const end = s.end;
    char* out = s.out;
    for (; end - p > 32; p += 32) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        const uint32_t nul = bitsOf(v0, nuls) | bitsOf(v1, nuls) << 16;
        const uint32_t cr = bitsOf(v0, crs) | bitsOf(v1, crs) << 16;
        const uint32_t lf = bitsOf(v0, lfs) | bitsOf(v1, lfs) << 16;
        const char next = p[32];
        if (nul | ((cr >> 31) & unsigned(next == '\0')))
            break;
        const uint32_t loneLf = lf & ~((cr << 1) | prevCr);
        const uint32_t loneCr = cr & ~((lf >> 1) | (uint32_t(next == LF) << 31));
        const uint32_t lone = loneLf | loneCr;
        out = writeHalf(v0, lone & 0xFF, out);
        out = writeHalf(_mm_srli_si128(v0, 8), lone >> 8 & 0xFF, out);
        out = writeHalf(v1, lone >> 16 & 0xFF, out);
        out = writeHalf(_mm_srli_si128(v1, 8), lone >> 24, out);
        prevCr = (cr >> 31) & unsigned(next == LF);
    }
    for (; end - p > 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned nul = bitsOf(v, nuls);
        const unsigned cr = bitsOf(v, crs);
        const unsigned lf = bitsOf(v, lfs);
        const char next = p[16];
        if (nul | ((cr >> 15) & unsigned(next == '\0')))
            break;
        const unsigned loneLf = lf & ~((cr << 1) | prevCr);
        const unsigned loneCr = cr & ~((lf >> 1) | (unsigned(next == LF) << 15));
        const unsigned lone = (loneLf | loneCr) & 0xFFFFu;
        out = writeHalf(v, lone & 0xFF, out);
        out = writeHalf(_mm_srli_si128(v, 8), lone >> 8, out);
        prevCr = (cr >> 15) & unsigned(next == LF);
    }
    const unsigned count = unsigned(end - p);
    if (count > 0 && count <= 16 && end - start >= 16) {
        // The rest as the text's last 16 bytes, one whole block: the output
        // of its first bytes, taken already, is written again over itself.
        const char* const q = end - 16;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const unsigned nul = bitsOf(v, nuls);
        const unsigned cr = bitsOf(v, crs);
        const unsigned lf = bitsOf(v, lfs);
        const unsigned fresh = 0xFFFFu << (16 - count) & 0xFFFFu;
        if (!((nul | (cr & nul >> 1)) & fresh)) {
            const unsigned crBefore = unsigned(q != start && q[-1] == CR);
            const unsigned loneLf = lf & ~((cr << 1) | crBefore);
            const unsigned loneCr = cr & ~(lf >> 1); // the last has no byte after it
            const unsigned lone = (loneLf | loneCr) & 0xFFFFu;
            const unsigned taken = lone & ~fresh;
            // Each half's length is 8 and one for each of its lone line ends.
            out -= (kHalves.length[taken & 0xFF] - 8) + (kHalves.length[taken >> 8] - 8) +
                   (16 - count);
            out = writeHalf(v, lone & 0xFF, out);
            s.out = writeHalf(_mm_srli_si128(v, 8), lone >> 8, out);
            s.endsOnCr = end[-1] == CR;
            s.p = end;
            return;
        }
    }
    if (prevCr) {
        // The block ended on a CR whose LF (checked) starts the next one.
        *out++ = LF;
        ++p;
    }
    s.p = p;
    s.out = out;
}

// Blocks of 64 bytes without a NUL, each written in two halves of 32 by a
// byte expand: every lone line end is first made a CR, and the expand leaves
// a place after it that is filled with LF. Where the bytes of a half go
// comes from two bits per byte, the byte and the LF it may take after it:
// deposited in turn, then gathered where they are present. After the last
// whole block, the rest is taken the same way with masked loads and stores,
// so that a short arrival needs no byte-wise pass.
#define SKIMBREL_AVX512                                                                            \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")))
// Aligned as the callsign scan is: its speed then does not depend on where
// the linker puts it.
#define SKIMBREL_ALIGNED __attribute__((aligned(64)))
// Inlined into the block loop, so that out stays in a register.
#define SKIMBREL_INLINE inline __attribute__((always_inline))

constexpr uint64_t kByteSlots = 0x5555555555555555ull; // the byte of each pair
constexpr uint64_t kLfSlots = 0xAAAAAAAAAAAAAAAAull;   // the LF after it

// A half's bytes (its lone line ends already CR) in the places they take in
// the output, with LF in those between; and how many bytes that makes of
// the count bytes in.
SKIMBREL_AVX512 __m512i expandHalf(__m512i v, uint32_t lone, unsigned count, unsigned& out) {
    const uint64_t present = kByteSlots | _pdep_u64(lone, kLfSlots);
    const __mmask64 bytes = _pext_u64(kByteSlots, present);
    out = count + unsigned(_mm_popcnt_u32(lone));
    return _mm512_mask_expand_epi8(_mm512_set1_epi8(LF), bytes, v);
}

// The upper 32 bytes moved down (the zeroing form: GCC 12 warns of the
// plain one's undefined source).
SKIMBREL_AVX512 __m512i upperHalf(__m512i v) {
    return _mm512_maskz_shuffle_i64x2(0xFF, v, v, 0xEE);
}

// Where each byte of a block goes to stand one place on: the one before it.
constexpr auto kOneOn = [] {
    std::array<uint8_t, 64> a{};
    for (int i = 1; i < 64; ++i)
        a[i] = uint8_t(i - 1);
    return a;
}();

// The bytes before those of v (read from p), where mask is set: read from
// memory, but before the first block v's own bytes one place on, so that
// nothing before the text is read; the first of them counts as no CR.
SKIMBREL_AVX512 __m512i bytesBefore(__m512i v, const char* p, const char* start, uint64_t mask) {
    if (p == start)
        return _mm512_maskz_permutexvar_epi8(mask & ~1ull, _mm512_loadu_si512(kOneOn.data()), v);
    return _mm512_maskz_loadu_epi8(mask, p - 1);
}

// Which bytes of a block are lone line ends, worked out on the bytes
// themselves: a byte is 0 in endsAt where v holds CR or LF, and 0 in pairs
// where v starts or ends a CR LF pair. Compares into mask registers are the
// scarce resource here, so only one pair of tests makes the mask.
struct BlockLines {
    __m512i crXor; // v ^ CR: 0 at each CR
    __mmask64 lone;
};

SKIMBREL_AVX512 SKIMBREL_INLINE BlockLines loneLineEnds(__m512i v, __m512i prev, __m512i next) {
    const __m512i crs = _mm512_set1_epi8(CR);
    const __m512i lfs = _mm512_set1_epi8(LF);
    const __m512i crXor = _mm512_xor_si512(v, crs);
    const __m512i lfXor = _mm512_xor_si512(v, lfs);
    const __m512i endsAt = _mm512_min_epu8(crXor, lfXor);
    const __m512i pairs = _mm512_min_epu8(_mm512_or_si512(crXor, _mm512_xor_si512(next, lfs)),
                                          _mm512_or_si512(_mm512_xor_si512(prev, crs), lfXor));
    return {crXor,
            _mm512_mask_test_epi8_mask(_mm512_testn_epi8_mask(endsAt, endsAt), pairs, pairs)};
}

// The block's bytes with every lone line end made a CR, expanded into the
// output: each half of 32 bytes goes out as up to 64. Unmasked, each store
// writes all 64 bytes and the next writes over what is past the half.
SKIMBREL_AVX512 SKIMBREL_INLINE char* writeBlock(__m512i v, uint64_t lone, unsigned lowCount,
                                                 unsigned highCount, char* out, bool masked) {
    const __m512i w = _mm512_mask_blend_epi8(lone, v, _mm512_set1_epi8(CR));
    unsigned n = 0;
    const __m512i low = expandHalf(w, uint32_t(lone), lowCount, n);
    if (masked)
        _mm512_mask_storeu_epi8(out, _bzhi_u64(~0ull, n), low);
    else
        _mm512_storeu_si512(out, low);
    out += n;
    const __m512i high = expandHalf(upperHalf(w), uint32_t(lone >> 32), highCount, n);
    if (masked)
        _mm512_mask_storeu_epi8(out, _bzhi_u64(~0ull, n), high);
    else
        _mm512_storeu_si512(out, high);
    return out + n;
}

// The bytes before and after each block are read as blocks of their own, so
// that no state passes from one block to the next.
SKIMBREL_AVX512 SKIMBREL_ALIGNED void expandBlocksAvx512(Pass& s) {
    const char* p = s.p;
    const char* const start = p;
    const char* const end = s.end;
    char* out = s.out;
    for (; end - p > 64; p += 64) {
        const __m512i v = _mm512_loadu_si512(p);
        const __m512i next = _mm512_loadu_si512(p + 1);
        const __m512i prev = bytesBefore(v, p, start, ~0ull);
        const BlockLines lines = loneLineEnds(v, prev, next);
        // 0 at a NUL, and at a CR that a NUL follows.
        const __m512i stops = _mm512_min_epu8(v, _mm512_or_si512(lines.crXor, next));
        if (_mm512_testn_epi8_mask(stops, stops)) {
            if (p != start && p[-1] == CR && *p == LF)
                *out++ = *p++; // the LF of the CR that ended the last block
            s.p = p;
            s.out = out;
            return;
        }
        out = writeBlock(v, _cvtmask64_u64(lines.lone), 32, 32, out, false);
    }
    const unsigned count = unsigned(end - p);
    if (end - start >= 64) {
        // The rest as the text's last 64 bytes, one whole block: its first
        // bytes were taken already, and their output is written again, the
        // same bytes over the same places. Only the byte after the end is
        // not read (0xFF: a CR there is a lone one).
        const char* const q = end - 64;
        const __m512i v = _mm512_loadu_si512(q);
        const __m512i next =
            _mm512_mask_loadu_epi8(_mm512_set1_epi8(char(0xFF)), ~0ull >> 1, q + 1);
        const __m512i prev = bytesBefore(v, q, start, ~0ull);
        const BlockLines lines = loneLineEnds(v, prev, next);
        const __m512i stops = _mm512_min_epu8(v, _mm512_or_si512(lines.crXor, next));
        const uint64_t fresh = ~0ull << (64 - count);
        if (!_mm512_mask_testn_epi8_mask(fresh, stops, stops)) {
            const uint64_t lone = _cvtmask64_u64(lines.lone);
            char* const at = out - (64 - count) - _mm_popcnt_u64(lone & ~fresh);
            out = writeBlock(v, lone, 32, 32, at, false);
            s.endsOnCr = end[-1] == CR;
            p = end;
        } else if (p != start && p[-1] == CR && *p == LF) {
            *out++ = *p++; // the LF of the CR that ended the last block
        }
        s.p = p;
        s.out = out;
        return;
    }
    // A short text in one masked block, without a branch on its length: a
    // CR at the very end has no byte after it (a 0 here) and is a lone one,
    // and the text then ends on a CR.
    const uint64_t valid = _bzhi_u64(~0ull, count);
    const __m512i v = _mm512_maskz_loadu_epi8(valid, p);
    if (count > 0 && !_mm512_mask_testn_epi8_mask(valid, v, v)) {
        const __m512i next = _mm512_maskz_loadu_epi8(valid >> 1, p + 1);
        const __m512i prev = bytesBefore(v, p, start, valid);
        const BlockLines lines = loneLineEnds(v, prev, next);
        const unsigned lowCount = count < 32 ? count : 32;
        out = writeBlock(v, _cvtmask64_u64(lines.lone), lowCount, count - lowCount, out, true);
        s.endsOnCr = end[-1] == CR;
        p = end;
    }
    s.p = p;
    s.out = out;
}
#undef SKIMBREL_AVX512
#undef SKIMBREL_ALIGNED
#undef SKIMBREL_INLINE

LineEndCode bestCode() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
        __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") &&
        __builtin_cpu_supports("popcnt"))
        return LineEndCode::Avx512;
    if (__builtin_cpu_supports("ssse3"))
        return LineEndCode::Ssse3;
    return LineEndCode::Bytes;
}
#else
LineEndCode bestCode() {
    return LineEndCode::Bytes;
}
#endif

const LineEndCode kBest = bestCode();
LineEndCode chosen = kBest;

} // namespace

void takeBlocks(Pass& s) {
#if defined(__x86_64__) && defined(__GNUC__)
    switch (chosen) {
    case LineEndCode::Avx512:
        expandBlocksAvx512(s);
        return;
    case LineEndCode::Ssse3:
        expandBlocksSsse3(s);
        return;
    case LineEndCode::Bytes:
        return;
    }
#else
    (void)s;
#endif
}

} // namespace lineends

LineEndCode lineEndCode() {
    return lineends::chosen;
}

bool setLineEndCode(LineEndCode code) {
    if (code > lineends::kBest)
        return false;
    lineends::chosen = code;
    return true;
}

} // namespace monitor
