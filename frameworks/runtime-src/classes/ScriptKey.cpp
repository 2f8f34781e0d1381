/*
 * Finds the script-key material and turns it into the key. readScriptKeyMaterial tries the
 * scrambled file first and falls back to the JSON file, whose text may be wrapped in any number of
 * scrambled layers that findScriptKeyInJson peels off recursively. deriveScriptKey hashes the
 * material with MD5 and maps each hex digit into the key alphabet, using the material's first and
 * last bytes as salts. scrambleKeyMaterial does the reverse of one unscramble layer, Base64 first
 * and then the mask.
 */
#include "ScriptKey.h"

#include <cstdio>
#include <cstdlib>

#include <rapidjson/document.h>

#include "BuildSettings.h"
#include "Md5Digest.h"
#include "base/base64.h"
#include "platform/FileUtils.h"

namespace {

// XOR is its own inverse, so this one function both applies and removes the mask. Each byte is
// masked on its own, so the length never changes.
void applyMask(std::string& bytes) {
    for (char& c : bytes)
        c = static_cast<char>(static_cast<unsigned char>(c) ^ build_settings::kScriptKeyMask);
}

// Undoes one layer: mask, then Base64. Empty when nothing decodes.
std::string unscramble(std::string bytes) {
    applyMask(bytes);
    // free accepts null, so the release below is right whether or not base64Decode handed back a
    // buffer.
    unsigned char* decoded = nullptr;
    const int length = base64Decode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    static_cast<unsigned int>(bytes.size()), &decoded);
    std::string result;
    if (decoded && length > 0)
        result.assign(reinterpret_cast<const char*>(decoded), static_cast<std::size_t>(length));
    std::free(decoded);
    return result;
}

// A missing or unreadable file gives empty bytes. unscramble turns those into empty material,
// which starts the JSON fallback. Reading is binary, in 4 KiB chunks, until fread returns 0.
std::string readWholeFile(const std::string& name) {
    std::string bytes;
    FILE* file = std::fopen(cocos2d::FileUtils::getInstance()->getSuitableFOpen(name).c_str(), "rb");
    if (!file) return bytes;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

} // namespace

// Each failed parse removes one layer and retries. The recursion ends when a layer parses as JSON
// or when unscrambling yields nothing. Base64 decoding shrinks the text to about three quarters,
// so the depth is bounded by the input length.
std::string findScriptKeyInJson(const std::string& text) {
    rapidjson::Document doc;
    // Iterative: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        const std::string inner = unscramble(text);
        return inner.empty() ? std::string() : findScriptKeyInJson(inner);
    }
    // Valid JSON that is no object holds no material.
    if (!doc.IsObject()) return std::string();
    const auto member = doc.FindMember("xxteaKey");
    if (member == doc.MemberEnd() || !member->value.IsString()) return std::string();
    // The length is passed explicitly, so a key that contains zero bytes is kept whole.
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

std::string readScriptKeyMaterial() {
    // The file in the current folder wins. The JSON is only read when that file is missing or
    // decodes to nothing.
    std::string material = unscramble(readWholeFile("winReCfg.ini"));
    if (material.empty()) {
        const std::string json = cocos2d::FileUtils::getInstance()->getStringFromFile("platformChannel.json");
        if (!json.empty()) {
            std::string found = findScriptKeyInJson(json);
            if (!found.empty()) material = std::move(found);
        }
    }
    return material;
}

// Salts are used in turn as i % count; with two salts, even positions use the first and odd
// positions the second. Example: salt -3 and digit '7' (55) XOR to -54. The C++ remainder keeps
// the sign, so size is added before the second modulo, which brings the index into 0..size-1.
void mapDigestToKeyAlphabet(std::string& digest, const int* salts, int count) {
    const int size = build_settings::kScriptKeyAlphabetSize;
    for (std::size_t i = 0; i < digest.size(); ++i) {
        const int c = static_cast<unsigned char>(digest[i]);
        // A negative salt (a material byte of 0x80 or above) gives a negative remainder; fold it up.
        const int index = ((salts[i % count] ^ c) % size + size) % size;
        digest[i] = build_settings::kScriptKeyAlphabet[index];
    }
}

std::string deriveScriptKey(const std::string& material) {
    // Md5Hex yields 32 upper-case hex digits, so the key always has 32 characters.
    std::string key = Md5Hex(material);
    // Empty material has no first or last byte: both salts are 0.
    int salts[2] = {0, 0};
    if (!material.empty()) {
        // The cast through signed char makes material bytes of 0x80 or above into negative salts.
        salts[0] = static_cast<signed char>(material.front());
        salts[1] = static_cast<signed char>(material.back());
    }
    mapDigestToKeyAlphabet(key, salts, 2);
    return key;
}

std::string scrambleKeyMaterial(const std::string& material) {
    char* encoded = nullptr;
    const int length = base64Encode(reinterpret_cast<const unsigned char*>(material.data()),
                                    static_cast<unsigned int>(material.size()), &encoded);
    std::string result;
    if (encoded && length > 0) result.assign(encoded, static_cast<std::size_t>(length));
    std::free(encoded);
    // The mask is applied after encoding, so unscramble, which masks and then decodes, undoes
    // exactly this step.
    applyMask(result);
    return result;
}
