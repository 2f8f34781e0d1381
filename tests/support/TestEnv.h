#pragma once

#include <cstdlib>
#include <string>

// Sets or removes an environment variable of this process (and of the programs it starts).
inline void SetTestEnv(const char* name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name, value.c_str());
#else
    ::setenv(name, value.c_str(), 1);
#endif
}

inline void UnsetTestEnv(const char* name) {
#ifdef _WIN32
    ::_putenv_s(name, ""); // an empty value removes it there
#else
    ::unsetenv(name);
#endif
}
