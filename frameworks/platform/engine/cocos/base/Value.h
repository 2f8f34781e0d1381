/*
 * Defines Value, a tagged value holding a byte, a signed or unsigned integer, a float, a double, a
 * bool, a string, a vector or a map, along with the recursive vector and map aliases. Each kind
 * has its own member rather than sharing a union. Integer-like types share _int, both reals share
 * _double, and members not used by the current type stay at their defaults.
 */
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace cocos2d {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

// A tagged value as stored in property lists.
class Value {
public:
    enum class Type { NONE, BYTE, INTEGER, UNSIGNED, FLOAT, DOUBLE, BOOLEAN, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(unsigned char v) : _type(Type::BYTE), _int(v) {}
    explicit Value(int v) : _type(Type::INTEGER), _int(v) {}
    // Widened to long long, so values above INT_MAX are kept whole in _int.
    explicit Value(unsigned int v) : _type(Type::UNSIGNED), _int(static_cast<long long>(v)) {}
    explicit Value(float v) : _type(Type::FLOAT), _double(v) {}
    explicit Value(double v) : _type(Type::DOUBLE), _double(v) {}
    explicit Value(bool v) : _type(Type::BOOLEAN), _int(v ? 1 : 0) {}
    // A null pointer gives an empty STRING rather than NONE.
    explicit Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}
    explicit Value(const std::string& v) : _type(Type::STRING), _string(v) {}
    explicit Value(const ValueVector& v);
    explicit Value(ValueVector&& v);
    explicit Value(const ValueMap& v);
    explicit Value(ValueMap&& v);

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    int asInt() const;
    unsigned int asUnsignedInt() const { return static_cast<unsigned int>(asInt()); }
    float asFloat() const { return static_cast<float>(asDouble()); }
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    // These return the member whatever the type, so on a non-container they give its empty
    // default.
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    static const Value Null;

private:
    Type _type = Type::NONE;
    long long _int = 0;
    double _double = 0;
    std::string _string;
    ValueVector _vector;
    ValueMap _map;
};

} // namespace cocos2d
