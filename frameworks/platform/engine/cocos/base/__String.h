/*
 * Declares __String, a Ref holding a std::string. isEqual compares by text and treats a null
 * argument as unequal; length is the byte count.
 */
#pragma once

#include <string>

#include "base/Ref.h"

namespace cocos2d {

class __String : public Ref {
public:
    explicit __String(const std::string& str = "") : _string(str) {}
    static __String* create(const std::string& str);
    const char* getCString() const { return _string.c_str(); }
    unsigned int length() const { return static_cast<unsigned int>(_string.length()); }
    int intValue() const;
    double doubleValue() const;
    bool isEqual(const __String* other) const { return other && _string == other->_string; }

    std::string _string;
};

} // namespace cocos2d
