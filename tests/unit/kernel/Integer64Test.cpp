/*
 * Checks Integer64's static helpers. Arithmetic wraps modulo 2^64 instead of overflowing, and
 * division and remainder truncate toward zero, returning false for a zero divisor. FromNumber
 * truncates a double toward zero. ToText writes a value in base 2, 8, 10 or 16 and refuses other
 * bases.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Integer64.h"

using cocos2d::Integer64;

namespace {

TEST(Integer64, ArithmeticWrapsAndTruncates) {
    struct Case {
        const char* name;
        int64_t got;
        int64_t expected;
    };
    // q and r are reused: each comma expression runs Div or Mod and then reads its result, and the
    // braced list evaluates its items in order.
    int64_t q = 0, r = 0;
    // INT64_MIN / -1 gives INT64_MIN with remainder 0 instead of trapping, and the remainder takes
    // the dividend's sign (-7 % 2 is -1). The literal 2^53 + 1 already rounds to 2^53 as a double
    // before FromNumber sees it.
    const Case cases[] = {
        {"max + 1", Integer64::Add(INT64_MAX, 1), INT64_MIN},
        {"min - 1", Integer64::Sub(INT64_MIN, 1), INT64_MAX},
        {"-min", Integer64::Neg(INT64_MIN), INT64_MIN},
        {"low 64 bits of a product", Integer64::Mul(INT64_C(0x100000001), INT64_C(0x100000001)),
         INT64_C(0x200000001)},
        {"min / -1", (Integer64::Div(INT64_MIN, -1, &q), q), INT64_MIN},
        {"min % -1", (Integer64::Mod(INT64_MIN, -1, &r), r), 0},
        {"-7 / 2", (Integer64::Div(-7, 2, &q), q), -3},
        {"-7 % 2", (Integer64::Mod(-7, 2, &r), r), -1},
        {"7 % -2", (Integer64::Mod(7, -2, &r), r), 1},
        {"2^62", Integer64::Power(2, 62), INT64_C(4611686018427387904)},
        {"2^64 wraps to 0", Integer64::Power(2, 64), 0},
        {"3^0", Integer64::Power(3, 0), 1},
        {"3^5", Integer64::Power(3, 5), 243},
        {"-2^3", Integer64::Power(-2, 3), -8},
        {"5.9 truncates", Integer64::FromNumber(5.9), 5},
        {"-5.9 truncates", Integer64::FromNumber(-5.9), -5},
        {"2^53 + 1 as a number", Integer64::FromNumber(9007199254740993.0), INT64_C(9007199254740992)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_FALSE(Integer64::Div(1, 0, &q));
    EXPECT_FALSE(Integer64::Mod(1, 0, &r));
}

TEST(Integer64, TextInEveryBase) {
    struct Case {
        int64_t value;
        int base;
        std::string expected;
    };
    // Bases 2, 8 and 16 print the unsigned 64-bit pattern in upper case, zero-padded to 64, 22 and
    // 16 digits. Octal's first digit holds the single top bit, so -1 is "1" and 21 sevens. Bases
    // 10 and 0 print signed decimal without padding.
    const Case cases[] = {
        {255, 16, std::string(14, '0') + "FF"},
        {-1, 16, std::string(16, 'F')},
        {-1, 2, std::string(64, '1')},
        {5, 2, std::string(61, '0') + "101"},
        {8, 8, std::string(20, '0') + "10"},
        {-1, 8, "1" + std::string(21, '7')},
        {INT64_MIN, 8, "1" + std::string(21, '0')},
        {0, 10, "0"},
        {-42, 10, "-42"},
        {-42, 0, "-42"},
        {INT64_MIN, 10, "-9223372036854775808"},
        {INT64_MAX, 10, "9223372036854775807"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(Integer64::ToText(c.value, c.base, &text)) << c.base;
        EXPECT_EQ(text, c.expected) << c.value << " base " << c.base;
    }
    std::string text;
    // Base 3 is refused.
    EXPECT_FALSE(Integer64::ToText(1, 3, &text));
}

} // namespace
