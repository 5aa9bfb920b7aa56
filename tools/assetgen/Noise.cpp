/*
 * Builds smooth noise from a seeded Random: each integer lattice point gets a repeatable value in
 * [-1, 1), valueNoise blends the four corners around a point, and fractalNoise sums octaves of it.
 */
#include "Noise.h"

#include <cmath>

namespace {

double lattice(std::int64_t x, std::int64_t y, std::uint64_t seed)
{
    Random r(seed ^ (std::uint64_t(x) * 0x9e3779b1ull) ^
             (std::uint64_t(y) * 0x85ebca77c2b2ae63ull));
    return r.uniform(-1, 1);
}

double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

} // namespace

double valueNoise(double x, double y, std::uint64_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Smoothed bilinear blend: a→b and c→d along x by tx, then between those two rows by ty. At
    // integer x, y the result is exactly a.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double fractalNoise(double x, double y, double scale, int octaves, std::uint64_t seed)
{
    double sum = 0, weight = 1, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * valueNoise(x / scale, y / scale, seed + std::uint64_t(i) * 7919);
        total += weight;
        weight *= 0.5;
        scale *= 0.5;
    }
    // With 3 octaves the weights sum to 1.75, and dividing by that keeps the result within
    // valueNoise's range.
    return sum / total;
}
