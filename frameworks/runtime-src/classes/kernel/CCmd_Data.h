#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "Utf16Le.h"
#include "base/Ref.h"

namespace cocos2d {

// The message buffer of the network kernel: the main and sub command of a packet and its body,
// written and read field after field at one shared position, little-endian, no padding.
// A fixed buffer (size 1 to 65535) never changes its area; an auto-grow buffer (size 0) starts with
// 512 bytes and grows, but never past 65535 bytes. Length: auto-grow ? position : capacity.
class CCmd_Data : public Ref {
  public:
    static constexpr uint16_t kAutoGrowStart = 512;
    static constexpr uint32_t kMaxCapacity = 65535;
    // readstring converts into a 1024-byte area, so a text read is at most 1023 bytes.
    static constexpr size_t kReadStringArea = 1024;

    static CCmd_Data* create(uint16_t size);
    ~CCmd_Data() override;

    // Appends len bytes (skips them when src is null); returns the position afterwards. An append that
    // does not fit is refused, leaving the position unchanged.
    uint16_t append(const void* src, uint16_t len) {
        // Inline for the common field that fits; skips, growth and refusals take the long way.
        if (!src || uint32_t(m_wPosition) + len > m_wCapacity) return appendOther(src, len);
        std::memcpy(m_pBuffer + m_wPosition, src, len);
        return m_wPosition = static_cast<uint16_t>(m_wPosition + len);
    }
    void setCmdInfo(uint16_t main, uint16_t sub);
    uint16_t getLength() const { return m_bAutoGrow ? m_wPosition : m_wCapacity; }

    // Copies n bytes at the position to dst and advances, when position + n <= getLength().
    bool read(void* dst, uint16_t n) {
        if (uint32_t(m_wPosition) + n > getLength()) return false;
        std::memcpy(dst, m_pBuffer + m_wPosition, n);
        m_wPosition = static_cast<uint16_t>(m_wPosition + n);
        return true;
    }
    // A fixed UTF-16LE field of `units` units holding the UTF-8 text (cut to what fits); an empty
    // text skips the field. Returns the position afterwards.
    uint16_t pushString(const char* text, size_t textLen, uint16_t units) {
        // Inline for the field that fits; growth and refusals take the long way. The converter
        // zero-fills the field whole.
        const uint16_t start = m_wPosition;
        const uint32_t bytes = 2u * units;
        if (uint32_t(start) + bytes > m_wCapacity) return pushStringOther(text, textLen, units);
        m_wPosition = static_cast<uint16_t>(start + bytes);
        if (text && textLen && bytes) Utf8ToUtf16Le(text, textLen, reinterpret_cast<char*>(m_pBuffer + start), bytes);
        return m_wPosition;
    }
    // Reads a field of `units` units as UTF-8 up to its first zero unit; false (position kept) when
    // units is 0 or the field passes the length.
    bool readString(uint16_t units, std::string* text) {
        const uint32_t bytes = 2u * units;
        if (units == 0 || uint32_t(m_wPosition) + bytes > getLength()) return false;
        readStringBytes(bytes, text);
        return true;
    }
    // Reads the rest of the buffer the same way; false when nothing is left.
    bool readRestString(std::string* text);

    uint8_t* m_pBuffer = nullptr;
    uint16_t m_wMainCmd = 0;
    uint16_t m_wSubCmd = 0;
    uint16_t m_wCapacity = 0;
    uint16_t m_wPosition = 0;
    bool m_bAutoGrow = false;

  private:
    CCmd_Data() = default;
    // The object and its first area in one allocation: the area follows the object. A grown area is
    // allocated apart.
    static void* operator new(std::size_t size, std::size_t area, const std::nothrow_t&) noexcept {
        return ::operator new(size + area, std::nothrow);
    }
    static void operator delete(void* object, std::size_t, const std::nothrow_t&) noexcept { ::operator delete(object); }
    static void operator delete(void* object) noexcept { ::operator delete(object); }
    uint8_t* firstArea() { return reinterpret_cast<uint8_t*>(this + 1); }
    uint16_t appendOther(const void* src, uint16_t len);
    uint16_t pushStringOther(const char* text, size_t textLen, uint16_t units);
    void readStringBytes(size_t bytes, std::string* text) {
        Utf16LeToUtf8String(reinterpret_cast<const char*>(m_pBuffer + m_wPosition), bytes, kReadStringArea - 1, text);
        m_wPosition = static_cast<uint16_t>(m_wPosition + bytes);
    }
};

} // namespace cocos2d
