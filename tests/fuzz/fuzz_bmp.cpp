// Sprite BMP files through loadBmpAsRgba, as the host's BMP textures read them.
#include <cstdint>

#include "BmpLoader.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDir().write("sprite.bmp", FuzzText(data, size));
    auto pixels = BmpLoader::loadBmpAsRgba(FuzzDir().file("sprite.bmp"));
    if (pixels && pixels[BmpLoader::kPixelBytes] != 0) __builtin_trap();
    return 0;
}
