#pragma once

#include <cstdint>

typedef uint32_t xxtea_long;

extern "C" {
// XXTEA over byte buffers. The data is taken as little-endian 32-bit words; encryption appends its
// byte length as a last word, which decryption checks. Only the first 16 key bytes count (a shorter
// key is padded with zeros). Both return a new malloc'ed buffer (the caller frees it) and its length
// through ret_length, or null (with *ret_length 0) when the input is not a valid ciphertext.
unsigned char* xxtea_encrypt(const unsigned char* data, xxtea_long data_len, const unsigned char* key,
                             xxtea_long key_len, xxtea_long* ret_length);
unsigned char* xxtea_decrypt(const unsigned char* data, xxtea_long data_len, const unsigned char* key,
                             xxtea_long key_len, xxtea_long* ret_length);
}
