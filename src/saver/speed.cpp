#include "saver/speed.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// Significant digits kept of a decimal: a double, or a point halfway
// between two, has fewer than 770 in the range read here, so a decimal cut to
// 800 with a 1 put after them, where what was cut was not all zeros, lies on
// the same side of every such point as the whole one and rounds the same.
constexpr std::size_t keptDigits = 800;
// An exponent's size past which the number is infinity or 0 whatever its
// digits: far beyond 10^309 and 10^-300, and beyond any text's length.
constexpr std::int64_t largestExponent = std::int64_t{1} << 50;

// A whole number of any size, in base 2^32 digits from the lowest: enough
// arithmetic to find the double nearest to a decimal exactly.
class Natural {
public:
    explicit Natural(std::uint32_t value) : digits_{value} {}

    // This times factor, plus addend.
    void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::uint32_t& digit : digits_) {
            carry += static_cast<std::uint64_t>(digit) * factor;
            digit = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) digits_.push_back(static_cast<std::uint32_t>(carry));
    }

    void timesPowerOfTen(std::int64_t power) {
        for (; power > 0; --power) multiplyAdd(10, 0);
    }

    // This times 2^bits.
    [[nodiscard]] Natural shifted(int bits) const {
        Natural result(0);
        result.digits_.assign(static_cast<std::size_t>(bits / 32), 0);
        std::uint32_t carry = 0;
        for (const std::uint32_t digit : digits_) {
            const int rest = bits % 32;
            result.digits_.push_back(rest == 0 ? digit : (digit << rest) | carry);
            carry = rest == 0 ? 0 : digit >> (32 - rest);
        }
        result.digits_.push_back(carry);
        result.trim();
        return result;
    }

    [[nodiscard]] int bits() const {
        int count = static_cast<int>(digits_.size() - 1) * 32;
        for (std::uint32_t top = digits_.back(); top != 0; top >>= 1) ++count;
        return count;
    }

    [[nodiscard]] bool lessThan(const Natural& other) const {
        if (digits_.size() != other.digits_.size()) return digits_.size() < other.digits_.size();
        for (std::size_t i = digits_.size(); i-- > 0;) {
            if (digits_[i] != other.digits_[i]) return digits_[i] < other.digits_[i];
        }
        return false;
    }

    // This less other, which is no larger.
    void subtract(const Natural& other) {
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < digits_.size(); ++i) {
            std::int64_t difference = static_cast<std::int64_t>(digits_[i]) - borrow -
                                      (i < other.digits_.size() ? other.digits_[i] : 0);
            borrow = difference < 0 ? 1 : 0;
            if (difference < 0) difference += std::int64_t{1} << 32;
            digits_[i] = static_cast<std::uint32_t>(difference);
        }
        trim();
    }

    // The quotient of this by divisor, where it is below 2^55; this becomes
    // the remainder.
    std::uint64_t divide(const Natural& divisor) {
        std::uint64_t quotient = 0;
        for (int bit = 54; bit >= 0; --bit) {
            const Natural part = divisor.shifted(bit);
            if (lessThan(part)) continue;
            subtract(part);
            quotient |= std::uint64_t{1} << bit;
        }
        return quotient;
    }

private:
    void trim() {
        while (digits_.size() > 1 && digits_.back() == 0) digits_.pop_back();
    }

    std::vector<std::uint32_t> digits_;
};

// The double nearest to digits × 10^exponent, the digits a whole number
// with no leading zero, ties to the even one: what strtod gives. Beyond the
// largest double it is infinity, and below 10^-300, far under any speed and
// a long way above the smallest doubles, 0.
double nearestDouble(const std::string& digits, std::int64_t exponent) {
    const auto length = static_cast<std::int64_t>(digits.size());
    // Below 10^-300; at least 10^309, above the largest double.
    if (digits.empty() || length + exponent < -300) return 0.0;
    if (length + exponent > 309) return std::numeric_limits<double>::infinity();
    Natural numerator(0);
    for (const char digit : digits) {
        numerator.multiplyAdd(10, static_cast<std::uint32_t>(digit - '0'));
    }
    Natural denominator(1);
    numerator.timesPowerOfTen(exponent);
    denominator.timesPowerOfTen(-exponent);
    // The quotient scaled by 2^scale to a whole number of 53 bits, as a
    // double's significand has, and what it leaves over.
    constexpr std::uint64_t significandLimit = std::uint64_t{1} << 53;
    int scale = 53 - (numerator.bits() - denominator.bits());
    for (;;) {
        Natural remainder = scale > 0 ? numerator.shifted(scale) : numerator;
        const Natural divisor = scale < 0 ? denominator.shifted(-scale) : denominator;
        std::uint64_t significand = remainder.divide(divisor);
        if (significand >= significandLimit) {
            --scale;
            continue;
        }
        // Rounded up past the half, and at the half to an even significand.
        const Natural twice = remainder.shifted(1);
        const bool pastHalf = divisor.lessThan(twice);
        const bool atHalf = !pastHalf && !twice.lessThan(divisor);
        if (pastHalf || (atHalf && significand % 2 == 1)) ++significand;
        return std::ldexp(static_cast<double>(significand), -scale);
    }
}

}  // namespace

namespace {

// The decimal that is the whole text, to the nearest double: a sign or none,
// digits with one point among them or none, and an exponent (e or E, a sign
// or none, digits) or none. What strtod reads but for its hexadecimal, its
// infinities and NaNs and its leading blanks: none of them a speed.
class DecimalReader {
public:
    explicit DecimalReader(const std::string& text) : text_(text) {}

    std::optional<double> whole() {
        const bool negative = takeSign();
        if (!takeSignificand()) return {};
        if ((take('e') || take('E')) && !takeExponent()) return {};
        if (at_ != text_.size()) return {};
        const double magnitude = nearestDouble(digits_, exponent_);
        return negative ? -magnitude : magnitude;
    }

private:
    bool take(char c) {
        if (at_ == text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    [[nodiscard]] bool digitNext() const {
        return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9';
    }

    // A sign or none: whether it is a minus.
    bool takeSign() {
        if (take('-')) return true;
        take('+');
        return false;
    }

    // Digits with one point among them or none: whether there was a digit.
    bool takeSignificand() {
        bool anyDigit = false;
        bool point = false;
        for (;;) {
            if (!point && take('.')) {
                point = true;
            } else if (digitNext()) {
                anyDigit = true;
                addDigit(text_[at_++], point);
            } else {
                break;
            }
        }
        if (cutNonZero_) {
            digits_ += '1';
            --exponent_;
        }
        return anyDigit;
    }

    // Leading zeros only move the point; digits past those kept only count
    // for their place and for being other than 0.
    void addDigit(char digit, bool afterPoint) {
        if (digits_.empty() && digit == '0') {
            if (afterPoint) --exponent_;
        } else if (digits_.size() < keptDigits) {
            digits_ += digit;
            if (afterPoint) --exponent_;
        } else {
            cutNonZero_ = cutNonZero_ || digit != '0';
            if (!afterPoint) ++exponent_;
        }
    }

    // A sign or none, then digits: whether there were digits.
    bool takeExponent() {
        const bool down = takeSign();
        if (!digitNext()) return false;
        std::int64_t written = 0;
        while (digitNext()) {
            const int digit = text_[at_++] - '0';
            if (written < largestExponent) written = written * 10 + digit;
        }
        exponent_ += down ? -written : written;
        return true;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    std::string digits_;         // the significant digits kept
    std::int64_t exponent_ = 0;  // the power of ten that the digits are times
    bool cutNonZero_ = false;    // whether a digit not kept was other than 0
};

}  // namespace

SaverSpeed readSpeed(const std::string& text) {
    SaverSpeed speed;
    const std::optional<double> value = DecimalReader(text).whole();
    // Beyond the largest double is no number, as strtod's infinity is none.
    if (!value || !std::isfinite(*value)) {
        speed.reading = SpeedReading::NoNumber;
    } else if (*value < slowestSpeed || *value > fastestSpeed) {
        speed.reading = SpeedReading::OutOfRange;
    } else {
        speed.value = *value;
    }
    return speed;
}
