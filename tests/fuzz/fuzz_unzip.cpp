// Zip archives through UnzipToFolder, as archive extraction runs it: the archive lies in a scratch
// folder and is extracted into a folder eight levels below; afterwards nothing may exist in the scratch
// folder but the archive, the folders on the way down and what lies inside the target. The first input
// byte chooses a password and whether the archive is read into memory first.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "UnzipToFolder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t options = FuzzTakeByte(data, size);
    const fs::path root = FuzzDir().file("unzip");
    const fs::path way = "a/b/c/d/e/f/g";
    const fs::path target = root / way / "out";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(target);
    FuzzDir().write("unzip/in.zip", FuzzText(data, size));
    UnzipToFolder((root / "in.zip").string(), target.string(), (options & 1) ? "secret" : nullptr, (options & 2) != 0);
    // What may exist: the archive, the folders down to the target, and anything inside the target.
    std::set<std::string> allowed{"in.zip"};
    fs::path step;
    for (const auto& part : way / "out") allowed.insert((step /= part).generic_string());
    const std::string inside = (way / "out").generic_string() + "/";
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), root).generic_string();
        if ((!allowed.count(name) && name.compare(0, inside.size(), inside) != 0) || it->is_symlink()) {
            std::fprintf(stderr, "extraction wrote outside its folder: %s\n", name.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
