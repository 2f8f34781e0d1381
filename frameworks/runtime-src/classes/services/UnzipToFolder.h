#pragma once

#include <string>

// Extracts every entry of the zip archive zipPath below destDir (which must exist). password opens
// the entries when not null; fromMemory reads the whole archive into memory first. True when the walk
// reached the end of the entry list and no entry failed. Entries whose names are absolute or climb
// out of destDir are skipped with a log line; a damaged entry, a failed write, a checksum mismatch,
// a name longer than 259 bytes, a compression method other than stored or deflate (skipped with a
// log line naming it, no file written) or an encrypted entry without a password (the same) fails the
// extraction after the other entries. Files written before a failure stay.
bool UnzipToFolder(const std::string& zipPath, const std::string& destDir, const char* password, bool fromMemory);
