#include "AESEncrypt.h"

#include <cstring>

namespace {

// The substitution box of FIPS-197 (Figure 7).
constexpr unsigned char kSBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// The inverse substitution box of FIPS-197 (Figure 14).
constexpr unsigned char kInvSBox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};

// The round constants of the key expansion, x^(i-1) in GF(2^8) for rounds 1 to 10.
constexpr unsigned char kRcon[10] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36};

// Four bytes of a column as one word, byte 0 lowest.
inline uint32_t loadColumn(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

inline void storeColumn(unsigned char* bytes, uint32_t word) {
    bytes[0] = static_cast<unsigned char>(word);
    bytes[1] = static_cast<unsigned char>(word >> 8);
    bytes[2] = static_cast<unsigned char>(word >> 16);
    bytes[3] = static_cast<unsigned char>(word >> 24);
}

// Row r of the column moves to row r + bytes (mod 4).
constexpr uint32_t rotateRowsUp(uint32_t word, int bytes) {
    return bytes == 0 ? word : (word << (8 * bytes)) | (word >> (32 - 8 * bytes));
}

// Multiplication by x (FFmul by 2) of the four bytes of a word at once.
inline uint32_t xtimeWord(uint32_t word) {
    return ((word & 0x7f7f7f7fu) << 1) ^ (((word >> 7) & 0x01010101u) * 0x1bu);
}

inline uint32_t subWord(const unsigned char* box, uint32_t word) {
    return uint32_t(box[word & 0xff]) | uint32_t(box[(word >> 8) & 0xff]) << 8 |
           uint32_t(box[(word >> 16) & 0xff]) << 16 | uint32_t(box[word >> 24]) << 24;
}

// What byte x of row r gives to the four rows of its column after SubBytes and MixColumns: for row
// 0 the rows get 2 S(x), S(x), S(x), 3 S(x); for row r the same rotated down by r rows.
struct ColumnTable {
    uint32_t row[4][256];
    constexpr ColumnTable() : row() {
        for (int x = 0; x < 256; ++x) {
            const unsigned char s = kSBox[x];
            const uint32_t entry = uint32_t(AESEncrypt::FFmul(2, s)) | uint32_t(s) << 8 | uint32_t(s) << 16 |
                                   uint32_t(AESEncrypt::FFmul(3, s)) << 24;
            for (int r = 0; r < 4; ++r)
                row[r][x] = rotateRowsUp(entry, r);
        }
    }
};
constexpr ColumnTable kColumnTable;

// The same for the inverse cipher, InvSubBytes then InvMixColumns: 0e, 09, 0d and 0b times S^-1(x).
struct InvColumnTable {
    uint32_t row[4][256];
    constexpr InvColumnTable() : row() {
        for (int x = 0; x < 256; ++x) {
            const unsigned char s = kInvSBox[x];
            const uint32_t entry =
                uint32_t(AESEncrypt::FFmul(0x0e, s)) | uint32_t(AESEncrypt::FFmul(0x09, s)) << 8 |
                uint32_t(AESEncrypt::FFmul(0x0d, s)) << 16 | uint32_t(AESEncrypt::FFmul(0x0b, s)) << 24;
            for (int r = 0; r < 4; ++r)
                row[r][x] = rotateRowsUp(entry, r);
        }
    }
};
constexpr InvColumnTable kInvColumnTable;

} // namespace

AESEncrypt::AESEncrypt(const unsigned char key[16]) {
    KeyExpansion(key);
}

void AESEncrypt::KeyExpansion(const unsigned char key[16]) {
    for (int i = 0; i < 4; ++i)
        m_roundKeys[i] = loadColumn(key + 4 * i);
    for (int i = 4; i < 44; ++i) {
        uint32_t temp = m_roundKeys[i - 1];
        // RotWord, SubWord, then the round constant on the first byte.
        if (i % 4 == 0) temp = subWord(kSBox, rotateRowsUp(temp, 3)) ^ kRcon[i / 4 - 1];
        m_roundKeys[i] = m_roundKeys[i - 4] ^ temp;
    }
    // InvMixColumns is linear, so InvCipher's AddRoundKey before it can add the mixed key after it.
    for (int round = 1; round < 10; ++round) {
        uint32_t* mixed = m_invMixedKeys + 4 * (round - 1);
        for (int c = 0; c < 4; ++c)
            mixed[c] = m_roundKeys[4 * round + c];
        InvMixColumns(mixed);
    }
}

void AESEncrypt::AddRoundKey(State state, int round) const {
    for (int c = 0; c < 4; ++c)
        state[c] ^= m_roundKeys[4 * round + c];
}

void AESEncrypt::SubBytes(State state) {
    for (int c = 0; c < 4; ++c)
        state[c] = subWord(kSBox, state[c]);
}

void AESEncrypt::InvSubBytes(State state) {
    for (int c = 0; c < 4; ++c)
        state[c] = subWord(kInvSBox, state[c]);
}

void AESEncrypt::ShiftRows(State state) {
    // Row r of column c comes from column c + r.
    const uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    state[0] = (s0 & 0xff) | (s1 & 0xff00) | (s2 & 0xff0000) | (s3 & 0xff000000u);
    state[1] = (s1 & 0xff) | (s2 & 0xff00) | (s3 & 0xff0000) | (s0 & 0xff000000u);
    state[2] = (s2 & 0xff) | (s3 & 0xff00) | (s0 & 0xff0000) | (s1 & 0xff000000u);
    state[3] = (s3 & 0xff) | (s0 & 0xff00) | (s1 & 0xff0000) | (s2 & 0xff000000u);
}

void AESEncrypt::InvShiftRows(State state) {
    // Row r of column c comes from column c - r.
    const uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    state[0] = (s0 & 0xff) | (s3 & 0xff00) | (s2 & 0xff0000) | (s1 & 0xff000000u);
    state[1] = (s1 & 0xff) | (s0 & 0xff00) | (s3 & 0xff0000) | (s2 & 0xff000000u);
    state[2] = (s2 & 0xff) | (s1 & 0xff00) | (s0 & 0xff0000) | (s3 & 0xff000000u);
    state[3] = (s3 & 0xff) | (s2 & 0xff00) | (s1 & 0xff0000) | (s0 & 0xff000000u);
}

void AESEncrypt::MixColumns(State state) {
    // Row i of a column becomes 2 a[i] + 3 a[i+1] + a[i+2] + a[i+3]
    // = a[i] + (a[0] + a[1] + a[2] + a[3]) + 2 (a[i] + a[i+1]).
    for (int c = 0; c < 4; ++c) {
        const uint32_t column = state[c];
        const uint32_t pairs = column ^ rotateRowsUp(column, 3);
        const uint32_t all = pairs ^ rotateRowsUp(pairs, 2);
        state[c] = column ^ all ^ xtimeWord(pairs);
    }
}

void AESEncrypt::InvMixColumns(State state) {
    // The inverse matrix {0e 0b 0d 09} is MixColumns after adding 4 (a[i] + a[i+2]) to each row.
    for (int c = 0; c < 4; ++c) {
        const uint32_t column = state[c];
        state[c] = column ^ xtimeWord(xtimeWord(column ^ rotateRowsUp(column, 2)));
    }
    MixColumns(state);
}

void AESEncrypt::EncryptRound(State state, int round) const {
    const auto& t = kColumnTable.row;
    const uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    const uint32_t* key = m_roundKeys + 4 * round;
    // Row r of column c comes from column c + r (ShiftRows).
    state[0] = t[0][s0 & 0xff] ^ t[1][(s1 >> 8) & 0xff] ^ t[2][(s2 >> 16) & 0xff] ^ t[3][s3 >> 24] ^ key[0];
    state[1] = t[0][s1 & 0xff] ^ t[1][(s2 >> 8) & 0xff] ^ t[2][(s3 >> 16) & 0xff] ^ t[3][s0 >> 24] ^ key[1];
    state[2] = t[0][s2 & 0xff] ^ t[1][(s3 >> 8) & 0xff] ^ t[2][(s0 >> 16) & 0xff] ^ t[3][s1 >> 24] ^ key[2];
    state[3] = t[0][s3 & 0xff] ^ t[1][(s0 >> 8) & 0xff] ^ t[2][(s1 >> 16) & 0xff] ^ t[3][s2 >> 24] ^ key[3];
}

void AESEncrypt::DecryptRound(State state, int round) const {
    const auto& t = kInvColumnTable.row;
    const uint32_t s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];
    const uint32_t* key = m_invMixedKeys + 4 * (round - 1);
    // Row r of column c comes from column c - r (InvShiftRows).
    state[0] = t[0][s0 & 0xff] ^ t[1][(s3 >> 8) & 0xff] ^ t[2][(s2 >> 16) & 0xff] ^ t[3][s1 >> 24] ^ key[0];
    state[1] = t[0][s1 & 0xff] ^ t[1][(s0 >> 8) & 0xff] ^ t[2][(s3 >> 16) & 0xff] ^ t[3][s2 >> 24] ^ key[1];
    state[2] = t[0][s2 & 0xff] ^ t[1][(s1 >> 8) & 0xff] ^ t[2][(s0 >> 16) & 0xff] ^ t[3][s3 >> 24] ^ key[2];
    state[3] = t[0][s3 & 0xff] ^ t[1][(s2 >> 8) & 0xff] ^ t[2][(s1 >> 16) & 0xff] ^ t[3][s0 >> 24] ^ key[3];
}

void AESEncrypt::Cipher(unsigned char block[16]) const {
    State state = {loadColumn(block), loadColumn(block + 4), loadColumn(block + 8), loadColumn(block + 12)};
    AddRoundKey(state, 0);
    for (int round = 1; round < 10; ++round)
        EncryptRound(state, round);
    SubBytes(state);
    ShiftRows(state);
    AddRoundKey(state, 10);
    for (int c = 0; c < 4; ++c)
        storeColumn(block + 4 * c, state[c]);
}

void AESEncrypt::InvCipher(unsigned char block[16]) const {
    State state = {loadColumn(block), loadColumn(block + 4), loadColumn(block + 8), loadColumn(block + 12)};
    AddRoundKey(state, 10);
    for (int round = 9; round > 0; --round)
        DecryptRound(state, round);
    InvShiftRows(state);
    InvSubBytes(state);
    AddRoundKey(state, 0);
    for (int c = 0; c < 4; ++c)
        storeColumn(block + 4 * c, state[c]);
}

void AESEncrypt::CipherBuffer(void* buffer, int length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (length == 0) length = static_cast<int>(std::strlen(static_cast<const char*>(buffer))) + 1;
    for (int offset = 0; offset < length; offset += 16)
        Cipher(bytes + offset);
}

void AESEncrypt::InvCipherBuffer(void* buffer, int length) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (int offset = 0; offset < length; offset += 16)
        InvCipher(bytes + offset);
}
