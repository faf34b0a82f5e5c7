// The scene block of scene files and the top level of library files.
#include <json/json.h>

#include <cstdio>
#include <string>

#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"

namespace cVI2_2DSceneFilesDetail {
// Makes the object keys for table slots: 12 gives "12". The longest value has ten digits, which
// fits the buffer with its terminator.
std::string Decimal(uint32_t u) {
  char sz[16];
  std::snprintf(sz, sizeof(sz), "%u", u);
  return sz;
}
}  // namespace cVI2_2DSceneFilesDetail

using cVI2_2DSceneFilesDetail::Decimal;
using cVI2_JsonRead::Member;

// Writes the items under their table index, so empty slots and generated elements leave gaps in
// the keys. "loopMax" is therefore the length of the table and not the number of items written.
// "list" appears only once an item has been stored in it.
bool cVI2_2DScene::SaveJSON(Json::Value& block) {
  if (m_FileName.IsNotEmpty()) block["m_filename"] = m_FileName.c_str();
  const uint32_t uLength = GetTableLength();
  block["loopMax"] = uLength;
  for (uint32_t i = 0; i < uLength; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    // Generated list elements are made again at run time.
    if (!pItem || (pItem->GetFlags() & cVI2_2DP::kFlagGenerated)) continue;
    Json::Value item(Json::objectValue);
    pItem->SaveJSON(item);
    block["list"][Decimal(i)] = item;
  }
  block["BM_loopMax"] = static_cast<uint32_t>(m_Bookmarks.size());
  for (size_t i = 0; i < m_Bookmarks.size(); ++i) {
    Json::Value& bookmark = block["bookmarks"][Decimal(static_cast<uint32_t>(i))];
    if (m_Bookmarks[i].comment.IsNotEmpty()) bookmark["comment"] = m_Bookmarks[i].comment.c_str();
    bookmark["xpos"] = m_Bookmarks[i].iKey;
  }
  return true;
}

// Rebuilds the scene in three steps: initialise, create and load each item, then settle the tree
// in PostLoad. An item that fails costs a warning, not the load, and the result is true in either
// case.
bool cVI2_2DScene::LoadJSON(const Json::Value& block) {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  // Kept across Initialise; a name in the block then takes precedence over it.
  const cVUZ_String fileName = m_FileName;
  Initialise(pSystem ? pSystem->GetLayer(1) : 0);
  m_FileName = fileName;
  const Json::Value& name = Member(block, "m_filename");
  if (name.isString()) m_FileName = name.asCString();

  // The table bounds the walk, whatever "loopMax" says.
  uint32_t uLoopMax = cVI2_JsonRead::UInt(Member(block, "loopMax"));
  if (uLoopMax > kMaxItems) uLoopMax = kMaxItems;
  const Json::Value& list = Member(block, "list");
  if (list.isObject()) {
    for (uint32_t i = 1; i < uLoopMax; ++i) {
      const Json::Value& entry = Member(list, Decimal(i).c_str());
      if (!entry.isObject()) continue;
      const Json::Value& flags = Member(entry, "flags");
      const Json::Value& isRoot = Member(flags, "m_bIsRoot");
      // The root is not created from the file; PostLoad hangs items on the scene's own root node.
      if (isRoot.isBool() && isRoot.asBool()) continue;
      const Json::Value& general = Member(entry, "general");
      const uint32_t uID = cVI2_JsonRead::UInt(Member(general, "m_id"));
      const XID id = XID::FromU32(uID);
      if (!id.IsValid()) continue;
      const uint32_t uParentID = cVI2_JsonRead::UInt(Member(general, "m_ParentID"));
      const Json::Value& itemName = Member(general, "m_Name");
      const char* pszName = itemName.isString() ? itemName.asCString() : "";
      // The stored ID gives the type and identity; the key in "list" only finds the entry. The
      // parent may not exist yet at this point.
      cVI2_2DP* pItem = CreateItem(id.GetType(), uID, uParentID);
      if (!pItem) {
        VUZ_Warning("UISystem --> Unable to create Node [%d][%s]", static_cast<int>(id.GetIndex()), pszName);
        continue;
      }
      // An item whose own data fails to load stays in the scene.
      if (!pItem->LoadJSON(entry))
        VUZ_Warning("UISystem --> Unable to Load Node [%d][%s]", static_cast<int>(id.GetIndex()), pszName);
    }
  }
  PostLoad();

  const uint32_t uBookmarks = cVI2_JsonRead::UInt(Member(block, "BM_loopMax"));
  const Json::Value& bookmarks = Member(block, "bookmarks");
  // Only the bookmarks present are visited.
  if (bookmarks.isObject()) {
    // SaveJSON numbers bookmarks from 0 without gaps, so the member count is a sufficient bound. A
    // large "BM_loopMax" cannot lengthen the loop: with 3 members it ends after key "2".
    for (uint32_t i = 0; i < uBookmarks && i < bookmarks.size(); ++i) {
      const Json::Value& bookmark = Member(bookmarks, Decimal(i).c_str());
      if (!bookmark.isObject()) continue;
      const Json::Value& comment = Member(bookmark, "comment");
      Bookmark b;
      b.iKey = cVI2_JsonRead::Int(Member(bookmark, "xpos"));
      b.comment = comment.isString() ? comment.asCString() : "";
      m_Bookmarks.push_back(b);
    }
  }
  return true;
}

// Needs all items to be created, because it resolves stored parent IDs to items. The first pass
// fixes the tree, and only then does the second let lists mark their templates.
void cVI2_2DScene::PostLoad() {
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem || pItem == m_pRootNode) continue;
    const uint32_t uStored = pItem->m_ParentID;
    // The low 16 bits of an ID are the table index: 0x00030012 looks up slot 18.
    cVI2_2DP* pParent = GetItem(uStored & 0xFFFFu);
    // A parent stored at a higher index than its child is found now; a
    // parent that cannot hold the child (itself or its own subtree) leaves
    // it under the root.
    if (!pParent || pParent == pItem || pParent->IsDescendantOf(pItem)) pParent = m_pRootNode;
    if (pItem->m_pParent != pParent) pItem->Reparent(pParent);
    // Catches items that still have no parent after the step above, so that they are attached to
    // the root.
    if (!pItem->m_pParent && m_pRootNode) m_pRootNode->AddChild(pItem);
  }
  // Lists and drop-downs leave their templates out of data refresh.
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    // Both types are cast to cVI2_2DList, so a drop-down has to derive from it.
    if (pItem && (pItem->GetType() == VI2UI_TYPE_LIST || pItem->GetType() == VI2UI_TYPE_DROPDOWN))
      static_cast<cVI2_2DList*>(pItem)->MarkTemplates();
  }
}

// Loads a library file by its bare name into this scene. The scene is cleared first, so a failed
// load does not bring back the former content.
bool cVI2_2DScene::LoadFromLibrary(const char* pszName) {
  Clear();
  std::string strName = pszName ? pszName : "";
  const size_t uSlash = strName.find_last_of("/\\");
  // Only the part after the last slash of either kind is kept: "menus/Button.vui" becomes
  // "Button.vui".
  if (uSlash != std::string::npos) strName = strName.substr(uSlash + 1);
  cVUZ_String libraryPath;
  cVUZ_Paths::GetInstance()->GetPath("[LIBRARY]", "<LIBRARY>", libraryPath);
  // Joined without a separator, so the library path has to end in one. The file is opened under
  // the name as given, while m_FileName gets the trimmed, lower-case form.
  const std::string strFull = std::string(libraryPath.c_str()) + strName;
  std::string strFileName = strName;
  const size_t uFirst = strFileName.find_first_not_of(" \t\r\n");
  const size_t uLast = strFileName.find_last_not_of(" \t\r\n");
  // A name of blanks only has no first character to cut from, and substr would throw on npos; it
  // becomes empty instead.
  strFileName = uFirst == std::string::npos ? std::string() : strFileName.substr(uFirst, uLast - uFirst + 1);
  // Only ASCII letters change, whatever the locale.
  for (char& c : strFileName)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  m_FileName = strFileName.c_str();
  cVI2_2DSystem* pSystem = cVI2_2DSystem::GetInstance();
  if (!Initialise(pSystem->GetLayer(1))) {
    VUZ_Warning("LoadFromLibrary --> Problem Initialising [%s]", strFull.c_str());
    return false;
  }
  if (!pSystem->LoadLibrary(strFull.c_str(), this)) {
    VUZ_Warning("LoadFromLibrary --> Problem Loading File [%s]", strFull.c_str());
    return false;
  }
  return true;
}
