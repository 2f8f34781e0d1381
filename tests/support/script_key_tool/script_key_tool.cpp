// script_key_tool ini MATERIAL FILE         writes the "winReCfg.ini" form of MATERIAL to FILE
// script_key_tool encipher MATERIAL IN OUT  writes IN enciphered under MATERIAL's key, signed, to OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptKey.h"
#include "base/xxtea.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool readFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: script_key_tool ini MATERIAL FILE | encipher MATERIAL IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return usage();
    const std::string mode = argv[1];
    const std::string material = argv[2];
    if (mode == "ini" && argc == 4) return writeFile(argv[3], scrambleKeyMaterial(material)) ? 0 : 1;
    if (mode != "encipher" || argc != 5) return usage();

    std::string plain;
    if (!readFile(argv[3], &plain)) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    const std::string key = deriveScriptKey(material);
    xxtea_long length = 0;
    unsigned char* cipher = xxtea_encrypt(
        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<xxtea_long>(plain.size()),
        reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &length);
    if (!cipher) {
        std::fprintf(stderr, "cannot encipher %s\n", argv[3]);
        return 1;
    }
    // The sign ends at the material's first zero byte, as the client hands it over.
    std::string out(material.c_str());
    out.append(reinterpret_cast<const char*>(cipher), length);
    std::free(cipher);
    return writeFile(argv[4], out) ? 0 : 1;
}
