#pragma once
// Seeded 32-bit random numbers: the taus88 combined Tausworthe generator.
#include <cstdint>
#include <vector>

#include <boost/random/taus88.hpp>

class Random {
public:
    // Seeded with the low 32 bits of the current tick.
    Random();
    explicit Random(uint32_t seed);
    void Seed(uint32_t value);
    uint32_t GetDWord();
    // A number in [min, max], both included; min without a draw when max <= min.
    uint32_t GetRandomNumber(uint32_t min, uint32_t max);

private:
    boost::random::taus88 m_gen;
};

// One shared generator for the main thread.
class RandomService {
public:
    static uint32_t GetRandomNumber(uint32_t min, uint32_t max);
    static void Seed();
    static void Seed(uint32_t value);
    static uint32_t GetDWord();
    // An index drawn by weight; -1 for no weights, a zero count or a zero sum.
    static int32_t GetRandomIndex(const uint32_t* weights, uint32_t count);
    static int32_t GetRandomIndex(const std::vector<uint32_t>& weights);

private:
    static Random m_r;
};
