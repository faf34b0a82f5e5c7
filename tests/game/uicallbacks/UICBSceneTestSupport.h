// A standalone 2-D scene with named polygons and their events, the game
// services the scene files read (options, game state, UI data cache) made
// afresh for each test, and the shared front-end flags cleared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/frontend/NUI_Cache.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace uicbtest {

// The shipped themes read into the resource groups (the manager made when
// there is none, kept by rpGroups) and the UI's resource system emptied
// but for one scene resource for each file name: their ids by name (none
// where a resource could not be made, which fails the test).
inline std::map<std::string, uint32_t> ShippedThemesAndSceneResources(QebPtr<ResourceGroupMan>& rpGroups,
                                                                      std::initializer_list<const char*> names) {
  std::map<std::string, uint32_t> ids;
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  if (pszSource == nullptr) {
    ADD_FAILURE() << "QEB_SOURCE_DIR is not set";
    return ids;
  }
  if (ResourceGroupMan::GetInstance() == nullptr) rpGroups = new ResourceGroupMan();
  ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
  ResourceGroupMan::GetInstance()->ReadResourceGroupFile((std::string(pszSource) + "/data/Scripts/").c_str(),
                                                         "Themes.txt");
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  if (!pResources->Initialise(nullptr, 2, false)) {
    ADD_FAILURE() << "the UI's resource system did not start";
    return ids;
  }
  for (const char* pszName : names) {
    cRM_Resource* pResource = pResources->CreateResource(cRM_System::kTypeScene, -1);
    if (pResource == nullptr) {
      ADD_FAILURE() << "no scene resource for " << pszName;
      continue;
    }
    pResource->SetFileName(pszName);
    ids[pszName] = pResource->GetID().ToU32();
  }
  return ids;
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    GameState::GetInstance()->Reset();
    NUI_Cache::Create();
    UICB_SharedFlags::Reset();
    cVI2_2DSystem::GetInstance();
    m_pScene = std::make_unique<cVI2_2DScene>();
    m_pScene->Initialise(0);
  }
  void TearDown() override {
    m_pScene.reset();
    cVI2_2DSystem::DestroyInstance();
    NUI_Cache::Destroy();
    GameState::GetInstance()->Reset();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }
  // A polygon of the scene with a name, under a parent (null: the root).
  cVI2_2DP* Item(const char* pszName, cVI2_2DP* pParent = nullptr, uint16_t uType = VI2UI_TYPE_POLY) {
    const uint32_t uID = XID(uType, m_uNext++).ToU32();
    cVI2_2DP* pItem = m_pScene->CreateItem(uType, uID, pParent ? pParent->GetID().ToU32() : 0u);
    EXPECT_NE(pItem, nullptr);
    if (pItem) pItem->SetName(pszName);
    return pItem;
  }
  // An event of the item (no commands: its play position moves only when
  // a test sets it).
  static cVI2_2DEvent* Event(cVI2_2DP* pItem, int32_t iType) {
    return pItem->GetOrCreateEventSystem()->GetOrCreateEvent(iType);
  }
  cVI2_2DP* Caller() const { return m_pScene->GetRoot(); }
  NUI_Cache* Cache() const { return NUI_Cache::GetInstance(); }
  static bool Requested(int32_t iState) { return GameState::GetInstance()->IsRequestedState(iState); }

  std::unique_ptr<cVI2_2DScene> m_pScene;
  uint16_t m_uNext = 2;
  QebAssertCapture m_Asserts;
};

}  // namespace uicbtest
