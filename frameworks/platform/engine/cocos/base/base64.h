#pragma once

extern "C" {
// Decodes standard Base64 into a new malloc'ed buffer returned through out; returns its length
// (0 and a null buffer on bad input).
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);
// Encodes into a new malloc'ed, zero-terminated text; returns its length.
int base64Encode(const unsigned char* in, unsigned int inLength, char** out);
}
