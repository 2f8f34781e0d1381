// JSON log files as the log writer reads them back: a minute's "data.log" loaded by LogFile, an entry
// (the input itself, as a script would log it) appended, the file written back and read again, which
// must give the same number of entries. The first input byte chooses the indentation.
#include <cstdint>

#include "FuzzSupport.h"
#include "LogFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool pretty = (FuzzTakeByte(data, size) & 1) != 0;
    const std::string folder = FuzzDir().file("log");
    FuzzDir().write("log/data.log", FuzzText(data, size));
    const os::LocalTime time{2026, 12, 14, 9, 30, 15};
    LogFile file(folder);
    file.load();
    file.append(FuzzText(data, size), (size & 1) != 0, time);
    if (file.save(pretty) < 0) __builtin_trap();
    LogFile again(folder);
    again.load();
    if (again.size() != file.size()) __builtin_trap();
    return 0;
}
