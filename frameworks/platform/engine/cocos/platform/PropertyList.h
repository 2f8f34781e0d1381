#pragma once

#include <string>

#include "base/Value.h"

namespace cocos2d {

// XML property lists (as Python's plistlib and Apple's tools read them) to and from values.
class PropertyList {
public:
    // The root <dict> (or <array>) of a document; empty when the text is no property list.
    static ValueMap parseMap(const char* data, size_t size);
    static ValueVector parseVector(const char* data, size_t size);
    // A whole document; keys are written in sorted order, null values are left out.
    static std::string serialize(const Value& root);
};

} // namespace cocos2d
