#include "TestZip.h"

#include <stdexcept>

#include <zip.h>
#include <zlib.h>

namespace {

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("writeTestZip: " + what);
}

void writeEntry(zipFile zip, const TestZipEntry& entry, int level) {
    zip_fileinfo info{};
    const bool deflated = entry.form == TestZipEntry::Form::Deflated;
    const bool raw = entry.form == TestZipEntry::Form::Cut || entry.form == TestZipEntry::Form::BadChecksum;
    check(zipOpenNewFileInZip2(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                               deflated ? Z_DEFLATED : 0, deflated ? level : 0, raw ? 1 : 0) == ZIP_OK,
          "cannot add " + entry.name);
    const size_t length = entry.form == TestZipEntry::Form::Cut ? entry.bytes.size() / 2 : entry.bytes.size();
    if (length)
        check(zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(length)) == ZIP_OK,
              "cannot write " + entry.name);
    if (!raw) {
        check(zipCloseFileInZip(zip) == ZIP_OK, "cannot close " + entry.name);
        return;
    }
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.bytes.data()), static_cast<uInt>(entry.bytes.size()));
    if (entry.form == TestZipEntry::Form::BadChecksum) crc ^= 1;
    check(zipCloseFileInZipRaw(zip, entry.bytes.size(), crc) == ZIP_OK, "cannot close " + entry.name);
}

} // namespace

void writeTestZip(const std::string& path, const std::vector<TestZipEntry>& entries, int level) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    check(zip != nullptr, "cannot create " + path);
    try {
        for (const TestZipEntry& entry : entries)
            writeEntry(zip, entry, level);
    } catch (...) {
        zipClose(zip, nullptr);
        throw;
    }
    check(zipClose(zip, nullptr) == ZIP_OK, "cannot finish " + path);
}

std::string testZipText(size_t size, unsigned seed) {
    static const char letters[] = "etaoinshrdlucmfwypvbgkqjxz";
    std::string text(size, ' ');
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 32;
        text[i] = pick < 26 ? letters[pick % 13 + (pick > 20 ? 13 : 0)] : (pick < 31 ? ' ' : '\n');
    }
    return text;
}
