#pragma once

#include <string>

// MD5() is OpenSSL's one-shot digest: deprecated in OpenSSL 3 in favour of EVP, but still the plain
// call that does exactly what Md5Hex does, with no method look-up or context set-up of its own.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/md5.h>

// OpenSSL's one-shot MD5() of the bytes with the host's upper-case hex form: the digest benchmarks'
// anchor, the same work as Md5Hex.
inline std::string opensslMd5Hex(const std::string& bytes) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(MD5_DIGEST_LENGTH * 2, '0');
    for (int i = 0; i < MD5_DIGEST_LENGTH; ++i) {
        hex[i * 2] = digits[digest[i] >> 4];
        hex[i * 2 + 1] = digits[digest[i] & 0x0F];
    }
    return hex;
}
