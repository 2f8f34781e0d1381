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

  private:
    void KeyExpansion(const unsigned char key[16]);
    static void SubBytes(unsigned char state[16]);
    static void ShiftRows(unsigned char state[16]);
    static void MixColumns(unsigned char state[16]);
    void AddRoundKey(unsigned char state[16], int round) const;
    static void InvSubBytes(unsigned char state[16]);
    static void InvShiftRows(unsigned char state[16]);
    static void InvMixColumns(unsigned char state[16]);
    // Multiplication in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 (0x11B).
    static unsigned char FFmul(unsigned char a, unsigned char b);

    // Round keys 0 to 10, 16 bytes each, in block byte order.
    unsigned char m_roundKeys[176];
};
