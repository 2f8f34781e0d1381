#pragma once

#include <memory>
#include <string>

#include <openssl/evp.h>

// OpenSSL's MD5 of the bytes with the host's upper-case hex form: the digest benchmarks' anchor.
inline std::string opensslMd5Hex(const std::string& bytes) {
    // Fetched once: OpenSSL 3 would otherwise look the method up again for every digest.
    static const std::unique_ptr<EVP_MD, void (*)(EVP_MD*)> md5(EVP_MD_fetch(nullptr, "MD5", nullptr), EVP_MD_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, md5.get(), nullptr);
    static const char digits[] = "0123456789ABCDEF";
    std::string hex(length * 2, '0');
    for (unsigned int i = 0; i < length; ++i) {
        hex[i * 2] = digits[digest[i] >> 4];
        hex[i * 2 + 1] = digits[digest[i] & 0x0F];
    }
    return hex;
}
