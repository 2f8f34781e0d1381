/*
 * Implements XXTEA over byte buffers. Encryption packs the bytes into little-endian 32-bit words
 * plus one word holding the byte length, runs the rounds in place and unpacks every word.
 * Decryption unpacks whole words, reverses the rounds and checks the stored length against the
 * word count before returning only the plain bytes. The key is always reduced to four words.
 */
#include "base/xxtea.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr xxtea_long kDelta = 0x9e3779b9;

// Mixes a word from its neighbours y and z and the round sum; (p & 3) ^ e picks one of the four
// key words.
inline xxtea_long mx(xxtea_long sum, xxtea_long y, xxtea_long z, xxtea_long p, xxtea_long e,
                     const xxtea_long* k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void encryptWords(xxtea_long* v, xxtea_long len, const xxtea_long* k) {
    // Fewer than two words are left unchanged.
    if (len < 2) return;
    const xxtea_long n = len - 1;
    xxtea_long z = v[n], y, sum = 0;
    // Rounds are 6 + 52 / len: 32 for two words, 11 for ten.
    for (xxtea_long q = 6 + 52 / len; q > 0; --q) {
        sum += kDelta;
        const xxtea_long e = (sum >> 2) & 3;
        xxtea_long p;
        for (p = 0; p < n; ++p) {
            y = v[p + 1];
            z = v[p] += mx(sum, y, z, p, e, k);
        }
        y = v[0];
        // The last word wraps round, mixing with the already updated first word; p equals n here.
        z = v[n] += mx(sum, y, z, p, e, k);
    }
}

void decryptWords(xxtea_long* v, xxtea_long len, const xxtea_long* k) {
    if (len < 2) return;
    const xxtea_long n = len - 1;
    xxtea_long z, y = v[0];
    // Starts at the sum encryption ended with (wrapping modulo 2^32) and walks it back down to
    // zero, undoing the words in reverse order.
    xxtea_long sum = (6 + 52 / len) * kDelta;
    while (sum != 0) {
        const xxtea_long e = (sum >> 2) & 3;
        xxtea_long p;
        for (p = n; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, k);
        }
        z = v[n];
        y = v[0] -= mx(sum, y, z, p, e, k);
        sum -= kDelta;
    }
}

// Little-endian words from bytes; extraWord leaves room for the length word.
xxtea_long* toWords(const unsigned char* data, xxtea_long len, bool extraWord, xxtea_long* wordCount) {
    // Example: 5 bytes plus the length word give 2 + 1 = 3 words. calloc zeroes them, which pads
    // the last data word and lets the loop OR bytes in; an empty request still allocates one word.
    xxtea_long n = (len + 3) / 4 + (extraWord ? 1 : 0);
    auto* words = static_cast<xxtea_long*>(calloc(n == 0 ? 1 : n, sizeof(xxtea_long)));
    if (!words) return nullptr;
    for (xxtea_long i = 0; i < len; ++i)
        words[i >> 2] |= static_cast<xxtea_long>(data[i]) << ((i & 3) << 3);
    if (extraWord) words[n - 1] = len;
    *wordCount = n;
    return words;
}

unsigned char* toBytes(const xxtea_long* words, xxtea_long byteCount) {
    auto* out = static_cast<unsigned char*>(malloc(byteCount + 1));
    if (!out) return nullptr;
    for (xxtea_long i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>(words[i >> 2] >> ((i & 3) << 3));
    // A zero byte past the end lets the result be read as C text.
    out[byteCount] = 0;
    return out;
}

void keyWords(const unsigned char* key, xxtea_long keyLen, xxtea_long k[4]) {
    unsigned char fixed[16] = {0};
    if (key) memcpy(fixed, key, keyLen < 16 ? keyLen : 16);
    for (int i = 0; i < 4; ++i) {
        k[i] = static_cast<xxtea_long>(fixed[i * 4]) | static_cast<xxtea_long>(fixed[i * 4 + 1]) << 8 |
               static_cast<xxtea_long>(fixed[i * 4 + 2]) << 16 |
               static_cast<xxtea_long>(fixed[i * 4 + 3]) << 24;
    }
}

} // namespace

extern "C" unsigned char* xxtea_encrypt(const unsigned char* data, xxtea_long data_len,
                                        const unsigned char* key, xxtea_long key_len,
                                        xxtea_long* ret_length) {
    *ret_length = 0;
    // Keeps (len + 3) / 4 and n * 4 from wrapping the 32-bit type.
    if (data_len > 0xFFFFFFF0u) return nullptr;
    xxtea_long k[4];
    keyWords(key, key_len, k);
    xxtea_long n = 0;
    xxtea_long* v = toWords(data, data_len, true, &n);
    if (!v) return nullptr;
    encryptWords(v, n, k);
    unsigned char* out = toBytes(v, n * 4);
    free(v);
    if (out) *ret_length = n * 4;
    return out;
}

extern "C" unsigned char* xxtea_decrypt(const unsigned char* data, xxtea_long data_len,
                                        const unsigned char* key, xxtea_long key_len,
                                        xxtea_long* ret_length) {
    *ret_length = 0;
    // A ciphertext is whole words, the last one holding the plain length.
    if (data_len < 4 || data_len % 4 != 0) return nullptr;
    xxtea_long k[4];
    keyWords(key, key_len, k);
    xxtea_long n = 0;
    xxtea_long* v = toWords(data, data_len, false, &n);
    if (!v) return nullptr;
    decryptWords(v, n, k);
    const xxtea_long stored = v[n - 1];
    const xxtea_long room = (n - 1) * 4;
    // The stored length must fit the words before it and leave at most 3 padding bytes.
    if (stored > room || stored + 3 < room) {
        free(v);
        return nullptr;
    }
    unsigned char* out = toBytes(v, stored);
    free(v);
    if (out) *ret_length = stored;
    return out;
}
