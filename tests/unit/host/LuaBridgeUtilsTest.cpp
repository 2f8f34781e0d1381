/*
 * Checks two host helpers: doDataDecrypt must reverse the scrambling described below and give
 * empty text for empty or unscrambled input, and LandscapeConfig must report portrait only when
 * isLandscape is a JSON boolean false, keeping landscape for a string, a missing member, malformed
 * JSON or an empty file.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestDir.h"
#include "LandscapeConfig.h"
#include "LuaBridgeUtils.h"

namespace {

TEST(LuaBridgeUtils, DoDataDecryptUndoesTheScrambling) {
    // "abc" in Base64 is "YWJj"; each byte complemented with its halves exchanged, then reversed.
    EXPECT_EQ(LuaBridgeUtils::doDataDecrypt("\x59\x5b\x8a\x6a"), "abc");
    // Empty input and input that is not scrambled text both give empty text, not partial output.
    EXPECT_EQ(LuaBridgeUtils::doDataDecrypt(""), "");
    EXPECT_EQ(LuaBridgeUtils::doDataDecrypt("not scrambled at all!"), "");
}

TEST(LandscapeConfig, ReadsTheBooleanFlagOnly) {
    TestDir dir;
    const struct {
        const char* what;
        const char* json;
        bool landscape;
    } cases[] = {
        {"false", R"({"init_cfg":{"isLandscape":false}})", false},
        {"text false", R"({"init_cfg":{"isLandscape":"false"}})", true},
        {"missing", R"({"init_cfg":{}})", true},
        {"malformed", R"({"init_cfg":)", true},
        {"empty", "", true},
    };
    for (const auto& c : cases) {
        dir.write("config.json", c.json);
        // Dropping the singleton before each case makes every case read into a fresh instance, so
        // no flag read for an earlier case can carry over.
        LandscapeConfig::destroyInstance();
        LandscapeConfig* config = LandscapeConfig::getInstance();
        config->readConfig(dir.file("config.json"));
        EXPECT_EQ(config->isLandscape(), c.landscape) << c.what;
    }
    // Dropped again so that no instance outlives this test.
    LandscapeConfig::destroyInstance();
}

} // namespace
