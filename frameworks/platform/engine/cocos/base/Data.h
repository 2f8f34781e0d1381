#pragma once

#include <cstddef>
#include <sys/types.h>

namespace cocos2d {

// An owned byte buffer.
class Data {
public:
    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();
    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }
    bool isNull() const { return _bytes == nullptr || _size == 0; }
    void copy(const unsigned char* bytes, ssize_t size);
    // Takes ownership of a malloc'ed buffer.
    void fastSet(unsigned char* bytes, ssize_t size);
    void clear();
    // Gives up ownership; the caller frees with free().
    unsigned char* takeBuffer(ssize_t* size = nullptr);

    static const Data Null;

private:
    unsigned char* _bytes = nullptr;
    ssize_t _size = 0;
};

} // namespace cocos2d
