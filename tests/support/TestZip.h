#pragma once

#include <string>
#include <vector>

// One entry of a zip archive written by writeTestZip.
struct TestZipEntry {
    enum class Form {
        Deflated,    // compressed
        Stored,      // as it is (also for folder entries, whose names end with "/")
        Cut,         // stored, but only the first half of the bytes is there; the directory announces all
        BadChecksum, // stored whole, with a wrong checksum in the directory
        Packed,      // compressed by another method: packed is what the archive holds, under method
    };
    std::string name; // as it goes into the archive: "\", "..", "/" and drive letters stay
    std::string bytes;
    Form form = Form::Deflated;
    int method = 0;       // Packed: the compression method the entry declares (12 bzip2, 14 LZMA, ...)
    std::string packed{}; // Packed: the bytes as that method compressed them
    std::string password{}; // when not empty, the entry is encrypted with it (zip's own cipher)
};

// Writes a zip archive with minizip's writer (no entries: an empty archive). level is the deflate
// level of the compressed entries. Throws when the archive cannot be written.
void writeTestZip(const std::string& path, const std::vector<TestZipEntry>& entries, int level = 6);

// size bytes of text-like data (words over a small alphabet, compressing to about half), the same
// for the same seed.
std::string testZipText(size_t size, unsigned seed);
