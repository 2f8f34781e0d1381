#pragma once

// The machine identifier: the MD5 (CBraskEncrypt::Md5HexW) of the first network adapter's hardware
// address written as 12 upper-case hexadecimal digits.

// The address's 12 digits and a zero into out (13 characters, zeroed by the caller); out stays as it
// was when the machine has no such adapter. Always true.
bool GetAdapterAddressHex(char16_t out[13]);
// 32 upper-case hexadecimal digits and a zero into out (33 characters); without an adapter, the MD5 of
// the empty text. Always true.
bool ComputeMachineId(char16_t out[33]);
