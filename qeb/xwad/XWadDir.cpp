/*
 * Keeps one directory's files in a map ordered by name that owns its nodes: adding creates them,
 * finding hands out borrowed pointers and clearing deletes them.
 */
#include "qeb/xwad/XWadDir.h"

#include <algorithm>

#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadTexAtlas.h"

XWadNode* XWadDir::AddFile(const char* pszName, const XWadFormat::FileRecord& rRecord) {
  if (!pszName || !*pszName) return nullptr;
  auto it = m_files.find(pszName);
  if (it != m_files.end()) return it->second;  // the first record of a name is kept
  auto* pNode = new XWadNode;
  pNode->SetName(pszName);
  pNode->SetFromRecord(rRecord, this);
  m_files.emplace(pszName, pNode);
  // Both the flag and a nonzero key are needed: a flagged record with key 0 still gets its node,
  // but no atlas.
  if (rRecord.atlasKey != 0 && (rRecord.flags & XWadFormat::kFlag_Atlas)) {
    auto* pTexAtlas = new XWadTexAtlas;
    pTexAtlas->Attach(pNode);
  }
  return pNode;
}

XWadNode* XWadDir::FindFile(const char* pszName) const {
  if (!pszName) return nullptr;
  auto it = m_files.find(pszName);
  return it != m_files.end() ? it->second : nullptr;
}

uint32_t XWadDir::CollectFileNames(std::vector<XWadString>& rNames) const {
  for (const auto& [strName, pNode] : m_files) {
    (void)pNode;
    // The search also covers names the caller brought along, so lists gathered from several
    // directories merge without repeats.
    if (std::find(rNames.begin(), rNames.end(), strName.c_str()) == rNames.end()) rNames.emplace_back(strName.c_str());
  }
  return static_cast<uint32_t>(rNames.size());
}

void XWadDir::Clear() {
  m_name.Clear();
  for (auto& [strName, pNode] : m_files) delete pNode;
  m_files.clear();
}
