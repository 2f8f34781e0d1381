/*
 * Checks the DPI-to-scale steps and how the retina flag chooses between enlarging the view and
 * zooming it.
 */
#include <gtest/gtest.h>

#include "ShellMetrics.h"

TEST(ShellMetrics, DpiTable) {
    const struct {
        int dpi;
        float scale;
    } cases[] = {{96, 1.0f},  {119, 1.0f}, {120, 1.25f}, {143, 1.25f},
                 {144, 1.5f}, {191, 1.5f}, {192, 2.0f},  {288, 2.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(screenScaleForDpi(c.dpi), c.scale) << c.dpi;
}

TEST(ShellMetrics, RetinaRule) {
    const float scale = screenScaleForDpi(144);
    FrameLayout plain = computeFrameLayout(cocos2d::Size(960, 640), false, scale);
    EXPECT_EQ(plain.viewSize, cocos2d::Size(960, 640));
    EXPECT_FLOAT_EQ(plain.zoom, 1.5f);

    FrameLayout retina = computeFrameLayout(cocos2d::Size(960, 640), true, scale);
    // With retina, the view grows by the scale (960 by 640 times 1.5 is 1440 by 960) and the zoom
    // stays 1; without it the zoom carries the 1.5.
    EXPECT_EQ(retina.viewSize, cocos2d::Size(1440, 960));
    EXPECT_FLOAT_EQ(retina.zoom, 1.0f);
}
