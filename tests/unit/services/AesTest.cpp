/*
 * Tests AESEncrypt and the Lua globals AesCipher and AesInvCipher against the FIPS-197 vector and
 * an independent AES-128 ECB reference. AESEncrypt is checked block by block with Cipher and
 * InvCipher, and over buffers with CipherBuffer and InvCipherBuffer. The Lua globals exchange
 * 16-byte blocks as byte lists, which are decimal numbers that each end in a comma. AesCipher
 * given only a key encrypts the built-in block from the build settings. AesInvCipher decrypts its
 * data text under its key text. The Lua cases run in a LuaEngineTest state, and each one requires
 * exactly one result.
 */
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../lua/LuaTestSupport.h"
#include "AESEncrypt.h"
#include "BuildSettings.h"
#include "ReferenceCrypto.h"
#include "lua_aes.h"

namespace {

using Block = std::vector<unsigned char>;

// Reads two hex digits at a time, so a trailing odd digit is dropped: "0a1" gives {10}, and ""
// gives an empty block.
Block hexBytes(const char* hex) {
    Block bytes;
    for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    return bytes;
}

// The byte list of bytes: "%d," for each.
std::string byteList(const Block& bytes) {
    // Every number, including the last, gets its comma: {1, 255} gives "1,255,". The Lua globals
    // need that form, because a final number without a comma is not read.
    std::string text;
    for (unsigned char b : bytes)
        text += std::to_string(b) + ",";
    return text;
}

// AES-128 in ECB mode without padding from an independent implementation (ReferenceCrypto.h).
Block reference(const Block& key, const Block& data, bool encrypt) {
    // The size check catches reference output of the wrong length here, where it shows plainly,
    // instead of as a confusing block mismatch later.
    Block out = referenceAes128Ecb(key, data, encrypt);
    EXPECT_EQ(out.size(), data.size());
    return out;
}

// Copies the first 16 bytes of the build setting. This is the block that AesCipher encrypts when
// it is given only a key.
const Block kBuiltin(build_settings::kAesBuiltinBlock, build_settings::kAesBuiltinBlock + 16);

// FIPS-197 Appendix C.1.
const Block kFipsKey = hexBytes("000102030405060708090a0b0c0d0e0f");
const Block kFipsPlain = hexBytes("00112233445566778899aabbccddeeff");
const Block kFipsCipher = hexBytes("69c4e0d86a7b0430d8cdb78070b4c55a");

// An in-place round trip must give the published cipher text and then the plain text back.
TEST(AESEncrypt, ReproducesFips197AppendixC1) {
    AESEncrypt aes(kFipsKey.data());
    Block block = kFipsPlain;
    aes.Cipher(block.data());
    EXPECT_EQ(block, kFipsCipher);
    aes.InvCipher(block.data());
    EXPECT_EQ(block, kFipsPlain);
}

TEST(AESEncrypt, AgreesWithTheReferenceOnRandomKeysBlocksAndBuffers) {
    // A fixed seed makes the 200 cases the same on every run, so a failing case index can be
    // reproduced.
    std::mt19937 random(20240305);
    auto randomBytes = [&](size_t n) {
        Block bytes(n);
        for (auto& b : bytes)
            b = static_cast<unsigned char>(random());
        return bytes;
    };
    for (int i = 0; i < 200; ++i) {
        const Block key = randomBytes(16);
        const Block data = randomBytes(16);
        AESEncrypt aes(key.data());
        Block block = data;
        aes.Cipher(block.data());
        ASSERT_EQ(block, reference(key, data, true)) << "case " << i;
        block = data;
        aes.InvCipher(block.data());
        ASSERT_EQ(block, reference(key, data, false)) << "case " << i;

        // Buffers: each block on its own; a length inside the last block still treats it whole.
        const Block buffer = randomBytes(48);
        Block work = buffer;
        // Length 40 ends inside the third block (bytes 32 to 47), so all 48 bytes are encrypted
        // and must match the reference over three blocks.
        aes.CipherBuffer(work.data(), 40);
        ASSERT_EQ(work, reference(key, buffer, true)) << "case " << i;
        // 33 also reaches into the third block, so all three blocks are decrypted and the original
        // buffer comes back.
        aes.InvCipherBuffer(work.data(), 33);
        ASSERT_EQ(work, buffer) << "case " << i;
    }
}

TEST(AESEncrypt, BufferLengthZeroIsTheTextWithItsZero) {
    const Block key = hexBytes("2b7e151628aed2a6abf7158809cf4f3c");
    AESEncrypt aes(key.data());
    // 20 characters and the zero: two blocks; the third stays as it was.
    unsigned char buffer[48] = "twenty characters...";
    Block original(buffer, buffer + 48);
    aes.CipherBuffer(buffer, 0);
    // The expected result is the first 32 bytes encrypted as two blocks, followed by the untouched
    // third block.
    Block expected = reference(key, Block(original.begin(), original.begin() + 32), true);
    expected.insert(expected.end(), original.begin() + 32, original.end());
    EXPECT_EQ(Block(buffer, buffer + 48), expected);
    aes.InvCipherBuffer(buffer, 0); // below 1: nothing
    EXPECT_EQ(Block(buffer, buffer + 48), expected);
    // Decrypting exactly the two encrypted blocks restores all 48 bytes.
    aes.InvCipherBuffer(buffer, 32);
    EXPECT_EQ(Block(buffer, buffer + 48), original);
}

class AesGlobals : public LuaEngineTest {
  protected:
    // Pushes the globals table so that registerAesFunctions finds it on top of the stack. The pop
    // afterwards leaves the stack as LuaEngineTest left it.
    void SetUp() override {
        LuaEngineTest::SetUp();
        lua_getfield(L, LUA_GLOBALSINDEX, "_G");
        registerAesFunctions(L);
        lua_pop(L, 1);
    }
    // The one result of a call given as Lua source, e.g. "AesCipher('1,')".
    std::string call(const std::string& expression) {
        // The table constructor gathers every result, and the assert fails the run unless there is
        // exactly one. A non-empty error from run then fails the case.
        const std::string code = "result = {" + expression + "}; assert(#result == 1); result = result[1]";
        const std::string error = run(code);
        EXPECT_EQ(error, "") << expression;
        lua_getglobal(L, "result");
        // lua_isstring also accepts numbers. A result that is neither a string nor a number
        // becomes "(no string)", so the comparison fails visibly.
        std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no string)";
        lua_pop(L, 1);
        return text;
    }
    // Single quotes are enough, because the texts passed here contain only digits, commas, minus
    // signs and spaces.
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
};

// The first check decrypts the FIPS cipher text. The second encrypts the built-in block under the
// FIPS key.
TEST_F(AesGlobals, ReproduceFips197AppendixC1AndTheBuiltinBlock) {
    EXPECT_EQ(call("AesInvCipher(" + quoted(byteList(kFipsKey)) + ", " + quoted(byteList(kFipsCipher)) + ")"),
              byteList(kFipsPlain));
    EXPECT_EQ(call("AesCipher(" + quoted(byteList(kFipsKey)) + ")"),
              byteList(reference(kFipsKey, kBuiltin, true)));
    // Decrypting what AesCipher gave returns the built-in block; extra arguments are ignored.
    EXPECT_EQ(call("AesInvCipher('0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,', AesCipher(" +
                   quoted(byteList(kFipsKey)) + ", 'extra'), 'more')"),
              byteList(kBuiltin));
}

TEST_F(AesGlobals, AgreeWithTheReferenceOnRandomKeysAndBlocks) {
    // The fixed seed gives the same 100 cases each run. Each case checks both globals under the
    // same random key.
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i) {
        Block key(16), data(16);
        for (auto& b : key)
            b = static_cast<unsigned char>(random());
        for (auto& b : data)
            b = static_cast<unsigned char>(random());
        ASSERT_EQ(call("AesCipher(" + quoted(byteList(key)) + ")"), byteList(reference(key, kBuiltin, true)));
        ASSERT_EQ(call("AesInvCipher(" + quoted(byteList(key)) + ", " + quoted(byteList(data)) + ")"),
                  byteList(reference(key, data, false)));
    }
}

TEST_F(AesGlobals, ReadByteListsByTheirRule) {
    // Each text as a key, against the 16 bytes it must read as.
    struct Case {
        const char* text;
        Block bytes;
    };
    Block twenty;
    std::string twentyText;
    for (int i = 1; i <= 20; ++i)
        twentyText += std::to_string(i) + ",";
    for (int i = 1; i <= 16; ++i)
        twenty.push_back(static_cast<unsigned char>(i));
    const Case cases[] = {
        {"1,2,3", {1, 2}}, // the last number has no comma after it
        {"1,2,3,", {1, 2, 3}}, {"", {}},
        {"256,300,", {0, 44}},                               // modulo 256
        {"-1,", {227}},                                      // '-' is 45 - 48 = -3: -3 * 10 + 1 = -29 = 227
        {" 7,", {103}},                                      // ' ' is 32 - 48 = -16: -160 + 7 = 103
        {"9,,9,", {9, 0, 9}},  {twentyText.c_str(), twenty}, // only the first 16 numbers
    };
    const Block data = hexBytes("00112233445566778899aabbccddeeff");
    for (const Case& c : cases) {
        // Fewer than 16 numbers leave the remaining key bytes zero, so the expected key is padded
        // with zeros.
        Block key = c.bytes;
        key.resize(16, 0);
        EXPECT_EQ(call("AesInvCipher(" + quoted(c.text) + ", " + quoted(byteList(data)) + ")"),
                  byteList(reference(key, data, false)))
            << "key text '" << c.text << "'";
        // The same rule reads the data text.
        EXPECT_EQ(call("AesInvCipher(" + quoted(byteList(kFipsKey)) + ", " + quoted(c.text) + ")"),
                  byteList(reference(kFipsKey, key, false)))
            << "data text '" << c.text << "'";
    }
    // Numbers count as their text, anything else as the empty text.
    const Block zero(16, 0);
    // The numbers become the texts "5" and "7". Neither has a comma, so no byte is read, and both
    // key and data are all zero.
    EXPECT_EQ(call("AesInvCipher(5, 7)"), byteList(reference(zero, zero, false)));
    EXPECT_EQ(call("AesInvCipher({}, nil)"), byteList(reference(zero, zero, false)));
    // With no arguments, the empty key text gives a zero key, which encrypts the built-in block.
    EXPECT_EQ(call("AesCipher()"), byteList(reference(zero, kBuiltin, true)));
}

TEST_F(AesGlobals, WriteExactlySixteenNumbersEachWithItsComma) {
    // The block that decrypts to sixteen zeros under the FIPS key, and one to sixteen 255s.
    const Block zeros(16, 0), full(16, 255);
    // The blocks that decrypt to all 0 and all 255 exercise the shortest and the longest numbers.
    // The output must still be exactly sixteen numbers, each with a trailing comma.
    EXPECT_EQ(call("AesInvCipher(" + quoted(byteList(kFipsKey)) + ", " +
                   quoted(byteList(reference(kFipsKey, zeros, true))) + ")"),
              "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    EXPECT_EQ(call("AesInvCipher(" + quoted(byteList(kFipsKey)) + ", " +
                   quoted(byteList(reference(kFipsKey, full, true))) + ")"),
              "255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,255,");
}

} // namespace
