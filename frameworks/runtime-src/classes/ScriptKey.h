#pragma once

#include <string>

// The script key: derived at launch from key material that lies beside the scripts. The material
// serves unchanged as the sign of enciphered chunks; the key is drawn from it through its digest.

// Reads the material: "winReCfg.ini" in the current folder, else the member "xxteaKey" of
// "platformChannel.json" found through the search paths; empty when neither yields any.
std::string readScriptKeyMaterial();

// The 32-character key for the material.
std::string deriveScriptKey(const std::string& material);

// The material held by a JSON text, peeling scrambled layers until JSON comes out; empty when none.
std::string findScriptKeyInJson(const std::string& text);

// Replaces each digest character by the alphabet character at (salt XOR character) modulo 63,
// salts taken in turn. The index is always brought into 0..62.
void mapDigestToKeyAlphabet(std::string& digest, const int* salts, int count);

// The file form of material (or of a JSON text): Base64, then every byte XOR-ed with the mask.
std::string scrambleKeyMaterial(const std::string& material);
