#pragma once

#include <png.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "TestDir.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "platform/FileUtils.h"
#include "platform/GLViewImpl.h"

// A PNG as libpng reads it, expanded to 8-bit RGBA, rows top first.
struct PngPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* pixel(int x, int row) const { return &rgba[(static_cast<size_t>(row) * width + x) * 4]; }
};

inline bool readPng(const std::string& path, PngPicture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    return png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) != 0;
}

// What zbarimg decodes from the picture: the symbols' bytes as stored (binary, no charset conversion).
inline std::string zbarDecode(const std::string& path) {
    const std::string command = "zbarimg -q --raw --nodbus -Sbinary '" + path + "' 2>/dev/null";
    std::string decoded;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            decoded.append(buffer, n);
        pclose(pipe);
    }
    return decoded;
}

// A headless view of width x height with an empty running scene, and a fresh writable folder.
class QrEngineTest : public ::testing::Test {
  protected:
    void openView(int width, int height) {
        cocos2d::Director* director = cocos2d::Director::getInstance();
        view = cocos2d::GLViewImpl::createWithRect("qr", cocos2d::Rect(0, 0, static_cast<float>(width),
                                                                       static_cast<float>(height)));
        ASSERT_NE(view, nullptr);
        director->setOpenGLView(view);
        scene = cocos2d::Scene::create();
        director->runWithScene(scene);
        director->mainLoop(); // the scene is running from here on
    }

    void SetUp() override {
        cocos2d::FileUtils::getInstance()->setWritablePath(folder.path() + "/");
        openView(320, 240);
    }

    void TearDown() override {
        cocos2d::AsyncTaskPool::getInstance()->waitIdle();
        cocos2d::Director::getInstance()->mainLoop(); // completions still due run now
        cocos2d::Director::getInstance()->setOpenGLView(nullptr);
        cocos2d::AutoreleasePool::getInstance()->clear();
    }

    // Draws frames (letting the I/O thread finish between them) until done holds; false after limit.
    static bool runFramesUntil(const std::function<bool()>& done, int limit = 20) {
        for (int frame = 0; frame < limit; ++frame) {
            if (done()) return true;
            cocos2d::Director::getInstance()->mainLoop();
            cocos2d::AsyncTaskPool::getInstance()->waitIdle();
        }
        return done();
    }

    static void frames(int count) {
        for (int i = 0; i < count; ++i) {
            cocos2d::Director::getInstance()->mainLoop();
            cocos2d::AsyncTaskPool::getInstance()->waitIdle();
        }
    }

    TestDir folder;
    cocos2d::GLViewImpl* view = nullptr;
    cocos2d::Scene* scene = nullptr;
};
