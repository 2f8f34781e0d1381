/*
 * Computes the reference AES-128-ECB through OpenSSL's EVP cipher interface and MD5 through its
 * one-shot call, hex-encoding the digest.
 */
#include "ReferenceCrypto.h"

// The one-shot MD5() is the plain reference; OpenSSL 3 marks it deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED

#include <openssl/evp.h>
#include <openssl/md5.h>

std::vector<unsigned char> referenceAes128Ecb(const std::vector<unsigned char>& key,
                                              const std::vector<unsigned char>& data, bool encrypt) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0);
    // With padding off, the output is exactly as long as the input, which must be whole 16-byte
    // blocks.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    std::vector<unsigned char> out(data.size());
    int length = 0;
    // With padding off and whole blocks, Update writes every output byte; a failure sets length to
    // 0, so the result is empty.
    if (EVP_CipherUpdate(ctx, out.data(), &length, data.data(), static_cast<int>(data.size())) != 1) length = 0;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string referenceMd5Hex(const unsigned char* bytes, std::size_t size) {
    unsigned char digest[MD5_DIGEST_LENGTH];
    MD5(bytes, size, digest);
    return referenceHex(digest, sizeof digest);
}
