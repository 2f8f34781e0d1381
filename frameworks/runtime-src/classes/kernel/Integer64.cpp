/*
 * Arithmetic, text forms and number conversion for the script-held 64-bit value, plus its
 * autoreleased factory. Each operation casts to unsigned, computes there and casts back, so
 * overflow wraps instead of being undefined.
 */
#include "Integer64.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

namespace cocos2d {

namespace {
// Unsigned arithmetic wraps modulo 2^64 by the language's rules; U and S carry values between the
// signed and unsigned types.
uint64_t U(int64_t v) {
    return static_cast<uint64_t>(v);
}
int64_t S(uint64_t v) {
    return static_cast<int64_t>(v);
}

// Squares and halves n, with n >= 1 (Power handles 0). For example, x=3 and n=5 gives
// Int64Power(9,2)*3; Int64Power(9,2) is Int64Power(81,1), which is 81; 81*3 is 243.
int64_t Int64Power(int64_t x, int64_t n) {
    if (n == 1) return x;
    int64_t square = S(U(x) * U(x));
    if (n % 2 == 1) return S(U(Int64Power(square, n / 2)) * U(x));
    return Int64Power(square, n / 2);
}
} // namespace

// Returns null when allocation fails; otherwise the autorelease pool holds the object until
// something retains it.
Integer64* Integer64::create(int64_t value) {
    auto* object = new (std::nothrow) Integer64(value);
    if (object) object->autorelease();
    return object;
}

int64_t Integer64::Add(int64_t a, int64_t b) {
    return S(U(a) + U(b));
}
int64_t Integer64::Sub(int64_t a, int64_t b) {
    return S(U(a) - U(b));
}
int64_t Integer64::Mul(int64_t a, int64_t b) {
    return S(U(a) * U(b));
}
int64_t Integer64::Neg(int64_t a) {
    return S(0 - U(a));
}

bool Integer64::Div(int64_t a, int64_t b, int64_t* result) {
    if (b == 0) return false;
    // The one quotient that does not fit wraps back to the smallest value.
    *result = (b == -1) ? Neg(a) : a / b;
    return true;
}

bool Integer64::Mod(int64_t a, int64_t b, int64_t* result) {
    // A remainder by -1 is always 0, and it is given directly because INT64_MIN % -1 is undefined
    // in C++.
    if (b == 0) return false;
    *result = (b == -1) ? 0 : a % b;
    return true;
}

int64_t Integer64::Power(int64_t x, int64_t n) {
    // Any x to the power 0 gives 1, including 0.
    return n == 0 ? 1 : Int64Power(x, n);
}

bool Integer64::ToText(int64_t value, int base, std::string* text) {
    static const char kDigits[] = "0123456789ABCDEF";
    uint64_t bits = U(value);
    switch (base) {
    case 0:
    case 10: {
        char buffer[32];
        // 32 bytes hold the longest result: 19 digits, a sign and the terminator.
        std::snprintf(buffer, sizeof buffer, "%" PRId64, value);
        *text = buffer;
        return true;
    }
    case 2:
    case 16: {
        // One bit per digit in base 2 and four in base 16, so there are 64 or 16 digits, each
        // masked with base-1. For example, -1 in base 16 gives sixteen F characters.
        int shift = base == 2 ? 1 : 4;
        int count = 64 / shift;
        text->assign(count, '0');
        for (int i = count - 1; i >= 0; --i, bits >>= shift)
            (*text)[i] = kDigits[bits & (base - 1)];
        return true;
    }
    case 8: {
        // 22 digits: the first holds only the top bit, each of the others three bits.
        text->assign(22, '0');
        for (int i = 21; i >= 1; --i, bits >>= 3)
            (*text)[i] = kDigits[bits & 7];
        (*text)[0] = kDigits[bits & 1];
        return true;
    }
    default:
        return false;
    }
}

// NaN gives 0. The first limit rounds to 2^63 as a double, so every number at or above it
// saturates. For example, 3.9 gives 3 and -3.9 gives -3.
int64_t Integer64::FromNumber(double number) {
    if (std::isnan(number)) return 0;
    if (number >= 9223372036854775807.0) return INT64_MAX;
    if (number <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(number);
}

} // namespace cocos2d
