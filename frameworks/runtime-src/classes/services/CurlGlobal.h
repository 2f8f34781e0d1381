#pragma once

// libcurl's process-wide set-up, done once on the main thread before the first transfer starts. It is
// never undone: detached transfers may still run while the process ends.
class CurlGlobal {
  public:
    // Main thread; does nothing after the first call. When the set-up fails, the transfers' own
    // handle creation fails and reports it.
    static void ensureInitialised();
};
