#pragma once

#include <string>

// Removes a directory tree for scripts. Names that begin with a dot are kept (and with them the
// directories above them); each removal is printed. A symbolic link (on Windows any reparse point, a
// junction among them) is removed as a link and never followed, and the process's current directory
// never changes: workers resolve relative paths at the same time.
class DirectoryRemover {
  public:
    // False only when the directory cannot be listed; true otherwise, whether or not everything went.
    static bool removeDirectory(const std::string& path);

  private:
    // Removes what lies inside dir; false when it cannot be listed.
    static bool removeContents(const std::string& dir);
};
