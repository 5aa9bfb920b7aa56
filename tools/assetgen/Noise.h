#pragma once

#include <cstdint>

// Deterministic randomness for textures and scattering: the same numbers on
// every machine, so the pictures are reproducible.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Uniform in [from, to).
    double uniform(double from, double to)
    {
        return from + (to - from) * double(next() >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t m_state;
};

// Smooth value noise in [-1, 1]: random values on an integer lattice, blended
// with a smoothstep. Never repeats within any picture size we use.
double valueNoise(double x, double y, std::uint64_t seed);

// A few octaves of value noise, each half the size and weight of the last.
double fractalNoise(double x, double y, double scale, int octaves, std::uint64_t seed);
