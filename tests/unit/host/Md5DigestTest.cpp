/*
 * Tests the MD5 code both one-shot (Md5Hex) and incrementally (Md5Digest): against the RFC 1321
 * vectors, at the 64-byte block and padding boundaries, with embedded zero bytes, with split
 * updates, and against an independent MD5 for every length up to 1100. Digests are compared as 32
 * upper-case hex digits. An incremental digest is fed with update, then finalize must be called
 * before hexDigest gives any text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "Md5Digest.h"
#include "ReferenceCrypto.h"

namespace {

// One input and its expected upper-case hex digest.
struct Vector {
    std::string input;
    const char* digest;
};

TEST(Md5Digest, Rfc1321TestSuite) {
    const Vector vectors[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Md5Hex(v.input), v.digest) << '"' << v.input << '"';
}

// MD5 pads with one 0x80 byte and an 8-byte length: 55 + 1 + 8 = 64 still fits one block, while 56
// + 1 + 8 = 65 needs a second; 63, 64 and 65 bytes straddle the block's end.
TEST(Md5Digest, PaddingBoundaries) {
    const Vector vectors[] = {
        {std::string(55, 'a'), "EF1772B6DFF9A122358552954AD0DF65"},
        {std::string(56, 'a'), "3B0C8AC703F828B04C6C197006D17218"},
        {std::string(63, 'a'), "B06521F39153D618550606BE297466D5"},
        {std::string(64, 'a'), "014842D480B571495A4A0363793F7367"},
        {std::string(65, 'a'), "C743A45E0D2E6A95CB859ADAE0248435"},
    };
    for (const Vector& v : vectors)
        EXPECT_EQ(Md5Hex(v.input), v.digest) << v.input.size() << " bytes";
}

TEST(Md5Digest, BytesAfterZeroCountAndUpdatesMayBeSplit) {
    // The string's length constructor keeps all five bytes, so the digest must cover the bytes
    // after the zero instead of stopping there.
    EXPECT_NE(Md5Hex(std::string("ab\0cd", 5)), Md5Hex("ab"));

    const std::string text(1000, 'x');
    Md5Digest split;
    // Pieces of 1, 130 and 869 bytes, so updates start and end in the middle of 64-byte blocks.
    split.update(reinterpret_cast<const unsigned char*>(text.data()), 1);
    split.update(reinterpret_cast<const unsigned char*>(text.data()) + 1, 130);
    split.update(reinterpret_cast<const unsigned char*>(text.data()) + 131, text.size() - 131);
    // Until finalize runs, hexDigest gives empty text.
    EXPECT_EQ(split.hexDigest(), "");
    split.finalize();
    const std::string once = split.hexDigest();
    // A second finalize must leave the digest as it was.
    split.finalize();
    EXPECT_EQ(split.hexDigest(), once);
    EXPECT_EQ(once, Md5Hex(text));
    EXPECT_EQ(once.size(), 32u);
    EXPECT_EQ(once.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

// Every length from 0 to 1100 (all block and padding boundaries several times), at an offset that
// leaves the bytes unaligned, one-shot and fed in random pieces, against an independent MD5 (ReferenceCrypto.h).
TEST(Md5Digest, SameAsReferenceForEveryLengthAndSplit) {
    // The fixed seed makes the bytes and the piece sizes the same on every run.
    std::mt19937 random(777);
    // Three leading bytes put the data at an odd offset, and the rest covers the longest length
    // tested.
    std::string bytes(1101 + 3, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    for (size_t length = 0; length <= 1100; ++length) {
        const std::string text = bytes.substr(3, length);
        const std::string expected =
            referenceMd5Hex(reinterpret_cast<const unsigned char*>(bytes.data()) + 3, length);
        ASSERT_EQ(expected.size(), 32u);
        EXPECT_EQ(Md5Hex(text), expected) << length << " bytes";

        Md5Digest pieces;
        for (size_t at = 0; at < length;) {
            // Piece sizes run from 0 to 129, so empty updates occur and must change nothing; min
            // keeps the last piece within the length.
            const size_t piece = std::min<size_t>(length - at, random() % 130);
            pieces.update(reinterpret_cast<const unsigned char*>(bytes.data()) + 3 + at, piece);
            at += piece;
        }
        pieces.finalize();
        EXPECT_EQ(pieces.hexDigest(), expected) << length << " bytes in pieces";
    }
}

} // namespace
