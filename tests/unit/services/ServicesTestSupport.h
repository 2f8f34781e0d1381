#pragma once

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "FileBytes.h"
#include "TestArchives.h"
#include "TestDir.h"

// Every archive of the catalog written once into a folder, as "<name>.zip".
inline const TestDir& archiveFolder() {
    static const TestDir folder;
    static const bool written = [] {
        for (const TestArchive& archive : testArchives())
            writeTestArchive(archive, folder.file(archive.name + ".zip"));
        return true;
    }();
    (void)written;
    return folder;
}

// Checks that root holds exactly "dest" with the archive's files (bytes included) and folders below it.
inline void expectExtracted(const TestArchive& archive, const std::string& root) {
    std::set<std::string> expected{"dest"};
    for (const std::string& folder : archive.folders)
        expected.insert("dest/" + folder);
    for (const auto& entry : archive.files)
        expected.insert("dest/" + entry.first);
    std::set<std::string> found;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        found.insert(std::filesystem::relative(item.path(), root).generic_u8string());
    EXPECT_EQ(found, expected) << archive.name << ": what lies below " << root;
    for (const auto& [path, bytes] : archive.files) {
        const std::string actual = FileBytes(std::filesystem::path(root) / "dest" / path);
        EXPECT_EQ(actual.size(), bytes.size()) << archive.name << ": " << path;
        EXPECT_TRUE(actual == bytes) << archive.name << ": bytes of " << path;
    }
}
