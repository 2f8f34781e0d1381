// Publishes the arguments it was given after the first, one per line after their count, as the file
// its first argument names.
#include <cstdio>
#include <string>
#include <vector>

#include "ProcessArguments.h"
#include "PublishedFile.h"

int main() {
    const std::vector<std::string> args = processArguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: argv_echo OUTPUT_FILE [ARG...]\n");
        return 2;
    }
    std::string text = std::to_string(args.size() - 2) + "\n";
    for (size_t i = 2; i < args.size(); ++i)
        text += args[i] + "\n";
    return PublishFile(args[1], text) ? 0 : 1;
}
