#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"

namespace cocos2d {

// A signed 64-bit value that scripts hold as an object; the platform's scores travel as these.
// All arithmetic wraps modulo 2^64.
class Integer64 : public Node {
  public:
    static Integer64* create(int64_t value = 0);

    int64_t getValue() const { return m_value; }
    void setValue(int64_t value) { m_value = value; }

    static int64_t Add(int64_t a, int64_t b);
    static int64_t Sub(int64_t a, int64_t b);
    static int64_t Mul(int64_t a, int64_t b);
    static int64_t Neg(int64_t a);
    // false when b is 0; the quotient is truncated toward zero.
    static bool Div(int64_t a, int64_t b, int64_t* result);
    // false when b is 0; the remainder carries the sign of a.
    static bool Mod(int64_t a, int64_t b, int64_t* result);
    // n >= 0; n = 0 gives 1.
    static int64_t Power(int64_t x, int64_t n);
    // Bases 0 and 10 give signed decimal; 2, 8 and 16 the full-width two's-complement pattern.
    // false for any other base.
    static bool ToText(int64_t value, int base, std::string* text);
    // A Lua number truncated toward zero; out-of-range numbers saturate instead of being undefined.
    static int64_t FromNumber(double number);

  private:
    explicit Integer64(int64_t value) : m_value(value) {}

    int64_t m_value;
};

} // namespace cocos2d
