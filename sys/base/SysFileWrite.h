// Writing the program's own files: whole or not at all, never through a
// symlink planted where the file goes.
//
// Each failure carries its reason as text ("No space left on device",
// "Read-only file system"...) for the one log line that names the path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sys {

// The suffix of the temporary a replacing write goes through.
inline constexpr const char* kReplacingSuffix = ".tmp";

// A run of bytes to write; the bytes stay the caller's.
struct WritePart {
  const void* pData;
  size_t uSize;
};

// Writes the parts, in order, to pszPath + ".tmp", flushes it to the disk,
// renames it over pszPath and flushes the folder, so that a failure, a kill
// or a power cut at any point leaves the previous file or the new one whole. On failure the temporary is removed
// (when this call made it) and strWhy says why. Blocks on the disk; does not
// follow a symlink at either name's last component. Thread-safe for
// different paths. The file gets uMode (less the umask): 0600 for a file
// only its owner may read.
bool WriteFileReplacing(const char* pszPath, const std::vector<WritePart>& parts, std::string& strWhy,
                        unsigned uMode = 0644);

// Removes the regular files in the folder whose names end in pszSuffix
// (temporaries a killed run left behind) and returns their names. Symlinks,
// folders and other names are left alone; nothing below the folder is
// visited. An unreadable folder gives an empty list.
std::vector<std::string> RemoveStaleTemporaries(const char* pszFolder, const char* pszSuffix);

// An append-only log file: opened without following a symlink at its last
// component, emptied at the open when bTruncate, each Append written whole
// with one write so that lines of two threads never mix. Not copyable.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // False with the reason in strWhy (a symlink or a folder in the way, no
  // permission...); a file open before is closed first.
  bool Open(const char* pszPath, bool bTruncate, std::string& strWhy);
  void Close();
  bool IsOpen() const { return m_iFd >= 0; }
  // Writes the bytes whole (retrying short writes); false when the disk
  // refuses them.
  bool Append(const void* pData, size_t uSize);

 private:
  int m_iFd = -1;
};

}  // namespace sys
