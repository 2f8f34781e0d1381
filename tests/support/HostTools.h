#pragma once

#include <gtest/gtest.h>

// Some tests check results against the host's own programs (python3, zbarimg) as independent
// references. A Windows test program runs under Wine, which cannot start them: those tests skip there.
#ifdef _WIN32
#define SKIP_WITHOUT_HOST_TOOLS() \
    GTEST_SKIP() << "checks against the host's programs (python3, zbarimg), which a Windows program cannot start"
#else
#define SKIP_WITHOUT_HOST_TOOLS() static_cast<void>(0)
#endif
