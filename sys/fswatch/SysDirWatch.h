// Directory-change notification over inotify.
//
// Watches directories (optionally with every sub-directory, including ones
// made later) and reports changes as (action, path) with the actions
// 1 added, 2 removed, 3 modified, 4 renamed from, 5 renamed to. Only files
// being created, written or renamed and removed are watched.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sys {

enum SysDirAction : uint32_t {
  kDirAdded = 1,
  kDirRemoved = 2,
  kDirModified = 3,
  kDirRenamedFrom = 4,
  kDirRenamedTo = 5,
};

struct SysDirChange {
  uint32_t uAction;
  std::string sPath;  // the watched directory's path joined with the name
};

class SysDirWatch {
 public:
  SysDirWatch();
  ~SysDirWatch();
  SysDirWatch(const SysDirWatch&) = delete;
  SysDirWatch& operator=(const SysDirWatch&) = delete;

  bool IsOpen() const { return m_iFd >= 0; }

  // Watches the directory (and its sub-tree when bSubTree). False when it is
  // not a directory that can be watched.
  bool Add(const std::string& sDirectory, bool bSubTree);

  // Waits up to iTimeoutMs for changes and appends them. Returns false when
  // the host's queue overflowed (changes were lost) or on an error.
  bool Read(std::vector<SysDirChange>& rOut, int iTimeoutMs);

 private:
  struct Watch {
    std::string sPath;
    bool bSubTree;
  };
  void AddTree(const std::string& sDirectory, bool bSubTree);

  int m_iFd = -1;
  std::map<int, Watch> m_Watches;
};

}  // namespace sys
