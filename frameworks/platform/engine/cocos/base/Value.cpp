/*
 * Implements Value's conversions and equality. Every asX method switches on the stored type:
 * integer-like types read the shared integer field, FLOAT and DOUBLE read the real field, and
 * STRING parses or tests its text. NONE, VECTOR and MAP give zero, false or an empty string.
 */
#include "base/Value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace cocos2d {

// A NONE value, for callers that need a reference to no value.
const Value Value::Null;

namespace {

// A real becomes an int by truncation toward zero and then its low 32 bits (two's complement), the
// rule the byte conversion applies to integers; NaN and the infinities give 0. A plain cast of a
// real outside the int range is undefined.
int wrapToInt(double value) {
    // Example: 4294967297.0 gives 1. The value -1.5 truncates to -1, which keeps all 32 bits set
    // and reads back as -1.
    if (!std::isfinite(value)) return 0;
    const double low = std::fmod(std::trunc(value), 4294967296.0); // exact, in (-2^32, 2^32)
    return static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(low)));
}

} // namespace

Value::Value(const ValueVector& v) : _type(Type::VECTOR), _vector(v) {}
Value::Value(ValueVector&& v) : _type(Type::VECTOR), _vector(std::move(v)) {}
Value::Value(const ValueMap& v) : _type(Type::MAP), _map(v) {}
Value::Value(ValueMap&& v) : _type(Type::MAP), _map(std::move(v)) {}

int Value::asInt() const {
    switch (_type) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::BOOLEAN:
        return static_cast<int>(_int);
    case Type::FLOAT:
    case Type::DOUBLE:
        return wrapToInt(_double);
    case Type::STRING:
        // atoi takes the leading number: "12abc" gives 12, "abc" gives 0.
        return std::atoi(_string.c_str());
    default:
        return 0;
    }
}

double Value::asDouble() const {
    switch (_type) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::BOOLEAN:
        return static_cast<double>(_int);
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double;
    case Type::STRING:
        return std::atof(_string.c_str());
    default:
        return 0;
    }
}

bool Value::asBool() const {
    switch (_type) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::BOOLEAN:
        return _int != 0;
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double != 0;
    case Type::STRING:
        // Only these three texts are false; "0.0" and "False" are true.
        return !(_string.empty() || _string == "0" || _string == "false");
    default:
        return false;
    }
}

std::string Value::asString() const {
    switch (_type) {
    case Type::BYTE:
    case Type::INTEGER:
    case Type::UNSIGNED:
        return std::to_string(_int);
    case Type::BOOLEAN:
        return _int ? "true" : "false";
    case Type::FLOAT:
    case Type::DOUBLE: {
        std::ostringstream out;
        // Seven significant digits for FLOAT, seventeen for DOUBLE. The 0.1f held as a double
        // prints "0.1", while the double 0.1 prints "0.10000000000000001".
        out.precision(_type == Type::FLOAT ? 7 : 17);
        out << _double;
        return out.str();
    }
    case Type::STRING:
        return _string;
    default:
        return std::string();
    }
}

ValueVector& Value::asValueVector() {
    return _vector;
}

const ValueVector& Value::asValueVector() const {
    return _vector;
}

ValueMap& Value::asValueMap() {
    return _map;
}

const ValueMap& Value::asValueMap() const {
    return _map;
}

bool Value::operator==(const Value& other) const {
    // Types must match first, so Value(1) and Value(1u) differ, and a NaN never equals itself.
    if (_type != other._type) {
        return false;
    }
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::FLOAT:
    case Type::DOUBLE:
        return _double == other._double;
    case Type::STRING:
        return _string == other._string;
    case Type::VECTOR:
        return _vector == other._vector;
    case Type::MAP:
        return _map == other._map;
    // BYTE, INTEGER, UNSIGNED and BOOLEAN all compare the integer field.
    default:
        return _int == other._int;
    }
}

} // namespace cocos2d
