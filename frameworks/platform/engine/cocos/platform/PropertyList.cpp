/*
 * Reads XML property lists into Value trees and writes Value trees back as property-list text,
 * using pugixml. Reading starts in rootElement, which parses the bytes, refuses documents nested
 * too deep and picks the root element. parseNode then recurses through parseDict and parseArray,
 * choosing each value's type from its element name. Writing goes the other way: serialize builds
 * the declaration, doctype and <plist> element, writeValue and writeMap recurse over the values,
 * and StringWriter gathers pugixml's output into one string. Each public parse keeps its pugi
 * document alive while the nodes taken from it are read.
 */
#include "platform/PropertyList.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <pugixml.hpp>
#include <vector>

namespace cocos2d {

namespace {

Value parseNode(const pugi::xml_node& node);

// Pairs each <key> element with the next element after it, skipping text and comments in between.
// A key that appears twice keeps its last value. Elements that are not <key> and do not follow one
// are ignored.
ValueMap parseDict(const pugi::xml_node& dict) {
    ValueMap map;
    for (pugi::xml_node child = dict.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || std::string(child.name()) != "key") {
            continue;
        }
        pugi::xml_node value = child.next_sibling();
        while (value && value.type() != pugi::node_element) {
            value = value.next_sibling();
        }
        // A trailing <key> with no value element after it ends the dict.
        if (!value) {
            break;
        }
        map[child.text().get()] = parseNode(value);
        // Moves the cursor onto the value, so the loop's next_sibling steps past it to the
        // following key.
        child = value;
    }
    return map;
}

// Keeps every element child in order; text and comment nodes between items are dropped.
ValueVector parseArray(const pugi::xml_node& array) {
    ValueVector vector;
    for (pugi::xml_node child = array.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            vector.push_back(parseNode(child));
        }
    }
    return vector;
}

// Picks the Value type from the element name. Any name it does not know is read as a string of the
// element's text.
Value parseNode(const pugi::xml_node& node) {
    const std::string name = node.name();
    if (name == "dict") {
        return Value(parseDict(node));
    }
    if (name == "array") {
        return Value(parseArray(node));
    }
    if (name == "integer") {
        // Text that is not a number reads as 0. A value outside int's range is clamped to it:
        // "3000000000" becomes 2147483647.
        const long long v = std::strtoll(node.text().get(), nullptr, 10);
        const long long clamped = std::max<long long>(
            std::numeric_limits<int>::min(), std::min<long long>(std::numeric_limits<int>::max(), v));
        return Value(static_cast<int>(clamped));
    }
    if (name == "real") {
        return Value(std::strtod(node.text().get(), nullptr));
    }
    if (name == "true") {
        return Value(true);
    }
    if (name == "false") {
        return Value(false);
    }
    // <string>, <date> and <data> keep their text.
    return Value(std::string(node.text().get()));
}

// Values nest no deeper than this; a deeper file is refused whole (read as empty), since the
// reading recursion would otherwise exhaust the stack.
constexpr int kMaxNesting = 512;

// Walks the whole tree depth first without recursion, so the check itself cannot run out of stack.
// Going down to a first child adds one to the depth, and climbing back to a parent takes one off.
// A text node counts too, so <integer>5</integer> reaches one level below its element.
bool nestsTooDeep(const pugi::xml_node& root) {
    int depth = 0;
    pugi::xml_node node = root;
    while (node) {
        pugi::xml_node child = node.first_child();
        if (child) {
            if (++depth > kMaxNesting) return true;
            node = child;
            continue;
        }
        // Climbs until a node with a next sibling is found, or until the walk is back at the root.
        while (node && node != root && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (!node || node == root) break;
        node = node.next_sibling();
    }
    return false;
}

// Returns a null node when the data is null, empty, not well-formed XML or nested too deep.
// Otherwise it returns the first element inside <plist>; when there is no <plist>, it returns the
// first element of the document, so a bare <dict> document also reads.
pugi::xml_node rootElement(pugi::xml_document& doc, const char* data, size_t size) {
    // Texts are taken byte for byte: with XML's line-end rewriting a key written with "\r" would read
    // back as another key.
    constexpr unsigned kParse = (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol;
    if (!data || size == 0 || !doc.load_buffer(data, size, kParse)) {
        return pugi::xml_node();
    }
    if (nestsTooDeep(doc)) return pugi::xml_node();
    pugi::xml_node plist = doc.child("plist");
    pugi::xml_node parent = plist ? plist : doc;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            return child;
        }
    }
    return pugi::xml_node();
}

void writeValue(pugi::xml_node parent, const Value& value);

// Null values are dropped before writing. A <key> without a value would make parseDict take the
// next <key> element as that value. Keys are written in sorted byte order, so the output does not
// depend on the order the map yields them in.
void writeMap(pugi::xml_node dict, const ValueMap& map) {
    std::vector<const std::pair<const std::string, Value>*> entries;
    for (const auto& entry : map) {
        if (!entry.second.isNull()) {
            entries.push_back(&entry);
        }
    }
    std::sort(entries.begin(), entries.end(), [](auto* l, auto* r) { return l->first < r->first; });
    for (const auto* entry : entries) {
        dict.append_child("key").text().set(entry->first.c_str());
        writeValue(dict, entry->second);
    }
}

// A NONE value writes nothing. A null item inside an array therefore disappears, and [1, null, 2]
// reads back as [1, 2].
void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.getType()) {
    case Value::Type::BYTE:
    case Value::Type::INTEGER:
    case Value::Type::UNSIGNED:
        parent.append_child("integer").text().set(value.asString().c_str());
        break;
    case Value::Type::FLOAT:
    case Value::Type::DOUBLE: {
        const double d = value.asDouble();
        char text[64];
        // Property lists have no text for infinities or NaN.
        std::snprintf(text, sizeof text, "%.17g", std::isfinite(d) ? d : 0.0);
        parent.append_child("real").text().set(text);
        break;
    }
    case Value::Type::BOOLEAN:
        parent.append_child(value.asBool() ? "true" : "false");
        break;
    case Value::Type::STRING:
        parent.append_child("string").text().set(value.asString().c_str());
        break;
    case Value::Type::VECTOR: {
        pugi::xml_node array = parent.append_child("array");
        for (const Value& item : value.asValueVector()) {
            writeValue(array, item);
        }
        break;
    }
    case Value::Type::MAP:
        writeMap(parent.append_child("dict"), value.asValueMap());
        break;
    case Value::Type::NONE:
        break;
    }
}

// Appends each chunk pugixml emits to one string.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace

// A document whose root element is anything but <dict>, an <array> for example, gives an empty
// map.
ValueMap PropertyList::parseMap(const char* data, size_t size) {
    pugi::xml_document doc;
    pugi::xml_node root = rootElement(doc, data, size);
    return root && std::string(root.name()) == "dict" ? parseDict(root) : ValueMap();
}

ValueVector PropertyList::parseVector(const char* data, size_t size) {
    pugi::xml_document doc;
    pugi::xml_node root = rootElement(doc, data, size);
    return root && std::string(root.name()) == "array" ? parseArray(root) : ValueVector();
}

// A NONE root gives a document with an empty <plist>. The output is UTF-8, indented with tabs.
std::string PropertyList::serialize(const Value& root) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_doctype)
        .set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    StringWriter writer;
    doc.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writer.text;
}

} // namespace cocos2d
