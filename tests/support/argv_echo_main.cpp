// Writes the arguments it was given after the first, one per line after their count, to the file its
// first argument names (whole, under a temporary name first). On Windows it splits its command line
// with CommandLineToArgvW, the rules a started program's arguments are quoted for.
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

static std::vector<std::string> Arguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
        const int length = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(static_cast<size_t>(length > 0 ? length : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &arg[0], length, nullptr, nullptr);
        arg.resize(arg.size() - 1);
        args.push_back(arg);
    }
    LocalFree(wide);
    return args;
}

static FILE* OpenUtf8(const std::string& path) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, &wide[0], length);
    return _wfopen(wide.c_str(), L"wb");
}

static bool Publish(const std::string& from, const std::string& to) {
    auto widen = [](const std::string& text) {
        const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
        std::wstring wide(static_cast<size_t>(length), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &wide[0], length);
        return wide;
    };
    return MoveFileExW(widen(from).c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}
#else
static std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

static FILE* OpenUtf8(const std::string& path) {
    return std::fopen(path.c_str(), "wb");
}

static bool Publish(const std::string& from, const std::string& to) {
    return std::rename(from.c_str(), to.c_str()) == 0;
}
#endif

int main(int argc, char** argv) {
    const std::vector<std::string> args = Arguments(argc, argv);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: argv_echo OUTPUT_FILE [ARG...]\n");
        return 2;
    }
    const std::string temporary = args[1] + ".part";
    FILE* file = OpenUtf8(temporary);
    if (!file) return 1;
    std::fprintf(file, "%u\n", static_cast<unsigned>(args.size() - 2));
    for (size_t i = 2; i < args.size(); ++i)
        std::fprintf(file, "%s\n", args[i].c_str());
    std::fclose(file);
    return Publish(temporary, args[1]) ? 0 : 1;
}
