/*
 * Turns packed paths into nodes in two steps: a directory found by its exact path, then a file
 * name inside it. AddFile fills the directories, the node list and the atlas table; ResolveAtlases
 * links nodes through that table, so it has to run after the files have been added. The
 * directories own the nodes, while the list and the atlas table only borrow them.
 */
#include "qeb/xwad/XWadMap.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadTexAtlas.h"

namespace {

// The text after the later of the last backslash and the last slash (the
// whole path when it has neither, or when that separator is its last
// character).
XWadString FilePart(const char* pszPath) {
  XWadString strName(pszPath);
  strName.StripToFileName();
  return strName;
}

}  // namespace

XWadString XWadMap::ListedDirectory(const char* pszPath) {
  XWadString strDir;
  XWadString(pszPath).GetDirectory(strDir);
  strDir.NormaliseSeparators();
  return strDir;
}

XWadNode* XWadMap::AddFile(const char* pszPath, const XWadFormat::FileRecord& rRecord) {
  if (!pszPath) return nullptr;
  XWadString strDir = ListedDirectory(pszPath);
  // A path without a separator, such as "a.png", is filed under "/", the key that Find falls back
  // to as well.
  if (strDir.IsEmpty()) strDir = "/";
  const XWadString strName = FilePart(pszPath);
  XWadDir* pDir = FindDir(strDir.c_str());
  if (!pDir) {
    pDir = new XWadDir(strDir.c_str(), m_pOwner);
    QEB_ASSERT(pDir);
    m_dirs.emplace(strDir.c_str(), pDir);
  }
  XWadNode* pNode = pDir->AddFile(strName.GetRaw(), rRecord);
  QEB_ASSERT(pNode != NULL);
  if (!pNode) return nullptr;
  m_nodes.push_back(pNode);
  if (rRecord.flags & XWadFormat::kFlag_Atlas) m_atlases[rRecord.atlasKey] = pNode;
  return pNode;
}

XWadDir* XWadMap::FindDir(const char* pszPath) const {
  if (!pszPath) return nullptr;
  auto it = m_dirs.find(pszPath);
  return it != m_dirs.end() ? it->second : nullptr;
}

XWadNode* XWadMap::Find(const char* pszPath) const {
  if (!pszPath) return nullptr;
  XWadString strCopy(pszPath);
  // For "wad/ui/Icon.png" this leaves "ui/Icon.png", so the directory is "ui" and the name looked
  // up is "icon.png".
  strCopy.Remove("wad/");
  XWadString strDir = ListedDirectory(strCopy.GetRaw());
  // "./a.png" has the directory ".", which the removal of "./" below would not match, so it is
  // mapped to the root here.
  if (strDir.IsEmpty() || strDir == ".") strDir = "/";
  strDir.Remove("./");
  if (strDir.IsEmpty()) strDir = "/";
  XWadString strName = FilePart(pszPath);
  strName.MakeLower();
  const XWadDir* pDir = FindDir(strDir.c_str());
  return pDir ? pDir->FindFile(strName.c_str()) : nullptr;
}

XWadNode* XWadMap::FindAtlas(uint32_t uKey) const {
  auto it = m_atlases.find(uKey);
  return it != m_atlases.end() ? it->second : nullptr;
}

void XWadMap::ResolveAtlases() {
  for (XWadNode* pNode : m_nodes) {
    // Key 0 means no atlas is involved. Atlas nodes are passed over because their own key would
    // link them to themselves.
    if (pNode->GetAtlasKey() == 0 || (pNode->GetFlags() & XWadFormat::kFlag_Atlas)) continue;
    XWadNode* pAtlasNode = FindAtlas(pNode->GetAtlasKey());
    // The link runs the other way here: the atlas is told of its alternative node, whereas a cut
    // image is given its atlas's node.
    if (pNode->GetFlags() & XWadFormat::kFlag_AlternativeAtlas) {
      if (!pAtlasNode) continue;
      XWadTexAtlas* pLargeAtlas = pAtlasNode->GetAtlas();
      QEB_ASSERT(pLargeAtlas != NULL);
      if (pLargeAtlas) pLargeAtlas->SetAlternativeNode(pNode);
    } else if (pAtlasNode) {
      pNode->SetAtlasNode(pAtlasNode);
    }
  }
}

void XWadMap::Clear() {
  // Deleting a directory deletes its nodes, so the pointers left in the list and the atlas table
  // must be dropped, not deleted again.
  for (auto& [strName, pDir] : m_dirs) delete pDir;
  m_dirs.clear();
  m_nodes.clear();
  m_atlases.clear();
}

uint32_t XWadMap::ListFiles(const char* pszPath, std::vector<XString>& rNames) const {
  rNames.clear();
  const XWadString strDir = ListedDirectory(pszPath);
  // The path needs a separator after the directory: "ui/" lists "ui", while plain "ui" has no
  // directory part and gives 0.
  if (strDir.IsEmpty()) return 0;
  if (const XWadDir* pDir = FindDir(strDir.c_str()))
    for (const auto& [strName, pNode] : pDir->GetFiles()) rNames.emplace_back(strName.c_str());
  return static_cast<uint32_t>(rNames.size());
}

uint32_t XWadMap::ListAllFiles(std::vector<XString>& rNames) const {
  rNames.clear();
  for (const auto& [strDir, pDir] : m_dirs)
    for (const auto& [strName, pNode] : pDir->GetFiles()) rNames.emplace_back(strName.c_str());
  return static_cast<uint32_t>(rNames.size());
}

uint32_t XWadMap::GetFileCount() const {
  uint32_t uCount = 0;
  for (const auto& [strDir, pDir] : m_dirs) uCount += static_cast<uint32_t>(pDir->GetFiles().size());
  return uCount;
}
