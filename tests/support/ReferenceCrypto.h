#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Independent implementations that tests check the client's AES and MD5 against: OpenSSL's on Linux,
// the system's own (CNG) on Windows.

// AES-128 in ECB mode without padding, over whole 16-byte blocks; empty when the reference fails.
std::vector<unsigned char> referenceAes128Ecb(const std::vector<unsigned char>& key,
                                              const std::vector<unsigned char>& data, bool encrypt);

// The MD5 digest of the bytes as 32 upper-case hex digits; empty when the reference fails.
std::string referenceMd5Hex(const unsigned char* bytes, std::size_t size);

// Upper-case hex digits of the bytes.
std::string referenceHex(const unsigned char* bytes, std::size_t size);
