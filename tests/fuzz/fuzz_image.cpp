// PNG and JPEG bytes through the engine's Image, as every texture and picture load decodes them.
#include <cstdint>

#include "platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cocos2d::Image* image = new cocos2d::Image();
    if (image->initWithImageData(data, static_cast<ssize_t>(size))) {
        // Touch every decoded byte: a short buffer shows up here.
        const size_t bytes = static_cast<size_t>(image->getWidth()) * image->getHeight() * (image->hasAlpha() ? 4 : 3);
        if (bytes != static_cast<size_t>(image->getDataLen())) __builtin_trap();
        volatile unsigned sum = 0;
        for (size_t i = 0; i < bytes; ++i) sum = sum + image->getData()[i];
    }
    image->release();
    return 0;
}
