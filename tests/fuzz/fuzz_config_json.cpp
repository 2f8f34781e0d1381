// A project's "config.json" through ConfigParser, as the shell reads it at launch.
#include <cstdint>

#include "ConfigParser.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDir().write("config.json", FuzzText(data, size));
    ConfigParser* parser = ConfigParser::getInstance();
    parser->readConfig(FuzzDir().file("config.json"));
    for (int i = -1; i <= parser->getScreenSizeCount(); ++i) parser->getScreenSize(i);
    return 0;
}
