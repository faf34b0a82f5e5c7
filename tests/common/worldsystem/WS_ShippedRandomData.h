// The shipped random landscapes in memory: the world system in the run
// mode given, the world resource manager with the data folder's theme file
// and resource list, every prefab the list names holding its file's bytes
// (as the program's prefab table holds them), and a theme's seed template
// (the farm's unless named) read into the level graph. For the tests and the benchmarks that grow
// the shipped landscape without the program around it.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WorldFile.h"
#include "tests/support/SourceData.h"

namespace shippedrandom {

inline std::string ReadText(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// False, with the reason, when a part of the data cannot be read.
inline bool Load(int32_t iRunMode, std::string& strWhy, const std::string& strSeedTemplate = "FarmSeed.wld") {
  const std::string strData = test_support::SourceDataFolder();
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(iRunMode, "", false);
  WSRM_System* pResources = WSRM_System::GetInstance();
  // The list's folders lead with a slash: they are below a root.
  pResources->InitialiseTables(2, "/data", false, false);
  const std::string strThemes = ReadText(strData + "/UIData/system/wsthemes.thm");
  if (!pResources->GetThemeManager().ReadThemes(strThemes.data(), strThemes.size(), "wsthemes.thm")) {
    strWhy = "wsthemes.thm";
    return false;
  }
  const std::string strList = ReadText(strData + "/UIData/system/reslist.txt");
  if (strList.empty() || !pResources->ReadResourceList(strList.data(), strList.size())) {
    strWhy = "reslist.txt";
    return false;
  }
  // The list's folders ("/worlds/...", "/themes/...") are the data's
  // "UIData/worlds/...", "UIData/themes/...".
  uint32_t uPrefabs = 0;
  WSRM_Manager& prefabs = pResources->GetManager(RM_TYPE_PREFAB);
  for (uint32_t uType = RM_TYPE_PREFAB_WORLD; uType < RM_TYPE_MAX; ++uType)
    for (uint32_t uIndex = 1; uIndex < prefabs.GetSlotCount(); ++uIndex) {
      WSRM_Resource* pResource = prefabs.GetByID((uType << 16) | uIndex);
      if (!pResource || pResource->GetID().GetType() != uType || pResource->GetRawData()) continue;
      const std::string strPath = pResource->GetRelativePath().c_str();
      size_t uFolder = strPath.find("worlds/");
      if (uFolder == std::string::npos) uFolder = strPath.find("themes/");
      const std::string strText =
          uFolder == std::string::npos ? std::string() : ReadText(strData + "/UIData/" + strPath.substr(uFolder));
      if (strText.empty()) {
        strWhy = pResource->GetRelativePath().c_str();
        return false;
      }
      auto* pBytes = new uint8_t[strText.size()];
      std::copy(strText.begin(), strText.end(), pBytes);
      pResource->AdoptRawData(pBytes, static_cast<uint32_t>(strText.size()));
      ++uPrefabs;
    }
  if (uPrefabs == 0) {
    strWhy = "no prefab in reslist.txt";
    return false;
  }
  const std::string strTemplate = ReadText(strData + "/UIData/worlds/Seed_Templates/" + strSeedTemplate);
  Json::Value document;
  if (!WS_WorldFile::Parse(strTemplate.data(), strTemplate.size(), strSeedTemplate.c_str(), document) ||
      !WS_WorldFile::ReadWorld(document, *pWorld)) {
    strWhy = strSeedTemplate;
    return false;
  }
  return true;
}

inline void Unload() {
  WS_System::DestroyInstance();
  WSRM_System::DestroyInstance();
}

}  // namespace shippedrandom
