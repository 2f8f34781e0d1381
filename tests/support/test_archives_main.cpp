// Writes the extraction test archives into a folder for script tests: "<name>.zip" for each, the
// expected files as "expected/<name>/<path>", and "cases.lua", which returns the list of cases
// ({name, archive, result, files, folders}).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "TestArchives.h"

namespace {

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: test_archives FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(root);
    std::ofstream cases(root / "cases.lua");
    cases << "return {\n";
    for (const TestArchive& archive : testArchives()) {
        const std::string zip = (root / (archive.name + ".zip")).string();
        writeTestArchive(archive, zip);
        cases << "  {name = " << quoted(archive.name) << ", archive = " << quoted(zip)
              << ", result = " << archive.result << ", files = {";
        for (const auto& [path, bytes] : archive.files) {
            const std::filesystem::path expected = root / "expected" / archive.name / path;
            std::filesystem::create_directories(expected.parent_path());
            std::ofstream(expected, std::ios::binary) << bytes;
            cases << quoted(path) << ", ";
        }
        cases << "}, folders = {";
        for (const std::string& folder : archive.folders)
            cases << quoted(folder) << ", ";
        cases << "}},\n";
    }
    cases << "}\n";
    return cases.flush() ? 0 : 1;
}
