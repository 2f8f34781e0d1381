#include "TestArchives.h"

#include <fstream>
#include <stdexcept>

namespace {

using Form = TestZipEntry::Form;

// "bzip2 text\n" 100 times, as bzip2 compresses it.
const char kBzip2Stream[] =
    "\x42\x5a\x68\x39\x31\x41\x59\x26\x53\x59\x10\xd1\xd7\x64\x00\x00\xc7\xd9\x80\x00\x10\x40\x00"
    "\x10\x00\x12\x20\x44\x50\x20\x00\x50\x80\x18\x05\x2a\x8d\x34\xd3\xd4\xe1\x16\x88\xb8\x45\xa2"
    "\x2d\x11\x61\x17\xc4\x58\x45\xc2\x2c\x22\xc2\x2f\xc5\xdc\x91\x4e\x14\x24\x04\x34\x75\xd9\x00";
// "LZMA text\n" 100 times, as a zip entry holds it: LZMA SDK version, properties, raw LZMA stream.
const char kLzmaEntry[] =
    "\x09\x14\x05\x00\x5d\x00\x10\x00\x00\x00\x26\x16\x85\xbc\x45\xf1\x33\x31\xf2\xfa\x37\x97\x4d"
    "\x5b\x73\x28\x6d\x1b\x50\xd8\x7b\x7b\xff\xff\x51\xe0\x00\x00";

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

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

    // Entries the reader cannot decode, by their method or their cipher (no password is given): they
    // are skipped, and the extraction fails.
    archives.push_back({"undecoded",
                        {{"before.txt", "before\n"},
                         {"b.txt", repeated("bzip2 text\n", 100), Form::Packed, 12,
                          std::string(kBzip2Stream, sizeof kBzip2Stream - 1)},
                         {"l.txt", repeated("LZMA text\n", 100), Form::Packed, 14,
                          std::string(kLzmaEntry, sizeof kLzmaEntry - 1)},
                         {"s.txt", repeated("secret text\n", 100), Form::Deflated, 0, "", "secret"},
                         {"after.txt", "after\n"}},
                        "",
                        true,
                        0,
                        {{"before.txt", "before\n"}, {"after.txt", "after\n"}},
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
