/*
 * Builds zip files for tests through minizip, one entry at a time, in a form chosen per entry.
 * Stored and deflated entries are written normally, while Cut, BadChecksum and Packed entries are
 * written raw, so their size and CRC are given by hand. Packed entries then need a second pass
 * over the finished file, setPackedMethods, which patches the method field in both headers.
 * testZipText makes repeatable pseudo-random text from a seed.
 */
#include "FileBytes.h"
#include "TestZip.h"

#include <fstream>
#include <map>
#include <stdexcept>

#include <zip.h>
#include <zlib.h>

namespace {

void check(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("writeTestZip: " + what);
}

uLong checksum(const TestZipEntry& entry) {
    return crc32(0L, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                 static_cast<uInt>(entry.bytes.size()));
}

void writeEntry(zipFile zip, const TestZipEntry& entry, int level) {
    zip_fileinfo info{};
    const bool deflated = entry.form == TestZipEntry::Form::Deflated;
    const bool packed = entry.form == TestZipEntry::Form::Packed;
    const bool raw =
        entry.form == TestZipEntry::Form::Cut || entry.form == TestZipEntry::Form::BadChecksum || packed;
    // An empty password gives no encryption; with one, minizip also needs the CRC passed below.
    const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
    // A negative window size means raw deflate data, with no zlib header.
    check(zipOpenNewFileInZip3(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                               deflated ? Z_DEFLATED : 0, deflated ? level : 0, raw ? 1 : 0, -MAX_WBITS,
                               DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, checksum(entry)) == ZIP_OK,
          "cannot add " + entry.name);
    const std::string& data = packed ? entry.packed : entry.bytes;
    // A Cut entry of 1000 bytes writes only 500, yet 1000 is recorded when it is closed.
    const size_t length = entry.form == TestZipEntry::Form::Cut ? data.size() / 2 : data.size();
    if (length)
        check(zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(length)) == ZIP_OK,
              "cannot write " + entry.name);
    if (!raw) {
        check(zipCloseFileInZip(zip) == ZIP_OK, "cannot close " + entry.name);
        return;
    }
    uLong crc = checksum(entry);
    // Flipping the lowest bit guarantees a CRC that differs from the data's.
    if (entry.form == TestZipEntry::Form::BadChecksum) crc ^= 1;
    // The size recorded is that of bytes even for Packed entries, whose written data is packed.
    check(zipCloseFileInZipRaw(zip, entry.bytes.size(), crc) == ZIP_OK, "cannot close " + entry.name);
}

unsigned get16(const std::string& bytes, size_t at) {
    // Little-endian; at() throws out_of_range on a file cut short.
    return static_cast<unsigned char>(bytes.at(at)) | static_cast<unsigned char>(bytes.at(at + 1)) << 8;
}

size_t get32(const std::string& bytes, size_t at) {
    return get16(bytes, at) | static_cast<size_t>(get16(bytes, at + 2)) << 16;
}

void put16(std::string& bytes, size_t at, int value) {
    bytes.at(at) = static_cast<char>(value & 0xFF);
    bytes.at(at + 1) = static_cast<char>(value >> 8 & 0xFF);
}

// minizip's writer takes only stored and deflated entries: a packed one is written stored and raw,
// and its method is then set in its local header and its directory record.
void setPackedMethods(const std::string& path, const std::vector<TestZipEntry>& entries) {
    std::map<std::string, int> methods;
    for (const TestZipEntry& entry : entries)
        if (entry.form == TestZipEntry::Form::Packed) methods[entry.name] = entry.method;
    if (methods.empty()) return;
    std::string bytes = FileBytes(path);
    // The last end-of-directory record: its count of entries is at +10 and the directory's offset
    // at +16.
    const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
    check(end != std::string::npos, "no end of directory in " + path);
    size_t record = get32(bytes, end + 16);
    for (unsigned i = 0, count = get16(bytes, end + 10); i < count; ++i) {
        check(bytes.compare(record, 4, "PK\x01\x02") == 0, "no directory record in " + path);
        // Central record fields: method at +10, name length at +28, extra and comment lengths at
        // +30 and +32, local header offset at +42, name from +46.
        const unsigned nameLength = get16(bytes, record + 28);
        const auto method = methods.find(bytes.substr(record + 46, nameLength));
        if (method != methods.end()) {
            put16(bytes, record + 10, method->second);
            // The local header's method lies 8 bytes past its start.
            put16(bytes, get32(bytes, record + 42) + 8, method->second);
        }
        // Steps over the fixed 46 bytes and the record's name, extra field and comment.
        record += 46 + nameLength + get16(bytes, record + 30) + get16(bytes, record + 32);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    check(static_cast<bool>(out << bytes) && static_cast<bool>(out.flush()), "cannot rewrite " + path);
}

} // namespace

void writeTestZip(const std::string& path, const std::vector<TestZipEntry>& entries, int level) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    check(zip != nullptr, "cannot create " + path);
    try {
        for (const TestZipEntry& entry : entries)
            writeEntry(zip, entry, level);
    } catch (...) {
        // Releases the open zip before the error leaves.
        zipClose(zip, nullptr);
        throw;
    }
    check(zipClose(zip, nullptr) == ZIP_OK, "cannot finish " + path);
    // Only after zipClose, because the directory this patches exists only once the file is
    // finished.
    setPackedMethods(path, entries);
}

std::string testZipText(size_t size, unsigned seed) {
    static const char letters[] = "etaoinshrdlucmfwypvbgkqjxz";
    std::string text(size, ' ');
    // Unsigned arithmetic wraps modulo 2^32, so each seed gives the same text on every run.
    unsigned state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        const unsigned pick = (state >> 16) % 32;
        // Picks 0 to 25 are letters, 26 to 30 spaces and 31 a newline; picks 0 to 12 and 13 to 20
        // both land on the first letters (15 gives 'a'), while 21 to 25 reach the last five (22
        // gives 'q').
        text[i] = pick < 26 ? letters[pick % 13 + (pick > 20 ? 13 : 0)] : (pick < 31 ? ' ' : '\n');
    }
    return text;
}
