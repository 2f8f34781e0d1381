#include "CCmd_Data.h"

#include <algorithm>
#include <cstring>
#include <new>


namespace cocos2d {

CCmd_Data* CCmd_Data::create(uint16_t size) {
    const uint16_t capacity = size == 0 ? kAutoGrowStart : size;
    auto* data = new (capacity, std::nothrow) CCmd_Data();
    if (!data) return nullptr;
    data->m_bAutoGrow = size == 0;
    data->m_wCapacity = capacity;
    data->m_pBuffer = data->firstArea();
    std::memset(data->m_pBuffer, 0, capacity);
    data->autorelease();
    return data;
}

CCmd_Data::~CCmd_Data() {
    if (m_pBuffer != firstArea()) delete[] m_pBuffer;
}

uint16_t CCmd_Data::appendOther(const void* src, uint16_t len) {
    if (len == 0 && !src) return m_wPosition;
    uint32_t end = uint32_t(m_wPosition) + len;
    if (end > m_wCapacity) {
        if (!m_bAutoGrow) return m_wPosition;
        // Growth doubles what is needed, but the 16-bit capacity caps it; what still does not fit is
        // refused as in a fixed buffer.
        uint32_t grown = std::min<uint32_t>(2 * (uint32_t(m_wCapacity) + len), kMaxCapacity);
        if (end > grown) return m_wPosition;
        auto* area = new uint8_t[grown]();
        std::memcpy(area, m_pBuffer, m_wCapacity);
        if (m_pBuffer != firstArea()) delete[] m_pBuffer;
        m_pBuffer = area;
        m_wCapacity = static_cast<uint16_t>(grown);
    }
    if (src) std::memcpy(m_pBuffer + m_wPosition, src, len);
    m_wPosition = static_cast<uint16_t>(end);
    return m_wPosition;
}

void CCmd_Data::setCmdInfo(uint16_t main, uint16_t sub) {
    m_wMainCmd = main;
    m_wSubCmd = sub;
}

uint16_t CCmd_Data::pushStringOther(const char* text, size_t textLen, uint16_t units) {
    uint32_t bytes = 2u * units;
    // A field of 32768 units or more can never fit a 16-bit buffer.
    if (bytes > kMaxCapacity) return m_wPosition;
    const uint16_t start = m_wPosition;
    // The field is taken first (grown or refused as any append), then converted in place.
    if (appendOther(nullptr, static_cast<uint16_t>(bytes)) == start || !text || textLen == 0) return m_wPosition;
    Utf8ToUtf16Le(text, textLen, reinterpret_cast<char*>(m_pBuffer + start), bytes);
    return m_wPosition;
}

bool CCmd_Data::readRestString(std::string* text) {
    if (m_wPosition >= getLength()) return false;
    readStringBytes(getLength() - m_wPosition, text);
    return true;
}

} // namespace cocos2d
