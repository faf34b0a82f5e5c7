// One directory of a mounted WAD archive: its path and its files by name
// (exact byte compare). Owns its nodes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "qeb/xwad/XWadString.h"

class XWadArchive;
class XWadNode;
namespace XWadFormat {
struct FileRecord;
}

class XWadDir {
 public:
  XWadDir(const char* pszName, XWadArchive* pArchive) : m_name(pszName), m_pArchive(pArchive) {}
  ~XWadDir() { Clear(); }
  XWadDir(const XWadDir&) = delete;
  XWadDir& operator=(const XWadDir&) = delete;

  // The node of the name: the one already there, or a new one made from the
  // record (with an atlas when the record is a large atlas). Null for a
  // null or empty name.
  XWadNode* AddFile(const char* pszName, const XWadFormat::FileRecord& rRecord);
  XWadNode* FindFile(const char* pszName) const;
  // Appends, in table order, each file name not already in the list.
  uint32_t CollectFileNames(std::vector<XWadString>& rNames) const;
  // Frees the name and destroys every node.
  void Clear();

  const XWadString& GetName() const { return m_name; }
  XWadArchive* GetArchive() const { return m_pArchive; }
  const std::map<std::string, XWadNode*>& GetFiles() const { return m_files; }

 private:
  XWadString m_name;
  std::map<std::string, XWadNode*> m_files;
  XWadArchive* m_pArchive;
};
