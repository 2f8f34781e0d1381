// Character sets on POSIX: the C library's iconv.
#include "os.h"

#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Opening a converter costs far more than a short conversion, so each thread keeps the ones it has
// opened and closes them when it ends; threads still share nothing.
class ConverterCache {
  public:
    ~ConverterCache() {
        for (Entry& entry : m_entries)
            iconv_close(entry.cd);
    }

    iconv_t Get(const char* from, const char* to) {
        for (Entry& entry : m_entries) {
            if (entry.from == from && entry.to == to) {
                iconv(entry.cd, nullptr, nullptr, nullptr, nullptr); // back to the initial state
                return entry.cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1)) m_entries.push_back({from, to, cd});
        return cd;
    }

  private:
    struct Entry {
        std::string from, to;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

} // namespace

namespace os {

int convertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outCap) {
    thread_local ConverterCache cache;
    iconv_t cd = cache.Get(from, to);
    if (cd == reinterpret_cast<iconv_t>(-1)) return -1;
    // iconv aborts on a missing output area; with nowhere to write, non-empty input cannot convert.
    if (in && inLen && !out) return -1;
    if (out && outCap) std::memset(out, 0, outCap);
    // iconv takes a non-const input pointer but never writes through it.
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = in ? inLen : 0;
    char* outPtr = out;
    size_t outLeft = out ? outCap : 0;
    size_t rc = inLeft ? iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) : 0;
    return (rc == static_cast<size_t>(-1) || inLeft != 0) ? -1 : 0;
}

} // namespace os
