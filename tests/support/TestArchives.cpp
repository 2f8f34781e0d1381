#include "TestArchives.h"

#include <fstream>
#include <stdexcept>

namespace {

using Form = TestZipEntry::Form;

std::vector<TestArchive> makeArchives() {
    const std::string big = testZipText(12000000, 1); // crosses the 5 MiB copy chunk twice
    const std::string stored = testZipText(70000, 2);
    const std::string cut = testZipText(10000, 3);
    const std::string longFolder(200, 'n');
    const std::string longest = longFolder + "/" + std::string(58, 'm'); // 259 bytes
    std::vector<TestArchive> archives;

    archives.push_back({"layout",
                        {{"top.txt", "top\n"},
                         {"a/b/c.txt", "nested without folder entries\n"},
                         {"dir/", "", Form::Stored},
                         {"win\\sub\\w.txt", "backslashes\n"},
                         {"big.bin", big},
                         {"stored.bin", stored, Form::Stored},
                         {longest, "a name of 259 bytes\n"}},
                        "",
                        true,
                        1,
                        {{"top.txt", "top\n"},
                         {"a/b/c.txt", "nested without folder entries\n"},
                         {"win/sub/w.txt", "backslashes\n"},
                         {"big.bin", big},
                         {"stored.bin", stored},
                         {longest, "a name of 259 bytes\n"}},
                        {"a", "a/b", "dir", "win", "win/sub", longFolder}});

    archives.push_back({"unsafe",
                        {{"../escape.txt", "escape\n"},
                         {"/abs.txt", "absolute\n"},
                         {"\\abs2.txt", "absolute\n"},
                         {"C:/drive.txt", "drive\n"},
                         {"a/../../up.txt", "up\n"},
                         {"..\\win.txt", "up\n"},
                         {"ok.txt", "ok\n"},
                         {"inside/../kept.txt", "kept\n"}},
                        "",
                        true,
                        1,
                        {{"ok.txt", "ok\n"}, {"kept.txt", "kept\n"}},
#ifdef _WIN32
                        // Windows resolves ".." by the path's text: "inside" is never needed, so never made.
                        {}});
#else
                        {"inside"}});
#endif

    archives.push_back({"damaged",
                        {{"before.txt", "before\n"}, {"broken.bin", cut, Form::Cut}, {"after.txt", "after\n"}},
                        "",
                        true,
                        0,
                        {{"before.txt", "before\n"}, {"broken.bin", cut.substr(0, cut.size() / 2)}, {"after.txt", "after\n"}},
                        {}});

    archives.push_back({"checksum",
                        {{"bad.bin", cut, Form::BadChecksum}, {"good.txt", "good\n"}},
                        "",
                        true,
                        0,
                        {{"bad.bin", cut}, {"good.txt", "good\n"}},
                        {}});

    archives.push_back({"longname",
                        {{"first.txt", "first\n"}, {longest + "x", "too long\n"}, {"last.txt", "last\n"}},
                        "",
                        true,
                        0,
                        {{"first.txt", "first\n"}, {"last.txt", "last\n"}},
                        {}});

    archives.push_back({"notzip", {}, "this is plain text, not a zip archive\n", true, 0, {}, {}});
    // minizip's reader does not open an archive without entries.
    archives.push_back({"empty", {}, "", true, 0, {}, {}});
    archives.push_back({"missing", {}, "", false, 0, {}, {}});
    return archives;
}

} // namespace

const std::vector<TestArchive>& testArchives() {
    static const std::vector<TestArchive> archives = makeArchives();
    return archives;
}

void writeTestArchive(const TestArchive& archive, const std::string& path) {
    if (!archive.present) return;
    if (archive.notZip.empty()) {
        writeTestZip(path, archive.entries);
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << archive.notZip;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}
