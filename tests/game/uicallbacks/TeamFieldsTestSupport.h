// What the team editor's and the rewards screens' field tests share: the
// primary player (peep 0 with a gamer of its own), a rewards catalogue read
// from text, the saved-team manager over save hooks that record the blocks
// written and the saves started, and the UI cache; and small helpers that
// run a list primer or a primer on one context.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/progression/RewardsTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace teamfieldstest {

inline constexpr uint64_t kGamer = 0x0110000100000169ull;

// The save data as the team manager's hooks see it.
struct TeamSave {
  std::vector<UserTeam> blocks;
  std::string lastActive;
  int iSavesNow = 0;
};
inline TeamSave g_TeamSave;

inline UserTeamMan::SaveAccess RecordingAccess() {
  UserTeamMan::SaveAccess a;
  a.pfnReadTeams = [](const Sibling&, std::vector<UserTeam>& teams, XString& last) {
    teams = g_TeamSave.blocks;
    last = XString(g_TeamSave.lastActive.c_str());
    return true;
  };
  a.pfnWriteTeam = [](const Sibling&, const UserTeam& team) {
    const XString name = team.HasPendingName() ? team.GetPendingName() : team.GetTeamName();
    UserTeam block = team;
    block.SetNames(name, "", team.GetNoUGCTeamName());
    for (UserTeam& b : g_TeamSave.blocks)
      if (b.GetTeamName() == team.GetTeamName()) {
        b = block;
        return;
      }
    g_TeamSave.blocks.push_back(block);
  };
  a.pfnDeleteTeam = [](const Sibling&, const char* pszName) {
    for (size_t i = 0; i < g_TeamSave.blocks.size(); ++i)
      if (g_TeamSave.blocks[i].GetTeamName() == pszName) {
        g_TeamSave.blocks.erase(g_TeamSave.blocks.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  };
  a.pfnWriteLastActiveTeam = [](const Sibling&, const char* pszName) { g_TeamSave.lastActive = pszName; };
  a.pfnSaveNow = [] { ++g_TeamSave.iSavesNow; };
  return a;
}

// The UI resource system emptied and ready for a test's own resources.
inline void StartUIResources() {
  cRM_System* pResources = cRM_System::GetInstance();
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
}

// A UI resource of the type and index under the file name; its id (the
// null id, after a failure, when it cannot be made).
inline XID MakeResource(uint16_t uType, uint16_t uIndex, const char* pszName) {
  cRM_Resource* pResource = cRM_System::GetInstance()->CreateResource(uType, uIndex);
  EXPECT_NE(pResource, nullptr);
  if (pResource == nullptr) return XID();
  pResource->SetFileName(pszName);
  return pResource->GetID();
}

// A saved team of the primary player.
inline UserTeam Team(const char* pszName, bool bInUse = false) {
  UserTeam team(0);
  team.SetTeamName(pszName);
  team.SetInUse(bInUse);
  team.ClearChanged();
  return team;
}

class TeamFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_TeamSave = TeamSave{};
    // An idle save manager, whatever an earlier test left running.
    SaveGameMan::GetInstance()->Clear();
    SaveGameHelper::Clear();
    SaveGameHelper::SetPrimaryGamer(kGamer);
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    SaveGame::AddGamer(kGamer);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
    UserMan::SetPrimaryPeep(0);
    UserTeamMan::SetSaveAccess(RecordingAccess());
    UserTeamMan::GetInstance()->Clear();
    m_pRewards = new RewardsMan;
    m_pRewards->ClearRewards();
    NUI_Cache::Create();
  }
  void TearDown() override {
    NUI_Cache::Destroy();
    m_pRewards = nullptr;
    UserTeamMan::GetInstance()->Clear();
    UserTeamMan::SetSaveAccess(UserTeamMan::SaveAccess{});
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    UserMan::GetInstance()->Clear();
    SaveGameHelper::Clear();
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
  }
  // Reward blocks ("Name = { Type = ...; }") as the catalogue.
  void LoadRewards(const std::string& strBlocks) { rewardstest::LoadRewards(*m_pRewards, strBlocks); }
  static NUI_Cache& Cache() { return *NUI_Cache::GetInstance(); }
  static UserTeamMan& Teams() { return *UserTeamMan::GetInstance(); }

  QebAssertCapture m_Asserts;
  QebPtr<RewardsMan> m_pRewards;
};

// A list primer's ids, answer, current index (over a fresh store whose
// current index starts at -1) and the query's value id.
struct ListResult {
  std::vector<XID> ids;
  int iAnswer = 0;
  int32_t iCurrent = -1;
  int32_t iAllocated = 0;
  XID result;
};
inline ListResult RunList(int (*pfn)(cNDS_Query*)) {
  cNDS_Store store;
  store.SetCurrentIndex(-1);
  cNDS_Query query;
  query.m_pStore = &store;
  ListResult result;
  result.iAnswer = pfn(&query);
  if (cVUZ_Filter* pList = store.GetIDList()) {
    for (int32_t i = 0; i < pList->GetCount(); ++i) result.ids.push_back(pList->GetAt(i));
    result.iAllocated = pList->GetCapacity();
  }
  result.iCurrent = store.GetCurrentIndex();
  result.result = query.m_ResultID;
  return result;
}

}  // namespace teamfieldstest
