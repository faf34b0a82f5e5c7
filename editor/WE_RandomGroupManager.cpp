/*
 * Keeps the list of random groups, each a name with one prefab resource per theme, and stores it
 * as a JSON file. Adding a group makes or reuses a prefab in each theme, then writes the file; a
 * failure on the way unregisters the resources made by that add. Removing a group unregisters its
 * resources and writes the file again. The list is read once, when the single instance is first
 * asked for, and entries that do not have the expected shape are skipped with a warning. The
 * resource list file is saved along with the groups so that both describe the same resources.
 */
#include "editor/WE_RandomGroupManager.h"

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_Prefab.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Theme.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_SGNodeRandom.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysFileWrite.h"

namespace {

constexpr const char* kResourceList = "reslist.txt";

// A name that stays one file inside its theme's folder.
bool IsPlainGroupName(const char* pszName) {
  if (!pszName || !*pszName) return false;
  const std::string strName(pszName);
  // Two dots in a row are refused anywhere, so "a..b" fails as well as "../a"; single dots pass.
  if (strName.find("..") != std::string::npos) return false;
  for (const char c : strName) {
    // Plain char may be signed; without the cast the bytes of a UTF-8 name from 0x80 up could be
    // negative and be refused as control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

// A whole number that fits 32 unsigned bits.
bool ReadUnsigned(const Json::Value& value, uint32_t& ruOut) {
  // On failure ruOut keeps the value it had, which the callers set to 0 beforehand.
  if (!value.isUInt()) return false;
  ruOut = value.asUInt();
  return true;
}

// A count member: absent reads 0; a wrong type warns and reads 0; never
// more than the members that could hold what it counts.
uint32_t ReadCount(const Json::Value& object, const char* pszKey, uint32_t uPresent) {
  // The lookup is on a const value, so a missing key gives a null value and adds no member.
  const Json::Value& value = object[pszKey];
  if (value.isNull()) return 0;
  uint32_t uCount = 0;
  if (!ReadUnsigned(value, uCount)) {
    WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> \"%s\" is not a whole number: read as 0", pszKey);
    return 0;
  }
  // The cap bounds the caller's loop: a stored count of 4000000000 in an object of 5 members
  // becomes 5.
  return uCount < uPresent ? uCount : uPresent;
}

// A name as the editor makes them: text in UTF-8.
bool IsUtf8Name(const Json::Value& value) {
  if (!value.isString()) return false;
  const std::string strName = value.asString();
  return QebIsWellFormedUtf8(strName.data(), strName.size());
}

// Falls back to the given path when the storage names no host path for it.
std::string HostPathOf(const std::string& strPath) {
  const std::string strHost = QebHostPathOf(strPath.c_str());
  return strHost.empty() ? strPath : strHost;
}

bool WriteWhole(const std::string& strHostPath, const std::string& strText) {
  // The error code only keeps this from throwing; whether the write succeeded is decided by the
  // call below.
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(strHostPath).parent_path(), error);
  std::string strWhy;
  if (sys::WriteFileReplacing(strHostPath.c_str(), {{strText.data(), strText.size()}}, strWhy)) return true;
  WSRM_InternalWarn("WE_RandomGroupManager --> could not write [%s]: %s", strHostPath.c_str(), strWhy.c_str());
  return false;
}

WE_RandomGroupResult Result(bool bSuccessful, const char* pszMessage) {
  WE_RandomGroupResult result;
  result.m_bSuccessful = bSuccessful;
  result.m_ErrorMessage = pszMessage;
  return result;
}

}  // namespace

// The first call reads the group file, whose path comes from WSRM_System, so the resource system
// must be usable by then. The instance is not deleted here.
WE_RandomGroupManager* WE_RandomGroupManager::GetInstance() {
  static WE_RandomGroupManager* s_pInstance = nullptr;
  if (!s_pInstance) {
    s_pInstance = new WE_RandomGroupManager();
    s_pInstance->SerialiserIn();
  }
  return s_pInstance;
}

int32_t WE_RandomGroupManager::FindRandomGroup(const XString& name) const {
  // Names are compared byte for byte, so "Rocks" and "rocks" are two groups. With duplicates in
  // the file the first one is found.
  for (size_t i = 0; i < m_RandomGroups.size(); ++i)
    if (std::string(m_RandomGroups[i].m_Name.c_str()) == name.c_str()) return static_cast<int32_t>(i);
  return -1;
}

std::string WE_RandomGroupManager::GetFilePath() {
  WSRM_System* pResources = WSRM_System::GetInstance();
  return pResources->SystemFilePath(kFileName, true).c_str();
}

// --- adding and removing ------------------------------------------------------

WE_RandomGroupResult WE_RandomGroupManager::AddRandomGroup(const XString& name, const XString& description) {
  if (FindRandomGroup(name) >= 0) return Result(false, "Resource already present");
  WSRM_System* pResources = WSRM_System::GetInstance();
  if (!pResources->IsSystemFileWritable(kResourceList)) return Result(false, "reslist.txt is not checked out");
  // Refused before any theme's file is made (and also with no themes).
  if (!IsPlainGroupName(name.c_str())) return Result(false, "Problem saving prefab --> Unable to create filename!");
  // The group keeps only its name and resource IDs; the description goes into the prefabs.
  WE_RandomGroup group;
  group.m_Name = name;
  // An add that fails part way unregisters what it registered, as a removal
  // does (the files stay), so that the name can be added again.
  std::vector<XIDFull> created;
  // The vector is captured by reference, so Undo sees what the loop has added by the time it runs.
  // A resource that was reused instead of made is not in it and stays registered.
  const auto Undo = [pResources, &created] {
    if (created.empty()) return;
    for (const XIDFull id : created) pResources->RemoveResourceByID(id.ToU32());
    pResources->SaveResourceList(kResourceList);
  };
  const WSRM_ThemeManager& themes = pResources->GetThemeManager();
  for (uint32_t i = 0; i < themes.GetLoopCount(); ++i) {
    const WSRM_Theme* pTheme = themes.GetTheme(i);
    if (!pTheme) continue;
    // Non-empty text is the reason of a failure: the themes done so far are undone and the later
    // ones are not tried.
    const char* pszFailure = AddToTheme(name, description, i, pTheme->GetID(), group, created);
    if (*pszFailure) {
      Undo();
      return Result(false, pszFailure);
    }
  }
  // The group must be in the list before the write, since SerialiserOut writes the member list; it
  // is taken out again when the write fails, so memory and file agree.
  m_RandomGroups.push_back(group);
  if (!SerialiserOut()) {
    m_RandomGroups.pop_back();
    Undo();
    return Result(false, "Problems saving to disk");
  }
  return Result(true, "Resource added");
}

const char* WE_RandomGroupManager::AddToTheme(const XString& name, const XString& description, uint32_t uThemeIndex,
                                              XIDFull themeID, WE_RandomGroup& group,
                                              std::vector<XIDFull>& rCreated) {
  WSRM_System* pResources = WSRM_System::GetInstance();
  WSRM_Resource* pResource = nullptr;
  {
    // The group's file and resource are made as a load is: the world's
    // loading flag is raised until the resource exists, and lowered on
    // every way out (a refusal or a reused file included).
    WS_System::LoadingScope loading(WS_System::GetInstance());
    const char* pszFailure = MakeThemeFile(name, description, uThemeIndex, themeID, group, pResource);
    // For a reused file pResource stays null: the group's entry is already set, and nothing is
    // recorded for an undo.
    if (*pszFailure || !pResource) return pszFailure;
  }
  // Recorded before the list is saved, so that a failed save still lets the caller unregister this
  // resource.
  rCreated.push_back(pResource->GetID());
  if (!pResources->SaveResourceList(kResourceList)) return "Problems saving to disk";
  group.m_ThemeElements[themeID] = pResource->GetID();
  return "";
}

// Ends in one of three ways: failure text; a new resource in rpResource, whose group entry the
// caller sets; or a reused resource, entered into the group here with rpResource left alone.
const char* WE_RandomGroupManager::MakeThemeFile(const XString& name, const XString& description,
                                                 uint32_t uThemeIndex, XIDFull themeID, WE_RandomGroup& group,
                                                 WSRM_Resource*& rpResource) {
  WSRM_System* pResources = WSRM_System::GetInstance();
  std::string strFull, strRelative;
  if (!pResources->BuildPrefabFileName(name.c_str(), RM_TYPE_PREFAB_RANDOM_GROUP, uThemeIndex, strFull, strRelative))
    return "Problem saving prefab --> Unable to create filename!";
  if (pResources->FindResourceByName(strRelative.c_str(), RM_TYPE_PREFAB_RANDOM_GROUP))
    return "Resource Already Exists!";
  const std::string strStoragePath = WSRM_System::StoragePathOf(strFull.c_str());
  if (WSRM_File::FileExists(strStoragePath.c_str())) {
    // A file made before: the resource registered under its base name
    // stands for the group in this theme, and the file stays as it is.
    WSRM_String baseName(strFull.c_str());
    baseName.NormaliseSlashes();
    baseName.StripPath();
    std::string strBase = baseName.c_str();
    // Only the last extension is cut: "Rocks.v2.ext" gives "Rocks.v2". Without a dot rfind returns
    // npos and the whole name is kept.
    strBase = strBase.substr(0, strBase.rfind('.'));
    // When the file exists but no such resource is registered, the code goes on and writes the
    // file anew. This is the state an undone add or a removal leaves, and why the name can be used
    // again.
    if (WSRM_Resource* pExisting = pResources->FindResourceByName(strBase.c_str(), RM_TYPE_PREFAB_RANDOM_GROUP)) {
      group.m_ThemeElements[themeID] = pExisting->GetID();
      return "";
    }
  }
  if (!pResources->IsSystemFileWritable(kResourceList)) return "reslist NOT CHECKED OUT!";

  // The prefab is serialised from a temporary node that lives only in this call, not from one in
  // the scene graph.
  WS_SGNodeRandom node;
  node.SetName("RandomNodeBase");
  node.SetID(XID(WS_TYPE_NODE_RANDOM, 1));
  Json::Value prefab;
  if (!WS_System::GetInstance()->SerialiseOutPrefab(name.c_str(), description.c_str(), RM_TYPE_PREFAB_RANDOM_GROUP,
                                                    themeID.ToU32(), XID(), prefab, &node))
    return "Error during prefab saving to json";
  // Where the storage puts the name, else below the manager's base folder.
  std::string strTarget = QebHostPathOf(strStoragePath.c_str());
  if (strTarget.empty()) strTarget = (std::filesystem::path(pResources->GetBaseDir()) / strRelative).string();
  // The file is written before the resource is created, so a failed write leaves nothing
  // registered.
  if (!WriteWhole(strTarget, Json::StyledWriter().write(prefab))) return "Problem Opening prefab file";

  WSRM_Resource* pResource = pResources->CreateResource(XID(RM_TYPE_PREFAB_RANDOM_GROUP, 0).ToU32(), strFull.c_str());
  if (!pResource) return "Error during resource creation";
  pResource->SetName(name.c_str());
  if (auto* pPrefab = dynamic_cast<WSRM_Prefab*>(pResource)) pPrefab->SetDescription(description.c_str());
  pResource->SetThemeID(themeID);
  // Handed out last, once name, description and theme are set; each failure above returns with it
  // unset.
  rpResource = pResource;
  return "";
}

WE_RandomGroupResult WE_RandomGroupManager::RemoveRandomGroup(XString name) {
  const int32_t iGroup = FindRandomGroup(name);
  if (iGroup < 0) return Result(false, "Resource not found");
  WSRM_System* pResources = WSRM_System::GetInstance();
  // The IDs are needed from the group, so the resources go before the group is erased. Unlike an
  // undone add, this also unregisters resources that were reused. Entries with an invalid ID are
  // passed over.
  for (const auto& element : m_RandomGroups[static_cast<size_t>(iGroup)].m_ThemeElements) {
    if (element.second.IsValid()) pResources->RemoveResourceByID(element.second.ToU32());
  }
  m_RandomGroups.erase(m_RandomGroups.begin() + iGroup);
  // This also saves the resource list, so the removals above need no save of their own.
  if (!SerialiserOut()) return Result(false, "Problems saving to disk");
  return Result(true, "Resource removed");
}

// --- the file -----------------------------------------------------------------

std::string WE_RandomGroupManager::WriteDocument(const std::vector<WE_RandomGroup>& groups) {
  // Two groups give "Elements" 2 with the members "Element[0]" and "Element[1]"; ReadDocument
  // relies on these exact keys and on numbering without gaps.
  Json::Value root;
  Json::Value& master = root["Master"];
  master["Version"] = 1;
  master["Elements"] = static_cast<Json::UInt>(groups.size());
  char szKey[32];
  for (size_t i = 0; i < groups.size(); ++i) {
    std::snprintf(szKey, sizeof(szKey), "Element[%d]", static_cast<int>(i));
    Json::Value& element = master[szKey];
    element["Name"] = groups[i].m_Name.c_str();
    int iTheme = 0;
    for (const auto& themeElement : groups[i].m_ThemeElements) {
      // The key buffer can be reused here because the JSON object copied the outer key, and
      // element is a reference already taken.
      std::snprintf(szKey, sizeof(szKey), "ThemeElement[%d]", iTheme++);
      Json::Value& entry = element[szKey];
      entry["ThemeID"] = static_cast<Json::UInt>(themeElement.first.ToU32());
      entry["ResID"] = static_cast<Json::UInt>(themeElement.second.ToU32());
    }
    element["ThemeElementsCount"] = iTheme;
  }
  return Json::StyledWriter().write(root);
}

// Appends to groups without clearing it. The result tells only whether the text parsed: valid JSON
// without a usable "Master" gives true and no groups.
bool WE_RandomGroupManager::ReadDocument(const char* pText, size_t uSize, std::vector<WE_RandomGroup>& groups) {
  // A text that does not parse (or nests too deep) gives no groups.
  Json::Value root;
  const bool bParsed = WS_Json::Parse(pText, uSize, root);
  if (!root.isObject()) return bParsed;
  const Json::Value& master = root["Master"];
  if (!master.isObject()) {
    if (!master.isNull()) WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> \"Master\" is not an object");
    return bParsed;
  }
  // The cap counts all members, "Version" and "Elements" included. With three groups there are 5,
  // so a stored count of 10 becomes 5, and the absent "Element[3]" and "Element[4]" are skipped
  // with a warning.
  const uint32_t uElements = ReadCount(master, "Elements", static_cast<uint32_t>(master.size()));
  char szKey[32];
  for (uint32_t i = 0; i < uElements; ++i) {
    std::snprintf(szKey, sizeof(szKey), "Element[%d]", static_cast<int>(i));
    const Json::Value& element = master[szKey];
    // The object test must come first, since looking up a key in a number or a string is an error
    // in the JSON library.
    if (!element.isObject() || !IsUtf8Name(element["Name"])) {
      WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> \"%s\" has no name: skipped", szKey);
      continue;
    }
    WE_RandomGroup group;
    group.m_Name = element["Name"].asCString();
    const uint32_t uThemes = ReadCount(element, "ThemeElementsCount", static_cast<uint32_t>(element.size()));
    for (uint32_t j = 0; j < uThemes; ++j) {
      std::snprintf(szKey, sizeof(szKey), "ThemeElement[%d]", static_cast<int>(j));
      const Json::Value& entry = element[szKey];
      uint32_t uThemeID = 0, uResID = 0;
      // An absent ID is accepted and stays 0; one of the wrong type drops this entry alone, not
      // the group.
      const bool bThemeOk = entry.isObject() && (entry["ThemeID"].isNull() || ReadUnsigned(entry["ThemeID"], uThemeID));
      const bool bResOk = entry.isObject() && (entry["ResID"].isNull() || ReadUnsigned(entry["ResID"], uResID));
      if (!bThemeOk || !bResOk) {
        WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> \"%s\" of group [%s] is malformed: skipped", szKey,
                          group.m_Name.c_str());
        continue;
      }
      // When a theme ID occurs twice in a group, the later entry wins.
      group.m_ThemeElements[XID::FromU32(uThemeID)] = XID::FromU32(uResID);
    }
    groups.push_back(group);
  }
  return bParsed;
}

void WE_RandomGroupManager::SerialiserIn() {
  const std::string strPath = GetFilePath();
  // No file yet is a normal start: the list stays empty and no warning is given.
  if (!WSRM_File::FileExists(strPath.c_str())) return;
  // The size is tested before loading, so an oversized file is never read into memory.
  if (WSRM_File::GetFileSize(strPath.c_str()) > kMaxFileBytes) {
    WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> [%s] is larger than %u bytes: not read", strPath.c_str(),
                      kMaxFileBytes);
    return;
  }
  uint32_t uSize = 0;
  // The loaded buffer is owned here and freed on return; the parser gets its size separately.
  std::unique_ptr<uint8_t[]> pText(WSRM_File::LoadThroughStorage(strPath.c_str(), uSize));
  if (!pText) return;
  if (!ReadDocument(reinterpret_cast<const char*>(pText.get()), uSize, m_RandomGroups))
    WSRM_InternalWarn("WE_RandomGroupManager::SerialiserIn --> Problem Parsing World JSON File [%s]", strPath.c_str());
}

bool WE_RandomGroupManager::SerialiserOut() {
  // The whole list is written each time, not just the changed group.
  const bool bWritten = WriteWhole(HostPathOf(GetFilePath()), WriteDocument(m_RandomGroups));
  // Saved even when the group file could not be written; the returned value speaks for the group
  // file alone.
  WSRM_System::GetInstance()->SaveResourceList(kResourceList);
  return bWritten;
}
