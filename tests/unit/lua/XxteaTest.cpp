/*
 * Tests for xxtea_encrypt and xxtea_decrypt. One test checks the encryption against a reference
 * block routine, and others check round trips, key handling and refusal of bad input. Encryption
 * pads the text with zeros to whole 32-bit words and adds its length as a final word, so n bytes
 * become ((n + 3) / 4 + 1) * 4. Decryption gives null when its input is not whole words or the
 * recovered length word doesn't fit. The helpers copy the malloc'd results into strings and free
 * them.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/xxtea.h"

namespace {

// The published block form of XXTEA (corrected Block TEA, Wheeler and Needham), encoding direction.
void referenceBtea(uint32_t* v, int n, const uint32_t key[4]) {
    const uint32_t delta = 0x9e3779b9;
    uint32_t y, z, sum = 0;
    // The round count falls as blocks grow: n = 5 gives 6 + 10 = 16 rounds.
    unsigned rounds = 6 + 52 / n;
    z = v[n - 1];
    do {
        sum += delta;
        // e, together with the word position, picks which of the four key words mixes into each
        // step.
        const unsigned e = (sum >> 2) & 3;
        unsigned p;
        for (p = 0; p < static_cast<unsigned>(n - 1); p++) {
            y = v[p + 1];
            z = v[p] += (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
        }
        y = v[0];
        // After the loop p equals n - 1, and the last word is mixed with v[0] as its neighbour,
        // which closes the cycle.
        z = v[n - 1] += (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
    } while (--rounds);
}

std::string encrypt(const std::string& plain, const std::string& key) {
    xxtea_long len = 0;
    unsigned char* out = xxtea_encrypt(
        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<xxtea_long>(plain.size()),
        reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &len);
    std::string result(reinterpret_cast<char*>(out), len);
    free(out);
    return result;
}

// Null result as "<null>".
std::string decrypt(const std::string& cipher, const std::string& key) {
    xxtea_long len = 0;
    unsigned char* out = xxtea_decrypt(
        reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<xxtea_long>(cipher.size()),
        reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &len);
    // "<null>" is none of the plaintexts used here, so it marks a refused input.
    if (!out) return "<null>";
    std::string result(reinterpret_cast<char*>(out), len);
    free(out);
    return result;
}

} // namespace

TEST(Xxtea, MatchesTheReferenceBlockCipherWithTheLengthAsLastWord) {
    const std::string key = "0123456789abcdefIGNORED";
    const std::string plain = "print('hello')"; // 14 bytes: 4 words with padding, then the length word
    const std::string cipher = encrypt(plain, key);
    // 16 bytes of padded text plus a 4-byte length word give 20 bytes.
    ASSERT_EQ(cipher.size(), 20u);

    // Zero-initialising supplies the two padding bytes after the 14 copied ones.
    uint32_t words[5] = {0};
    memcpy(words, plain.data(), plain.size()); // little-endian host
    words[4] = static_cast<uint32_t>(plain.size());
    uint32_t k[4];
    // Only the first 16 key bytes are taken; the text after them is meant to have no effect.
    memcpy(k, key.data(), 16);
    referenceBtea(words, 5, k);
    // A byte-for-byte match shows that the library lays out the words, including the length word,
    // as the reference does on this host.
    EXPECT_EQ(0, memcmp(words, cipher.data(), 20));
}

TEST(Xxtea, RoundTripsEveryLengthAndKeyLength) {
    // Lengths 0 to 41 cover every remainder modulo 4. Length 0 still yields 4 bytes (the length
    // word alone), and length 14 yields 20.
    for (size_t keyLen : {1u, 5u, 16u, 32u}) {
        const std::string key = std::string("KEYkeyKEYkeyKEYkeyKEYkeyKEYkeyKE").substr(0, keyLen);
        for (size_t n = 0; n <= 41; ++n) {
            std::string plain;
            for (size_t i = 0; i < n; ++i)
                plain.push_back(static_cast<char>(i * 37 + 1));
            const std::string cipher = encrypt(plain, key);
            EXPECT_EQ(cipher.size(), ((n + 3) / 4 + 1) * 4) << n;
            EXPECT_EQ(decrypt(cipher, key), plain) << "key " << keyLen << " length " << n;
        }
    }
}

TEST(Xxtea, KeyPaddedWithZerosAndCutAtSixteenBytes) {
    const std::string plain = "same text";
    // A 3-byte key behaves like the same bytes zero-padded to 16.
    EXPECT_EQ(encrypt(plain, "abc"), encrypt(plain, std::string("abc\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
    // Bytes past the sixteenth are ignored, while the next line shows that the sixteenth byte
    // still matters.
    EXPECT_EQ(encrypt(plain, "0123456789abcdefXYZ"), encrypt(plain, "0123456789abcdef"));
    EXPECT_NE(encrypt(plain, "0123456789abcdeX"), encrypt(plain, "0123456789abcdef"));
}

TEST(Xxtea, RefusesWhatIsNoCiphertext) {
    const std::string key = "0123456789abcdef";
    // Empty input is refused, although encrypting empty text yields a 4-byte result.
    EXPECT_EQ(decrypt("", key), "<null>");
    EXPECT_EQ(decrypt("abc", key), "<null>");     // not whole words
    EXPECT_EQ(decrypt("abcdefg", key), "<null>"); // not whole words
    const std::string cipher = encrypt("a longer text of some thirty bytes", key);
    EXPECT_EQ(decrypt(cipher, "another key 1234"), "<null>"); // the length word does not fit
}
