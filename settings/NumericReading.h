#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorp::settings {

// The number at the start of a text: optional blanks, an optional sign, digits, and optionally a decimal
// point followed by more digits ("  -12.50 apples" reads -12.5). Anything after that is ignored: "1e5"
// reads 1 and "7 Minutes" reads 7. A text that does not start that way reads 0 ("abc", ".5", "- 3", "").
// The digits are kept exactly, so comparisons and rounding are exact however long the text is.
class NumericReading {
public:
    explicit NumericReading(std::string_view text);

    // The value times 10^scale (scale 0 or more), rounded to the nearest whole number with halves going to
    // the even neighbour ("2.5" gives 2, "3.5" gives 4, "-2.5" gives -2); nothing when that does not fit 64
    // bits.
    std::optional<std::int64_t> rounded(int scale = 0) const;

    // Whether the exact value lies from low to high, both included ("4.9" is not within 5..255).
    bool within(std::int64_t low, std::int64_t high) const;

    // How many characters of the text the number took up (0 when there is none).
    std::size_t length() const { return length_; }

private:
    bool negative_ = false;
    std::string whole_;    // digits before the point, no leading zeros
    std::string fraction_; // digits after the point, no trailing zeros
    std::size_t length_ = 0;
};

// The rounded number when it fits the integer type T, otherwise nothing.
template <typename T> std::optional<T> roundedAs(const NumericReading& reading, int scale = 0) {
    const auto value = reading.rounded(scale);
    if (!value || !std::in_range<T>(*value)) return std::nullopt;
    return static_cast<T>(*value);
}

} // namespace quorp::settings
