#pragma once

#include <cstdint>

// AES-128 on single 16-byte blocks, built for one key. Block bytes are in the order of FIPS-197:
// byte i is state row i mod 4, column i div 4.
class AESEncrypt {
  public:
    // Expands the 16-byte key into the 11 round keys.
    explicit AESEncrypt(const unsigned char key[16]);
    virtual ~AESEncrypt() = default;

    // Encrypts one block in place (10 rounds).
    void Cipher(unsigned char block[16]) const;
    // Decrypts one block in place with the inverse cipher.
    void InvCipher(unsigned char block[16]) const;

    // Encrypts a buffer in place block by block, each block on its own (no chaining, no padding).
    // A length of 0 means the zero-terminated text in the buffer with its terminating zero. Every
    // block begun below the length is a whole one: the caller's buffer reaches the next multiple of 16.
    void CipherBuffer(void* buffer, int length);
    // Decrypts a buffer in place block by block; nothing for a length below 1, otherwise the length
    // is rounded up to whole blocks, with the same duty on the caller.
    void InvCipherBuffer(void* buffer, int length);

    // Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (0x11B).
    static constexpr unsigned char FFmul(unsigned char a, unsigned char b) {
        unsigned char product = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (b & (1u << bit)) product = static_cast<unsigned char>(product ^ a);
            a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
        }
        return product;
    }

  private:
    // The state: four columns, byte r of a column (row r) in bits 8r to 8r + 7.
    using State = uint32_t[4];

    void KeyExpansion(const unsigned char key[16]);
    // Rounds 1 to 9 of the cipher: SubBytes, ShiftRows and MixColumns through one column table
    // (built at compile time from the S-box), then AddRoundKey.
    void EncryptRound(State state, int round) const;
    // Rounds 9 to 1 of the inverse cipher: InvShiftRows, InvSubBytes, AddRoundKey and InvMixColumns,
    // through one column table (built at compile time from the inverse S-box) and the mixed round key.
    void DecryptRound(State state, int round) const;
    static void SubBytes(State state);
    static void ShiftRows(State state);
    static void MixColumns(State state);
    void AddRoundKey(State state, int round) const;
    static void InvSubBytes(State state);
    static void InvShiftRows(State state);
    static void InvMixColumns(State state);

    // Round keys 0 to 10, four columns each, in the state's layout.
    uint32_t m_roundKeys[44];
    // Round keys 1 to 9 after InvMixColumns, for the inverse cipher's rounds.
    uint32_t m_invMixedKeys[36];
};
