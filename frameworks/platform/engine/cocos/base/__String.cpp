/*
 * Creates autoreleased __String objects and reads their text as numbers with atoi and atof, which
 * give 0 for text that does not start with a number.
 */
#include "base/__String.h"

#include <cstdlib>

namespace cocos2d {

__String* __String::create(const std::string& str) {
    auto* result = new __String(str);
    result->autorelease();
    return result;
}

int __String::intValue() const {
    return std::atoi(_string.c_str());
}

double __String::doubleValue() const {
    return std::atof(_string.c_str());
}

} // namespace cocos2d
