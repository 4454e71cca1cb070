#include "band/random_stream.h"

#include <cmath>

namespace band {

namespace {

constexpr int Layers = Ziggurat::Layers;
// Where the base layer's tail starts, and each layer's area.
constexpr double TailStart = 3.6541528853610088;
constexpr double LayerArea = 0.00492867323399;

double Density(double x) { return std::exp(-0.5 * x * x); }

Ziggurat MakeZiggurat() {
    Ziggurat table{};
    table.Edge[0] = LayerArea / Density(TailStart);  // the base with its tail, as a rectangle
    table.Edge[1] = TailStart;
    for (int i = 1; i < Layers - 1; ++i) {
        table.Edge[i + 1] =
            std::sqrt(-2.0 * std::log(LayerArea / table.Edge[i] + Density(table.Edge[i])));
    }
    table.Edge[Layers] = 0.0;  // the top; the recurrence only comes near it
    for (int i = 0; i <= Layers; ++i) table.Density[i] = Density(table.Edge[i]);
    return table;
}

// Built on the first stream's construction, on the program thread, never on the sound thread.
const Ziggurat& TheZiggurat() {
    static const Ziggurat table = MakeZiggurat();
    return table;
}

std::uint64_t SplitMix(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

RandomStream::RandomStream(std::uint32_t seed, StreamName name, std::uint64_t index)
    : m_ziggurat(&TheZiggurat()) {
    std::uint64_t mixer = (std::uint64_t{seed} << 32) ^
                          (static_cast<std::uint64_t>(name) * 0xD1B54A32D192ED03ULL) ^
                          (index * 0x8CB92BA72F3D8DD7ULL);
    for (std::uint64_t& word : m_state) word = SplitMix(mixer);
}

// The point fell outside a layer's core: under the curve's wedge, in the base layer's tail, or
// above the curve, and then the draw starts again.
double RandomStream::GaussianOutsideCore(std::size_t layer, double x) noexcept {
    for (;;) {
        if (layer == 0) return GaussianTail(x < 0.0);
        const double height =
            m_ziggurat->Density[layer] +
            Uniform() * (m_ziggurat->Density[layer + 1] - m_ziggurat->Density[layer]);
        if (height < Density(x)) return x;
        const std::uint64_t bits = Next();
        layer = static_cast<std::size_t>(bits & (Layers - 1));
        x = SignedUnitFromBits(bits) * m_ziggurat->Edge[layer];
        if (std::fabs(x) < m_ziggurat->Edge[layer + 1]) return x;
    }
}

// Marsaglia's method for the normal beyond the base layer.
double RandomStream::GaussianTail(bool negative) noexcept {
    for (;;) {
        const double beyond = -std::log(1.0 - Uniform()) / TailStart;
        const double test = -std::log(1.0 - Uniform());
        if (test + test >= beyond * beyond) {
            return negative ? -(TailStart + beyond) : TailStart + beyond;
        }
    }
}

}  // namespace band
