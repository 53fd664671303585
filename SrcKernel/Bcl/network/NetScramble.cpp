#include "NetScramble.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BRISK_SCRAMBLE_AVX2 1
#endif
#include <string>
#include <vector>

#include "NetProtocolConfig.h"

namespace {

// An empty key scrambles with zero key bytes instead of dividing by zero.
const char kNoKey[1] = {0};

// Pads longer than this are not built; such keys scramble with the plain loop.
const size_t kMaxPad = size_t(1) << 20;
const size_t kStackPad = 4096;

// pad[i] = key[i % keyLength] ^ (i & 0xFF) ^ mask: the data-independent part of each
// byte's mask. It repeats every lcm(keyLength, 256) bytes.
size_t PadPeriod(int keyLength) {
    const unsigned k = static_cast<unsigned>(keyLength);
    const unsigned twos = static_cast<unsigned>(__builtin_ctz(k));  // gcd(k, 256) = 2^min(twos, 8)
    return size_t(k >> (twos < 8 ? twos : 8)) * 256;
}

// The index bytes 0..255, read four at a time by FillPad.
struct IndexBytes {
    unsigned char b[256];
    constexpr IndexBytes() : b() {
        for (int i = 0; i < 256; ++i) b[i] = static_cast<unsigned char>(i);
    }
};
constexpr IndexBytes kIndex;

void FillPad(unsigned char* pad, size_t n, const char* key, int keyLength, unsigned char mask) {
    if (keyLength == 4 && n <= 256) {
        // The send keys: the index bytes with the key-and-mask word over them, four at a time.
        uint32_t k;
        std::memcpy(&k, key, 4);
        k ^= uint32_t(mask) * 0x01010101u;
        for (size_t i = 0; i < n; i += 4) {
            uint32_t w;
            std::memcpy(&w, kIndex.b + i, 4);
            w ^= k;
            std::memcpy(pad + i, &w, 4);
        }
        return;
    }
    for (size_t i = 0, k = 0; i < n; ++i) {
        pad[i] = static_cast<unsigned char>(static_cast<unsigned char>(key[k]) ^ (i & 0xFF) ^ mask);
        if (++k == static_cast<size_t>(keyLength)) k = 0;
    }
}

// The last long key's whole pad (the receive key is the same for every packet).
struct PadCache {
    std::string key;
    unsigned char mask = 0;
    std::vector<unsigned char> pad;
};

const unsigned char* CachedPad(const char* key, int keyLength, unsigned char mask, size_t period) {
    thread_local PadCache cache;
    if (cache.mask != mask || cache.key.size() != size_t(keyLength) ||
        std::memcmp(cache.key.data(), key, size_t(keyLength)) != 0 || cache.pad.size() != period) {
        cache.key.assign(key, size_t(keyLength));
        cache.mask = mask;
        cache.pad.resize(period);
        FillPad(cache.pad.data(), period, key, keyLength, mask);
    }
    return cache.pad.data();
}

// One pass of either direction over bytes [from, to) whose pad index starts at 0 (from is a
// multiple of the period); sum is the running sum of the plain bytes before from.
template <bool Scramble>
unsigned char SerialPass(unsigned char* data, size_t from, size_t to, const unsigned char* pad, size_t period,
                         unsigned char sum) {
    for (size_t start = from; start < to; start += period) {
        const size_t n = to - start < period ? to - start : period;
        unsigned char* d = data + start;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char in = d[i];
            const unsigned char out = static_cast<unsigned char>(in ^ pad[i] ^ sum);
            d[i] = out;
            sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
        }
    }
    return sum;
}

#ifdef __SSE2__
// The running sum makes each byte wait for the one before; both directions are cut loose
// from it, 16 or 32 bytes at a time, with the pad XORed in the same pass.
//
// Scrambling: the sum before byte i is the sum of the plain bytes before it, a prefix sum.
#ifdef BRISK_SCRAMBLE_AVX2
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The sum of the bytes before each of 32 (carry, the sum before them, included): prefix
// sums in each 16-byte half, the low half's total added to the high half. Carry moves on
// by the 32 bytes' sum.
__attribute__((target("avx2"))) inline __m256i SumsBefore32(__m256i x, unsigned char& carry) {
    __m256i p = _mm256_add_epi8(x, _mm256_slli_si256(x, 1));
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 2));
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 4));
    p = _mm256_add_epi8(p, _mm256_slli_si256(p, 8));
    const __m256i totals = _mm256_shuffle_epi8(p, _mm256_set1_epi8(15));
    p = _mm256_add_epi8(p, _mm256_permute2x128_si256(totals, totals, 0x08));
    // The inclusive sum less the byte, plus what came before.
    const __m256i before = _mm256_add_epi8(_mm256_sub_epi8(p, x), _mm256_set1_epi8(static_cast<char>(carry)));
    carry = static_cast<unsigned char>(carry + static_cast<unsigned char>(_mm256_extract_epi8(p, 31)));
    return before;
}

// 32 bytes at a time: prefix sums in each 16-byte half, the low half's total added to the
// high half, and the pad XORed in the same store (pad[at..at+32) is whole: the period is a
// multiple of 256). Answers the bytes done; carry is the sum of the plain bytes before them.
__attribute__((target("avx2"))) size_t ScrambleSums32(unsigned char* data, size_t length, const unsigned char* pad,
                                                      size_t period, size_t& at, unsigned char& carry) {
    size_t i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i before = SumsBefore32(x, carry);
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pad + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), _mm256_xor_si256(_mm256_xor_si256(x, before), k));
        at += 32;
        if (at == period) at = 0;
    }
    return i;
}

// The send keys (four bytes) in one pass, the pad made in the registers: the index bytes
// (i & 0xFF) with the key-and-mask word over them.
__attribute__((target("avx2"))) void ScrambleKey4(unsigned char* data, size_t length, uint32_t keyMask) {
    unsigned char carry = 0;
    size_t i = 0;
    const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
    const __m256i word = _mm256_set1_epi32(static_cast<int>(keyMask));
    for (; i + 32 <= length; i += 32) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i before = SumsBefore32(x, carry);
        const __m256i k =
            _mm256_xor_si256(_mm256_add_epi8(index, _mm256_set1_epi8(static_cast<char>(i & 0xFF))), word);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), _mm256_xor_si256(_mm256_xor_si256(x, before), k));
    }
    for (; i < length; ++i) {
        const unsigned char in = data[i];
        const unsigned char k = static_cast<unsigned char>((keyMask >> (8 * (i & 3))) ^ (i & 0xFF));
        data[i] = static_cast<unsigned char>(in ^ carry ^ k);
        carry = static_cast<unsigned char>(carry + in);
    }
}
#endif

// Scrambles in one pass: the running sums of the plain bytes and the pad (index 0 at data).
void ScrambleSums(unsigned char* data, size_t length, const unsigned char* pad, size_t period) {
    unsigned char carry = 0;
    size_t i = 0, at = 0;
#ifdef BRISK_SCRAMBLE_AVX2
    if (length >= 32 && HasAvx2()) i = ScrambleSums32(data, length, pad, period, at, carry);
#endif
    for (; i + 16 <= length; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i p = _mm_add_epi8(x, _mm_slli_si128(x, 1));
        p = _mm_add_epi8(p, _mm_slli_si128(p, 2));
        p = _mm_add_epi8(p, _mm_slli_si128(p, 4));
        p = _mm_add_epi8(p, _mm_slli_si128(p, 8));
        const __m128i before = _mm_add_epi8(_mm_slli_si128(p, 1), _mm_set1_epi8(static_cast<char>(carry)));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pad + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(data + i), _mm_xor_si128(_mm_xor_si128(x, before), k));
        carry = static_cast<unsigned char>(carry + (_mm_extract_epi16(p, 7) >> 8));
        at += 16;
        if (at == period) at = 0;
    }
    for (; i < length; ++i) {
        const unsigned char in = data[i];
        data[i] = static_cast<unsigned char>(in ^ carry ^ pad[at]);
        carry = static_cast<unsigned char>(carry + in);
        if (++at == period) at = 0;
    }
}

// Unscrambling, with a = byte ^ pad: the plain byte is a ^ sum and the next sum is
// sum + (a ^ sum) = a + 2 * (sum & ~a). Bit k of that depends only on bits below k of the
// sum before, so the eight bytes before i fix the sum at i whatever it was before them: each
// sum is rebuilt from zero over those eight (zeros before the start give the start's 0).
unsigned char SumAfter(const unsigned char* a8) {
    unsigned char s = 0;
    for (int t = 0; t < 8; ++t) s = static_cast<unsigned char>(a8[t] + 2 * (s & ~a8[t]));
    return s;
}

// last: the pad-free bytes of the eight before the data (zeros at a body's start); it
// leaves those of the data's last eight there.
#ifdef BRISK_SCRAMBLE_AVX2
// The sums of 32 bytes at a time over a chunk (a: the eight before it, then the chunk's);
// answers the bytes done.
__attribute__((target("avx2"))) size_t UnscrambleSums32(unsigned char* out, const unsigned char* a, size_t n) {
    size_t j = 0;
    for (; j + 32 <= n; j += 32) {
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j));  // from a zero sum
        for (int t = 1; t < 8; ++t) {
            const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + j + t));
            const __m256i kept = _mm256_andnot_si256(x, sum);
            sum = _mm256_add_epi8(x, _mm256_add_epi8(kept, kept));
        }
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 8 + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_xor_si256(x, sum));
    }
    return j;
}
#endif

// Copies n bytes with the pad XORed over them (pad index at for the first, kept running).
void CopyPadFree(unsigned char* to, const unsigned char* from, size_t n, const unsigned char* pad, size_t period,
                 size_t& at) {
    for (size_t i = 0; i < n;) {
        const size_t run = n - i < period - at ? n - i : period - at;
        const unsigned char* k = pad + at;
        size_t j = 0;
        for (; j + 16 <= run; j += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + j));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(k + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + j), _mm_xor_si128(x, y));
        }
        for (; j < run; ++j) to[i + j] = static_cast<unsigned char>(from[i + j] ^ k[j]);
        i += run;
        at += run;
        if (at == period) at = 0;
    }
}

// The pad is XORed over the bytes first, the first byte taking pad[at] (at < period).
#ifdef BRISK_SCRAMBLE_AVX2
// One step of the sum rebuild over the pad-free bytes k - 8 places after the block's start
// (mid: the 16 bytes before the block, then its first 16).
template <int K>
__attribute__((target("avx2"), always_inline)) inline __m256i SumStep(__m256i sum, __m256i cur, __m256i mid) {
    const __m256i x = _mm256_alignr_epi8(cur, mid, K);
    const __m256i kept = _mm256_andnot_si256(x, sum);
    return _mm256_add_epi8(x, _mm256_add_epi8(kept, kept));
}

// A whole body (pad index 0 at data) 32 bytes at a time in place: the pad-free bytes stay in
// the registers, and each block's eight shifted copies are cut from it and the block before.
__attribute__((target("avx2"))) void UnscrambleWhole32(unsigned char* data, size_t length, const unsigned char* pad,
                                                       size_t period) {
    __m256i prev = _mm256_setzero_si256();  // before the body: zeros
    size_t i = 0, at = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i cur = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i)),
                                             _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pad + at)));
        const __m256i mid = _mm256_permute2x128_si256(prev, cur, 0x21);
        __m256i sum = _mm256_alignr_epi8(cur, mid, 8);  // from a zero sum
        sum = SumStep<9>(sum, cur, mid);
        sum = SumStep<10>(sum, cur, mid);
        sum = SumStep<11>(sum, cur, mid);
        sum = SumStep<12>(sum, cur, mid);
        sum = SumStep<13>(sum, cur, mid);
        sum = SumStep<14>(sum, cur, mid);
        sum = SumStep<15>(sum, cur, mid);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + i), _mm256_xor_si256(cur, sum));
        prev = cur;
        at += 32;
        if (at == period) at = 0;
    }
    if (i == length) return;
    unsigned char w[32 + 32];  // the last block's pad-free bytes, then the rest's
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(w), prev);
    const size_t n = length - i;
    for (size_t j = 0; j < n; ++j) {
        w[32 + j] = static_cast<unsigned char>(data[i + j] ^ pad[at]);
        if (++at == period) at = 0;
    }
    for (size_t j = 0; j < n; ++j) data[i + j] = static_cast<unsigned char>(w[32 + j] ^ SumAfter(w + 24 + j));
}
#endif

void UnscrambleSums(unsigned char* data, size_t length, unsigned char last[8], const unsigned char* pad,
                    size_t period, size_t at) {
    const size_t kChunk = 4096;
    unsigned char a[8 + kChunk];  // the pad-free bytes of a chunk after the eight before it
    std::memcpy(a, last, 8);
#ifdef BRISK_SCRAMBLE_AVX2
    const bool wide = length >= 32 && HasAvx2();
#endif
    for (size_t c = 0; c < length; c += kChunk) {
        const size_t n = length - c < kChunk ? length - c : kChunk;
        CopyPadFree(a + 8, data + c, n, pad, period, at);
        size_t j = 0;
#ifdef BRISK_SCRAMBLE_AVX2
        if (wide) j = UnscrambleSums32(data + c, a, n);
#endif
        for (; j + 16 <= n; j += 16) {
            __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));  // from a zero sum
            for (int t = 1; t < 8; ++t) {
                const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j + t));
                const __m128i kept = _mm_andnot_si128(x, sum);
                sum = _mm_add_epi8(x, _mm_add_epi8(kept, kept));
            }
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(data + c + j), _mm_xor_si128(x, sum));
        }
        for (; j < n; ++j) data[c + j] = static_cast<unsigned char>(a[8 + j] ^ SumAfter(a + j));
        std::memmove(a, a + n, 8);
    }
    std::memcpy(last, a, 8);
}
#endif

// One pass of either direction; the running sum always takes the plain byte.
template <bool Scramble>
void PadPass(unsigned char* data, size_t length, const unsigned char* pad, size_t period) {
#ifdef BRISK_SCRAMBLE_AVX2
    if (!Scramble && length >= 32 && HasAvx2()) {
        UnscrambleWhole32(data, length, pad, period);
        return;
    }
#endif
#ifdef __SSE2__
    if (length >= 64) {
        if (Scramble) {
            ScrambleSums(data, length, pad, period);
        } else {
            unsigned char last[8] = {};
            UnscrambleSums(data, length, last, pad, period, 0);
        }
        return;
    }
#endif
    SerialPass<Scramble>(data, 0, length, pad, period, 0);
}

template <bool Scramble>
void XorPass(unsigned char* data, int length, const char* key, int keyLength) {
    if (length <= 0) return;
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    const size_t len = static_cast<size_t>(length);
    const size_t period = PadPeriod(keyLength);
    // Short keys (the send key changes with every packet) build the pad they need; long
    // ones (the receive key is the same for every packet) keep their whole pad.
#ifdef BRISK_SCRAMBLE_AVX2
    if (Scramble && keyLength == 4 && len >= 32 && HasAvx2()) {
        uint32_t k;
        std::memcpy(&k, key, 4);  // key byte i % 4 is byte i % 4 of the word: little-endian
        ScrambleKey4(data, len, k ^ uint32_t(mask) * 0x01010101u);
        return;
    }
#endif
    if (period <= kStackPad && keyLength <= 16) {
        unsigned char pad[kStackPad];
        const size_t n = len < period ? len : period;
        FillPad(pad, n, key, keyLength, mask);
        PadPass<Scramble>(data, len, pad, period);
    } else if (period <= kMaxPad) {
        PadPass<Scramble>(data, len, CachedPad(key, keyLength, mask, period), period);
    } else {
        unsigned char sum = 0;  // a key this long is no protocol's: the plain loop
        for (size_t i = 0, k = 0; i < len; ++i) {
            const unsigned char in = data[i];
            const unsigned char out =
                static_cast<unsigned char>(in ^ static_cast<unsigned char>(key[k]) ^ sum ^ (i & 0xFF) ^ mask);
            data[i] = out;
            sum = static_cast<unsigned char>(sum + (Scramble ? in : out));
            if (++k == static_cast<size_t>(keyLength)) k = 0;
        }
    }
}

}  // namespace

void BaseXorAdd(unsigned char* data, int length, const char* key, int keyLength) {
    XorPass<true>(data, length, key, keyLength);
}

void BaseXorSub(unsigned char* data, int length, const char* key, int keyLength) {
    XorPass<false>(data, length, key, keyLength);
}

XorSubStream::XorSubStream(const char* key, int keyLength) {
    if (keyLength <= 0) {
        key = kNoKey;
        keyLength = 1;
    }
    m_key.assign(key, size_t(keyLength));
    const size_t period = PadPeriod(keyLength);
    if (period <= kMaxPad) {
        m_pad.resize(period);
        FillPad(m_pad.data(), period, key, keyLength, GetNetProtocolConfig().scrambleMask);
    }
}

void XorSubStream::Feed(unsigned char* data, size_t length) {
    if (length == 0) return;
    if (!m_pad.empty()) {
        const size_t period = m_pad.size();
#ifdef __SSE2__
        if (length >= 64) {
            UnscrambleSums(data, length, m_last, m_pad.data(), period, m_offset % period);
            m_offset += length;
            m_sum = SumAfter(m_last);
            return;
        }
#endif
        for (size_t i = 0, k = m_offset % period; i < length; ++i) {
            const unsigned char a = static_cast<unsigned char>(data[i] ^ m_pad[k]);
            const unsigned char out = static_cast<unsigned char>(a ^ m_sum);
            data[i] = out;
            m_sum = static_cast<unsigned char>(m_sum + out);
            std::memmove(m_last, m_last + 1, 7);
            m_last[7] = a;
            if (++k == period) k = 0;
        }
        m_offset += length;
        return;
    }
    const unsigned char mask = GetNetProtocolConfig().scrambleMask;
    for (size_t i = 0; i < length; ++i, ++m_offset) {
        const unsigned char pad = static_cast<unsigned char>(static_cast<unsigned char>(m_key[m_offset % m_key.size()]) ^
                                                             (m_offset & 0xFF) ^ mask);
        const unsigned char a = static_cast<unsigned char>(data[i] ^ pad);
        const unsigned char out = static_cast<unsigned char>(a ^ m_sum);
        data[i] = out;
        m_sum = static_cast<unsigned char>(m_sum + out);
        std::memmove(m_last, m_last + 1, 7);
        m_last[7] = a;
    }
}

void MakeSendKey(int32_t counter, char key[4]) {
    const NetProtocolConfig& cfg = GetNetProtocolConfig();
    const uint32_t word = cfg.sendKeyTable[static_cast<uint32_t>(counter) % 1024u] ^ cfg.sendKeyXor;
    for (int b = 0; b < 4; ++b) key[b] = static_cast<char>((word >> (8 * b)) & 0xFF);
}
