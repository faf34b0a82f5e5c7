// The in-memory directory of one mounted WAD archive: its directories by
// path (exact byte compare), every node in the order it was added, and the
// large atlases by key.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/xbase/XString.h"
#include "qeb/xwad/XWadString.h"

class XWadArchive;
class XWadDir;
class XWadNode;
namespace XWadFormat {
struct FileRecord;
}

class XWadMap {
 public:
  explicit XWadMap(XWadArchive* pOwner) : m_pOwner(pOwner) {}
  ~XWadMap() { Clear(); }
  XWadMap(const XWadMap&) = delete;
  XWadMap& operator=(const XWadMap&) = delete;

  // Adds the file of the path (directory made on first use; a name already
  // in its directory keeps its first node). Null for a null path.
  XWadNode* AddFile(const char* pszPath, const XWadFormat::FileRecord& rRecord);
  XWadDir* FindDir(const char* pszPath) const;
  // The node of a path: every "wad/" leaves the directory part, the file
  // part is matched in lower case, the directory exactly.
  XWadNode* Find(const char* pszPath) const;
  // Links alternative textures and cut images to their atlases.
  void ResolveAtlases();
  void Clear();
  // The file names of the path's directory (the text before its last
  // separator), in table order; the list is emptied first.
  uint32_t ListFiles(const char* pszPath, std::vector<XString>& rNames) const;
  uint32_t ListAllFiles(std::vector<XString>& rNames) const;
  uint32_t GetFileCount() const;

  const std::vector<XWadNode*>& GetNodes() const { return m_nodes; }
  const std::map<std::string, XWadDir*>& GetDirs() const { return m_dirs; }
  XWadNode* FindAtlas(uint32_t uKey) const;
  // The text before a path's last separator, normalised (empty when it has
  // none): the directory that listings name.
  static XWadString ListedDirectory(const char* pszPath);

 private:
  std::map<std::string, XWadDir*> m_dirs;
  std::vector<XWadNode*> m_nodes;
  std::map<uint32_t, XWadNode*> m_atlases;
  XWadArchive* m_pOwner;
};
