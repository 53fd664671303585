/*
 * Wraps a taus88 generator with seeding, ranged draws and a weighted pick. RandomService forwards
 * to one static Random, so its callers share one sequence and a reseed affects them all. A given
 * seed repeats the same numbers, which SimpleCryptor relies on to rebuild its tables.
 */
#include "Crypt/Random.h"

#include "TTick.h"

namespace {

// The low 32 bits of the milliseconds since the library was loaded.
uint32_t CurrentTickLow32() { return static_cast<uint32_t>(static_cast<uint64_t>(XGetTickCount().ToInt64())); }

}  // namespace

Random::Random() { Seed(CurrentTickLow32()); }

Random::Random(uint32_t seed) { Seed(seed); }

void Random::Seed(uint32_t value) { m_gen.seed(value); }

uint32_t Random::GetDWord() { return static_cast<uint32_t>(m_gen()); }

uint32_t Random::GetRandomNumber(uint32_t min, uint32_t max) {
    if (max <= min)
        return min;
    const uint32_t d = GetDWord();
    // For min 5 and max 10 the width is 6, and a draw of 20 gives 5 + 20 % 6 = 7.
    const uint32_t width = max - min + 1;
    // The full 32-bit range has no width that fits: every output is in range.
    return width == 0 ? d : min + d % width;
}

Random RandomService::m_r;

uint32_t RandomService::GetRandomNumber(uint32_t min, uint32_t max) { return m_r.GetRandomNumber(min, max); }

void RandomService::Seed() { m_r.Seed(CurrentTickLow32()); }

void RandomService::Seed(uint32_t value) { m_r.Seed(value); }

uint32_t RandomService::GetDWord() { return m_r.GetDWord(); }

int32_t RandomService::GetRandomIndex(const uint32_t* weights, uint32_t count) {
    if (!weights || count == 0)
        return -1;
    // The weights must add up to less than 2^32 to fit this sum.
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    if (sum == 0)
        return -1;
    // Weights 2, 0, 3 give r from 0 to 4: 0 and 1 pick index 0, 2 to 4 pick index 2, and the zero
    // weight is never picked.
    const uint32_t r = GetRandomNumber(0, sum - 1);
    uint32_t running = 0;
    for (uint32_t i = 0; i < count; ++i) {
        running += weights[i];
        if (running > r)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t RandomService::GetRandomIndex(const std::vector<uint32_t>& weights) {
    if (weights.empty())
        return -1;
    return GetRandomIndex(weights.data(), static_cast<uint32_t>(weights.size()));
}
