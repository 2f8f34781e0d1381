/*
 * Tests how the script key is found and used. readScriptKeyMaterial prefers the scrambled material
 * in winReCfg.ini and falls back to the xxteaKey string in platformChannel.json, given plain or
 * under one or two scrambled layers. deriveScriptKey maps the material's MD5 digest into
 * build_settings::kScriptKeyAlphabet, salted with the first and last bytes. handOverScriptKey
 * gives the key and sign to FileUtils so the Lua stack can decipher signed chunks. The fixture
 * points the current folder and the search path at a fresh folder and restores both afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildSettings.h"
#include "TestDir.h"
#include "LuaEngine.h"
#include "base/AutoreleasePool.h"
#include "Md5Digest.h"
#include "ScriptKey.h"
#include "base/xxtea.h"
#include "lua_script_key.h"
#include "platform/FileUtils.h"

using cocos2d::FileUtils;

namespace {

// Key material files lie in a fresh folder that is both the current folder and the search path.
class ScriptKeyTest : public ::testing::Test {
  protected:
    // Saves the current folder and search paths, then points both at the fresh folder, so that
    // only files this test writes are found; purging the cache drops lookups that earlier tests
    // resolved elsewhere.
    void SetUp() override {
        _previousDir = std::filesystem::current_path();
        std::filesystem::current_path(_dir.path());
        _previousSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({_dir.path() + "/"});
        FileUtils::getInstance()->purgeCachedEntries();
    }
    // Restores in reverse and also clears the XXTEA key and sign that handOverScriptKey may have
    // installed, so later tests do not see them.
    void TearDown() override {
        std::filesystem::current_path(_previousDir);
        FileUtils::getInstance()->setSearchPaths(_previousSearchPaths);
        FileUtils::getInstance()->purgeCachedEntries();
        FileUtils::getInstance()->cleanupXXTEAKeyAndSign();
    }
    void write(const std::string& name, const std::string& bytes) { _dir.write(name, bytes); }

    TestDir _dir;
    std::filesystem::path _previousDir;
    std::vector<std::string> _previousSearchPaths;
};

// The expected key: the digest mapped with two given salts, which lets a test pick the salts
// itself.
std::string mapped(const std::string& digest, int first, int last) {
    std::string key = digest;
    const int salts[2] = {first, last};
    mapDigestToKeyAlphabet(key, salts, 2);
    return key;
}

// With both files present, the ini's material is taken.
TEST_F(ScriptKeyTest, IniMaterialWinsOverPlatformChannel) {
    write("winReCfg.ini", scrambleKeyMaterial("ini-material"));
    write("platformChannel.json", R"({"xxteaKey":"json-material"})");
    EXPECT_EQ(readScriptKeyMaterial(), "ini-material");
}

// Each case checks both the file read and findScriptKeyInJson on the same text; a number member, a
// missing member, an array at the top level, or text that is neither JSON nor a scrambled layer
// all give empty material.
TEST_F(ScriptKeyTest, PlatformChannelForms) {
    const std::string plain = R"({"channel":7,"xxteaKey":"json-material"})";
    struct Case {
        const char* what;
        std::string json;
        std::string material;
    } cases[] = {
        {"plain object", plain, "json-material"},
        {"one layer", scrambleKeyMaterial(plain), "json-material"},
        {"two layers", scrambleKeyMaterial(scrambleKeyMaterial(plain)), "json-material"},
        {"number member", R"({"xxteaKey":12345})", ""},
        {"no member", R"({"other":"x"})", ""},
        {"array, not object", R"(["xxteaKey","x"])", ""},
        {"neither JSON nor a layer", "\x01\x02 not base64 \x03", ""},
    };
    for (const Case& c : cases) {
        write("platformChannel.json", c.json);
        // The same file name is rewritten each time, so the cached entries are purged before each
        // read.
        FileUtils::getInstance()->purgeCachedEntries();
        EXPECT_EQ(readScriptKeyMaterial(), c.material) << c.what;
        EXPECT_EQ(findScriptKeyInJson(c.json), c.material) << c.what;
    }
}

TEST_F(ScriptKeyTest, NoFilesGiveEmptyMaterial) {
    EXPECT_EQ(readScriptKeyMaterial(), "");
    // An ini that yields nothing leaves the way open for the JSON file.
    write("winReCfg.ini", "");
    write("platformChannel.json", R"({"xxteaKey":"fallback"})");
    EXPECT_EQ(readScriptKeyMaterial(), "fallback");
}

// Material with a zero byte inside: the digest and the salts use all five bytes ('a' first, 'd'
// last), while the sign handed to FileUtils is only "ab".
TEST_F(ScriptKeyTest, MaterialWithZeroByteIsDigestedWholeButSignsOnlyItsStart) {
    const std::string material("ab\0cd", 5);
    write("winReCfg.ini", scrambleKeyMaterial(material));
    ASSERT_EQ(readScriptKeyMaterial(), material);
    const std::string key = deriveScriptKey(material);
    EXPECT_EQ(key, mapped(Md5Hex(material), 'a', 'd'));
    EXPECT_NE(key, deriveScriptKey("ab"));

    // After the hand-over, a head starting with "ab" counts as signed, while one starting with
    // "ax" does not.
    handOverScriptKey();
    const unsigned char signedByStart[] = {'a', 'b', 'x', 'y'};
    const unsigned char other[] = {'a', 'x', 'b', 'y'};
    EXPECT_TRUE(FileUtils::getInstance()->isEncryptoHead(signedByStart, sizeof signedByStart));
    EXPECT_FALSE(FileUtils::getInstance()->isEncryptoHead(other, sizeof other));

    // The Lua stack deciphers a chunk signed with "ab" under the whole material's key.
    const std::string script = "keyTestResult = 6 * 7";
    // The chunk is built as the loader expects it: the sign "ab" followed by the XXTEA cipher of
    // the script under the derived key.
    xxtea_long length = 0;
    unsigned char* cipher = xxtea_encrypt(
        reinterpret_cast<const unsigned char*>(script.data()), static_cast<xxtea_long>(script.size()),
        reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &length);
    ASSERT_NE(cipher, nullptr);
    const std::string chunk = "ab" + std::string(reinterpret_cast<const char*>(cipher), length);
    // The cipher buffer is copied into the chunk first and then released with std::free.
    std::free(cipher);
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Loading must strip the sign and decipher the rest; running the chunk sets keyTestResult to 6
    // * 7 = 42.
    ASSERT_EQ(stack->luaLoadBuffer(L, chunk.data(), static_cast<int>(chunk.size()), "enciphered"), 0);
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
    lua_getglobal(L, "keyTestResult");
    EXPECT_EQ(lua_tointeger(L, -1), 42);
    lua_pop(L, 1);
    cocos2d::LuaEngine::destroyInstance();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

// 200000 levels of nesting come before the wanted member; the reader must skip them and still find
// xxteaKey after them.
TEST(ScriptKeyDerivation, DeeplyNestedJsonIsReadWithoutExhaustingTheStack) {
    const int depth = 200000;
    const std::string text =
        R"({"deep": )" + std::string(depth, '[') + std::string(depth, ']') + R"(, "xxteaKey": "material"})";
    EXPECT_EQ(findScriptKeyInJson(text), "material");
}

// For ordinary material, bytes of 0x80 and above, and empty material, the key has 32 characters,
// one per hex digit of the digest, all taken from the alphabet.
TEST(ScriptKeyDerivation, KeyIsDrawnFromTheAlphabet) {
    const std::string alphabet = build_settings::kScriptKeyAlphabet;
    for (const std::string& material : {std::string("material"), std::string("\x80mid\xff"), std::string()}) {
        const std::string key = deriveScriptKey(material);
        ASSERT_EQ(key.size(), 32u);
        EXPECT_EQ(key.find_first_not_of(alphabet), std::string::npos) << key;
    }
}

TEST(ScriptKeyDerivation, SaltsFromFirstAndLastByte) {
    const std::string digest = Md5Hex("first..last");
    // 'f' and 't' are the first and last bytes of "first..last".
    EXPECT_EQ(deriveScriptKey("first..last"), mapped(digest, 'f', 't'));
    // Same digest, other salts: a different key.
    EXPECT_NE(mapped(digest, 'f', 't'), mapped(digest, 'g', 't'));
    EXPECT_NE(mapped(digest, 'f', 't'), mapped(digest, 'f', 'u'));
}

TEST(ScriptKeyDerivation, IndexOfANegativeSaltIsFoldedIntoTheAlphabet) {
    const char* alphabet = build_settings::kScriptKeyAlphabet;
    // 'A' is 0x41: (-1 ^ 0x41) = -66, -66 mod 63 = -3, folded to 60. 'B' is 0x42: (5 ^ 0x42) = 71, 71 mod 63
    // = 8.
    std::string digest = "AB";
    const int salts[2] = {-1, 5};
    mapDigestToKeyAlphabet(digest, salts, 2);
    EXPECT_EQ(digest, std::string() + alphabet[60] + alphabet[8]);

    // A material whose first and last bytes are 0x80 or above salts with -128 and -1.
    const std::string material = "\x80middle\xff";
    EXPECT_EQ(deriveScriptKey(material), mapped(Md5Hex(material), -128, -1));
}

// With empty material both salts are 0, so each index is just the digit's byte mod 63: the digest
// begins with 'D', 0x44 = 68, and 68 mod 63 = 5 selects kScriptKeyAlphabet[5].
TEST(ScriptKeyDerivation, EmptyMaterialSaltsWithZero) {
    const std::string digest = Md5Hex("");
    std::string expected;
    for (char c : digest)
        expected += build_settings::kScriptKeyAlphabet[static_cast<unsigned char>(c) % 63];
    EXPECT_EQ(deriveScriptKey(""), expected);
}

} // namespace
