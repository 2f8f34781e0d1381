#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <vector>
#endif

// Links to folders for the tests of code that must never follow them.

#ifdef _WIN32
inline std::wstring TestWidePath(const std::string& path) {
    std::wstring wide = std::filesystem::u8path(path).wstring();
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}
#endif

// Makes link a link to the folder target: a symbolic link on POSIX, a junction (a mount-point reparse
// point, which needs no privilege) on Windows. False when this system cannot make one (Wine 8 cannot).
inline bool MakeFolderLink(const std::string& target, const std::string& link) {
#ifdef _WIN32
    wchar_t full[MAX_PATH];
    if (!GetFullPathNameW(TestWidePath(target).c_str(), MAX_PATH, full, nullptr)) return false;
    const std::wstring linkPath = TestWidePath(link);
    if (!CreateDirectoryW(linkPath.c_str(), nullptr)) return false;
    const std::wstring substitute = std::wstring(L"\\??\\") + full;
    // REPARSE_DATA_BUFFER for a mount point: tag, data length, reserved, then four name offsets and
    // lengths, then the substitute name and an empty print name, each with its terminating zero.
    const size_t nameBytes = (substitute.size() + 1 + 1) * sizeof(wchar_t);
    std::vector<unsigned char> buffer(8 + 8 + nameBytes, 0);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD dataLength = static_cast<WORD>(8 + nameBytes);
    const WORD header[4] = {0, static_cast<WORD>(substitute.size() * sizeof(wchar_t)),
                            static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t)), 0};
    std::memcpy(buffer.data(), &tag, 4);
    std::memcpy(buffer.data() + 4, &dataLength, 2);
    std::memcpy(buffer.data() + 8, header, 8);
    std::memcpy(buffer.data() + 16, substitute.c_str(), substitute.size() * sizeof(wchar_t));
    HANDLE handle = CreateFileW(linkPath.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD returned = 0;
    const bool made = handle != INVALID_HANDLE_VALUE &&
                      DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      nullptr, 0, &returned, nullptr);
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    const DWORD attributes = GetFileAttributesW(linkPath.c_str());
    if (!made || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        RemoveDirectoryW(linkPath.c_str());
        return false;
    }
    return true;
#else
    std::error_code ec;
    std::filesystem::create_directory_symlink(target, link, ec);
    return !ec;
#endif
}

// True when something (a link too, whatever it points to) is at path.
inline bool TestPathPresent(const std::string& path) {
#ifdef _WIN32
    return GetFileAttributesW(TestWidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
#else
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
#endif
}
