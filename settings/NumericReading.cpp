/*
 * Reads the number at the start of a text into exact decimal digits and answers rounding and range
 * questions from those digits, with no floating point. The constructor fills whole_ without
 * leading zeros and fraction_ without trailing zeros, and records the sign and the length taken.
 * rounded and within both rely on those normal forms, so an empty whole_ and an empty fraction_
 * together stand for zero.
 */
#include "settings/NumericReading.h"

#include <cstdint>
#include <limits>

namespace quorp::settings {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares a magnitude given as digits (no leading zeros) plus fraction digits (no trailing zeros) with m.
int compareMagnitude(const std::string& whole, const std::string& fraction, std::uint64_t m) {
    // 2^63 has 19 digits, so 20 digits or more are always larger than any magnitude asked about.
    if (whole.size() >= 20) return 1;
    std::uint64_t w = 0;
    for (char c : whole)
        w = w * 10 + std::uint64_t(c - '0');
    // When the whole parts are equal, any fraction digit left makes the value larger, because
    // trailing zeros were removed: "5.01" against 5 gives 1.
    if (w != m) return w < m ? -1 : 1;
    return fraction.empty() ? 0 : 1;
}

} // namespace

NumericReading::NumericReading(std::string_view text) {
    std::size_t i = 0;
    // Only spaces are skipped here; a leading tab means no number.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !isDigit(text[i])) return; // no number: 0
    while (i < text.size() && isDigit(text[i])) {
        // Leading zeros are dropped as they are read, so "007" keeps "7" and "000" keeps nothing.
        // length_ still counts them.
        if (!(whole_.empty() && text[i] == '0')) whole_ += text[i];
        ++i;
    }
    // A point with no digits after it still counts toward length_: "5." takes two characters.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            fraction_ += text[i++];
        while (!fraction_.empty() && fraction_.back() == '0')
            fraction_.pop_back();
    }
    length_ = i;
    negative_ = negative && !(whole_.empty() && fraction_.empty()); // "-0" is plain 0
}

std::optional<std::int64_t> NumericReading::rounded(int scale) const {
    if (scale < 0) scale = 0;
    // Move the decimal point `scale` places to the right.
    const std::size_t moved = std::min<std::size_t>(std::size_t(scale), fraction_.size());
    // For "12.345" at scale 2, whole becomes "1234" and fraction "5". For "1.5" at scale 3, whole
    // becomes "1500" and fraction is empty.
    std::string whole = whole_ + fraction_.substr(0, moved) + std::string(std::size_t(scale) - moved, '0');
    const std::string fraction = fraction_.substr(moved);
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    // Shifting can bring back leading zeros, as "0.05" at scale 2 gives "05", so they are stripped
    // before the digit count is checked.
    whole.erase(0, firstNonZero == std::string::npos ? whole.size() : firstNonZero);
    // Nineteen digits stay below 2^64, so the loop below cannot overflow. The int64 limits are
    // checked afterwards.
    if (whole.size() > 19) return std::nullopt;

    std::uint64_t magnitude = 0;
    for (char c : whole)
        magnitude = magnitude * 10 + std::uint64_t(c - '0');
    if (!fraction.empty()) {
        // Trailing zeros are gone, so a '5' followed by anything lies above the half.
        const bool aboveHalf = fraction[0] > '5' || (fraction[0] == '5' && fraction.size() > 1);
        const bool half = fraction[0] == '5' && fraction.size() == 1;
        // An exact half goes to the even neighbour. For "12.345" at scale 2, 1234 is even and
        // stays; for "12.355", 1235 is odd and becomes 1236.
        if (aboveHalf || (half && magnitude % 2 == 1)) ++magnitude;
    }

    constexpr std::uint64_t maxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (negative_) {
        // A magnitude of 2^63 fits only as int64's minimum, and negating it as int64 would
        // overflow, so it gets its own return.
        if (magnitude > maxPositive + 1) return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -std::int64_t(magnitude);
    }
    if (magnitude > maxPositive) return std::nullopt;
    return std::int64_t(magnitude);
}

bool NumericReading::within(std::int64_t low, std::int64_t high) const {
    // Compares the exact value with n: -1, 0 or 1.
    const auto compare = [this](std::int64_t n) {
        const bool zero = whole_.empty() && fraction_.empty();
        const int sign = zero ? 0 : (negative_ ? -1 : 1);
        const int nSign = n == 0 ? 0 : (n < 0 ? -1 : 1);
        // The signs decide first, with negative, zero and positive ordered -1, 0, 1.
        if (sign != nSign) return sign < nSign ? -1 : 1;
        if (sign == 0) return 0;
        // Unsigned subtraction gives the magnitude even for int64's minimum, whose negation does
        // not fit int64.
        const std::uint64_t m = n < 0 ? std::uint64_t(0) - std::uint64_t(n) : std::uint64_t(n);
        const int byMagnitude = compareMagnitude(whole_, fraction_, m);
        // Among negatives, a larger magnitude means a smaller value, so the result flips.
        return sign < 0 ? -byMagnitude : byMagnitude;
    };
    return compare(low) >= 0 && compare(high) <= 0;
}

} // namespace quorp::settings
