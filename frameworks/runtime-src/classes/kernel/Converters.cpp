/*
 * Thin wrappers over os::convertCharset, each fixing one pair among GBK, UTF-8 and UTF-16LE. Input
 * length, output capacity and the result pass through unchanged.
 */
#include "Converters.h"

#include "os.h"

// Any conversion not covered by the fixed pairs goes through here with encoding names the platform
// converter accepts.
int ConvertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outCap) {
    return os::convertCharset(from, to, in, inLen, out, outCap);
}

int ConvertGbkToUtf8(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("GBK", "UTF-8", in, inLen, out, outCap);
}

int ConvertGbkToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("GBK", "UTF-16LE", in, inLen, out, outCap);
}

int ConvertUtf8ToGbk(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("UTF-8", "GBK", in, inLen, out, outCap);
}

int ConvertUtf8ToUtf16Le(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("UTF-8", "UTF-16LE", in, inLen, out, outCap);
}

int ConvertUtf16LeToGbk(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("UTF-16LE", "GBK", in, inLen, out, outCap);
}

int ConvertUtf16LeToUtf8(const char* in, size_t inLen, char* out, size_t outCap) {
    return ConvertCharset("UTF-16LE", "UTF-8", in, inLen, out, outCap);
}
