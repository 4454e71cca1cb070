#pragma once

#include <array>
#include <cmath>
#include <cstdint>

namespace band {

// The parts of the band each draw from a stream of their own, so that turning one part on or
// off leaves the samples of the others as they were. xoshiro256**, seeded through splitmix64:
// the same on every machine, unlike the standard library's distributions.
enum class StreamName : std::uint64_t { Noise = 1, FirstPath, SecondPath, Static, Stations, Fist };

// Marsaglia and Tsang's ziggurat of 256 layers under the normal curve.
struct Ziggurat {
    static constexpr int Layers = 256;
    std::array<double, Layers + 1> Edge;     // the layers' right edges, widest first
    std::array<double, Layers + 1> Density;  // the curve's height at each edge
};

class RandomStream {
public:
    RandomStream(std::uint32_t seed, StreamName name, std::uint64_t index = 0);

    std::uint64_t Next() noexcept {
        const std::uint64_t result = RotateLeft(m_state[1] * 5, 7) * 9;
        const std::uint64_t shifted = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= shifted;
        m_state[3] = RotateLeft(m_state[3], 45);
        return result;
    }
    double Uniform() noexcept { return UnitFromBits(Next()); }  // 0 <= u < 1

    // Normal, mean 0 and variance 1: one draw and one comparison nearly always.
    double Gaussian() noexcept {
        // The low bits choose the layer; the top 53 place the point, on either side.
        const std::uint64_t bits = Next();
        const auto layer = static_cast<std::size_t>(bits & (Ziggurat::Layers - 1));
        const double x = SignedUnitFromBits(bits) * m_ziggurat->Edge[layer];
        if (std::fabs(x) < m_ziggurat->Edge[layer + 1]) return x;
        return GaussianOutsideCore(layer, x);
    }

private:
    static std::uint64_t RotateLeft(std::uint64_t value, int bits) {
        return (value << bits) | (value >> (64 - bits));
    }
    static double UnitFromBits(std::uint64_t bits) {
        // Through a signed integer, which converts in one instruction.
        return static_cast<double>(static_cast<std::int64_t>(bits >> 11)) * 0x1.0p-53;
    }
    // -1 <= u < 1; no branch on the sign, which chance decides.
    static double SignedUnitFromBits(std::uint64_t bits) {
        return static_cast<double>(static_cast<std::int64_t>(bits) >> 11) * 0x1.0p-52;
    }
    double GaussianOutsideCore(std::size_t layer, double x) noexcept;
    double GaussianTail(bool negative) noexcept;

    const Ziggurat* m_ziggurat;
    std::array<std::uint64_t, 4> m_state{};
};

}  // namespace band
