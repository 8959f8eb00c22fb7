#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

namespace quorp::core {

// The program's one random generator, seeded once at start-up from the millisecond tick count.
// Tests replace the source of r with a scripted one.
class Random {
public:
    explicit Random(std::uint32_t seed = 0) : engine_(seed) {}
    void seed(std::uint32_t value) { engine_.seed(value); }
    void setSource(std::function<double()> source) { source_ = std::move(source); }

    // r uniform in [0, 1).
    double next() {
        if (source_) return source_();
        return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
    }

    // The integer part of 1 + n * r, drawn again while it is 0: uniform over 1..n (n >= 1).
    int drawIndex(int n) {
        for (;;) {
            const int index = static_cast<int>(1.0 + n * next());
            if (index != 0) return index > n ? n : index;
        }
    }

    // The nearest integer to k * r + 1 with halves going to the even neighbour, computed in single
    // precision: 1..k+1, the ends half as likely as the others.
    int drawRoundedSingle(int k) {
        const float value = static_cast<float>(k) * static_cast<float>(next()) + 1.0f;
        return static_cast<int>(std::nearbyint(value)); // the default rounding mode is to nearest, ties even
    }

private:
    std::mt19937 engine_;
    std::function<double()> source_;
};

} // namespace quorp::core
