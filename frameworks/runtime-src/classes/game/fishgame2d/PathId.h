#pragma once

#include <string>
#include <vector>

namespace game {
namespace fishgame2d {

// Cuts text at any of the delimiter characters and appends the tokens. A run of delimiters makes one
// cut, a leading delimiter gives an empty first token, trailing ones give no empty token; at least one
// token is always appended.
void split(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens);

// The id that a path file's name stands for: the leading decimal number of the base name's part before
// the first ".", read as atoi reads it (0 without digits). The base name is cut at backslashes when the
// name holds one, else at slashes.
int PathIdOfFileName(const std::string& fileName);

} // namespace fishgame2d
} // namespace game
