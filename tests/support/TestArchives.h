#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestZip.h"

// The archives the extraction tests run (unit tests and, through the test_archives program, script
// tests), each with what it must leave below the folder it is extracted into.
struct TestArchive {
    std::string name;                         // written as "<name>.zip"
    std::vector<TestZipEntry> entries;        // a zip archive of these entries...
    std::string notZip;                       // ...or, when not empty, these bytes instead
    bool present = true;                      // false: no file is written at all
    int result = 1;                           // what the extraction reports: 1 or 0
    std::map<std::string, std::string> files; // every file expected below the folder, with its bytes
    std::set<std::string> folders;            // every folder expected below it (each level)
};

const std::vector<TestArchive>& testArchives();

// Writes the archive as path (nothing for an absent one).
void writeTestArchive(const TestArchive& archive, const std::string& path);
