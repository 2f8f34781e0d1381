/*
 * Computes the reference AES-128-ECB and MD5 with Windows CNG: each opens an algorithm provider,
 * makes a key or hash object, runs the data through it, then releases whichever handles were
 * created, wherever a step failed. A failed step leaves the result empty.
 */
#include "ReferenceCrypto.h"

#include <windows.h>
#include <bcrypt.h>

std::vector<unsigned char> referenceAes128Ecb(const std::vector<unsigned char>& key,
                                              const std::vector<unsigned char>& data, bool encrypt) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_KEY_HANDLE handle = nullptr;
    // Copies, since CNG takes the input and the key through non-const pointers.
    std::vector<unsigned char> in(data), out(data.size());
    std::vector<unsigned char> secret(key);
    ULONG written = 0;
    const ULONG size = static_cast<ULONG>(data.size());
    // A writable array, as BCryptSetProperty takes a PUCHAR; its sizeof counts the terminating
    // wide NUL.
    wchar_t mode[] = BCRYPT_CHAIN_MODE_ECB;
    if (BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_AES_ALGORITHM, nullptr, 0)) &&
        BCRYPT_SUCCESS(BCryptSetProperty(algorithm, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode),
                                         sizeof mode, 0)) &&
        BCRYPT_SUCCESS(BCryptGenerateSymmetricKey(algorithm, &handle, nullptr, 0, secret.data(),
                                                  static_cast<ULONG>(secret.size()), 0))) {
        // Flags 0 means no padding, so data must be whole blocks and out holds exactly size bytes.
        const NTSTATUS status =
            encrypt ? BCryptEncrypt(handle, in.data(), size, nullptr, nullptr, 0, out.data(), size, &written, 0)
                    : BCryptDecrypt(handle, in.data(), size, nullptr, nullptr, 0, out.data(), size, &written, 0);
        if (!BCRYPT_SUCCESS(status)) written = 0;
    }
    if (handle) BCryptDestroyKey(handle);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    out.resize(written);
    return out;
}

std::string referenceMd5Hex(const unsigned char* bytes, std::size_t size) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    unsigned char digest[16];
    std::vector<unsigned char> in(bytes, bytes + size);
    in.push_back(0); // never a null pointer, also for no bytes
    // The && chain stops at the first failing step; only size bytes are hashed, so the added zero
    // never enters the digest.
    bool done = BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0)) &&
                BCRYPT_SUCCESS(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0)) &&
                BCRYPT_SUCCESS(BCryptHashData(hash, in.data(), static_cast<ULONG>(size), 0)) &&
                BCRYPT_SUCCESS(BCryptFinishHash(hash, digest, sizeof digest, 0));
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    return done ? referenceHex(digest, sizeof digest) : std::string();
}
