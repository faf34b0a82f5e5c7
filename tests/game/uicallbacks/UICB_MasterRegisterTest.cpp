// The registrars against the callback database the data ships: every
// callback is found, stored under its global index and probed once, in the
// order questions, exceptions, scenes, monitors, activators.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/uicallbacks/UICB_MasterRegister.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "game/uicallbacks/UICallbacks_ALL_MONITOR.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/SourceData.h"

namespace {

class UICBMasterRegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    m_DB.Initialise({});
    std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/callbacks.jsn", std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(strText.empty());
    ASSERT_TRUE(m_DB.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "callbacks.jsn"));
    vuztest::OutputCapture::Clear();
  }
  void TearDown() override { cVI2_2DSystem::DestroyInstance(); }
  static size_t Count(const std::string& strText) {
    size_t n = 0;
    for (const std::string& strLine : vuztest::OutputCapture::Lines())
      n += strLine.find(strText) != std::string::npos;
    return n;
  }
  cVI2_CBFunction At(uint16_t uGlobal) {
    return m_DB.GetRegistry().GetCallback(XID(VI2CB_RUNTIMECALLBACK, uGlobal));
  }

  vuztest::OutputCapture m_Output;
  cVI2_CBSystem m_DB;
  QebAssertCapture m_Asserts;
};

template <typename Fn>
cVI2_CBFunction UICBMasterRegisterFn(Fn pfn) {
  return reinterpret_cast<cVI2_CBFunction>(pfn);
}

TEST_F(UICBMasterRegisterTest, EveryDatabaseRecordGetsItsFunctionAndTheDoubledIdsAreMended) {
  EXPECT_TRUE(UICB_ALL_MasterRegister(m_DB.GetRegistry()));
  EXPECT_TRUE(UICB_PC_MasterRegister(m_DB.GetRegistry()));
  EXPECT_EQ(Count("Problem Registering"), 0u);
  EXPECT_EQ(m_DB.CountRecords(),
            static_cast<uint32_t>(UICBInterface_ALL_FLOW::kCount + UICBInterface_ALL_EXCEPTION::kCount +
                                  UICBInterface_ALL_SCENE::kCount + UICBInterface_ALL_MONITOR::kCount +
                                  UICBInterface_ALL_ACTIVATOR::kCount));
  // Each record finds a function, and no two records share one index.
  std::vector<int> uses(cVI2_CBRegistry::kCapacity, 0);
  for (int32_t iType = VI2_CBTYPE_FLOW; iType < VI2_CBTYPE_MAX; ++iType)
    for (uint32_t i = 1; i < 200; ++i)
      if (const cVI2_CBRecord* pRecord = m_DB.Get(iType, i)) {
        EXPECT_NE(m_DB.GetFunction(*pRecord), nullptr) << pRecord->m_Name.GetString();
        ++uses[pRecord->m_GlobalID.GetIndex()];
      }
  for (uint32_t u = 0; u < uses.size(); ++u) EXPECT_LE(uses[u], 1) << u;
  // The three ids the monitors shared keep their scene and activator; the
  // monitors moved to free indices.
  EXPECT_EQ(At(0xC2), UICBMasterRegisterFn(&UICBInterface_ALL_ACTIVATOR::UICallback_SearchStateIs2));
  EXPECT_EQ(At(0xC9), UICBMasterRegisterFn(&UICBInterface_ALL_SCENE::UICallback_ControllerRemap));
  EXPECT_EQ(At(0xCB), UICBMasterRegisterFn(&UICBInterface_ALL_SCENE::UICallback_SteamWorkshop));
  EXPECT_EQ(At(138), UICBMasterRegisterFn(&UICBInterface_ALL_MONITOR::UICallback_ProfileMonitor));
  EXPECT_EQ(At(192), UICBMasterRegisterFn(&UICBInterface_ALL_MONITOR::UICallback_ChatMonitor));
  EXPECT_EQ(At(206), UICBMasterRegisterFn(&UICBInterface_ALL_MONITOR::UICallback_PadConnectionMonitor));
  EXPECT_EQ(m_DB.Find(XID(VI2CB_MONITOR, 17))->m_GlobalID, XID(VI2CB_RUNTIMECALLBACK, 138));
  // The scene table's first and last entries, and nothing past the game's range.
  EXPECT_EQ(At(1), UICBMasterRegisterFn(&UICBInterface_ALL_SCENE::UICallback_LoadingScreen));
  EXPECT_EQ(At(0x5D), UICBMasterRegisterFn(&UICBInterface_ALL_SCENE::UICallback_LegalScreen));
  EXPECT_EQ(At(0xBE), UICBMasterRegisterFn(&UICBInterface_ALL_FLOW::UICallback_CanEnterMatch));
  EXPECT_EQ(At(208), UICBMasterRegisterFn(&UICBInterface_ALL_ACTIVATOR::UICallback_IsComputerLobbyPlayer));
  EXPECT_EQ(At(209), UICBMasterRegisterFn(&UICBInterface_ALL_FLOW::UICallback_SearchPublicGames));
  for (uint16_t u = 210; u < 1000; ++u) ASSERT_EQ(At(u), nullptr) << u;
}

TEST_F(UICBMasterRegisterTest, KindsRegisterInOrderAndEveryStubAndMonitorIsReported) {
  UICB_ALL_MasterRegister(m_DB.GetRegistry());
  std::vector<std::string> kinds;
  size_t uMonitors = 0;
  for (const std::string& strLine : vuztest::OutputCapture::Lines()) {
    const size_t uAt = strLine.find("CALLBACK WARNING --> Not Implemented [All][");
    if (uAt == std::string::npos) continue;
    const size_t uStart = uAt + std::string("CALLBACK WARNING --> Not Implemented [All][").size();
    const std::string strKind = strLine.substr(uStart, strLine.find(']', uStart) - uStart);
    if (strKind == "Monitor") ++uMonitors;
    if (kinds.empty() || kinds.back() != strKind) kinds.push_back(strKind);
  }
  // Every exception and every scene is served, so none is reported between
  // the questions and the monitors.
  EXPECT_EQ(kinds, (std::vector<std::string>{"Flow", "Monitor", "Activator"}));
  EXPECT_EQ(Count("[Scene]["), 0u);
  EXPECT_EQ(Count("[Exception]["), 0u);
  // Monitors are never probed, so every one is reported.
  EXPECT_EQ(uMonitors, static_cast<size_t>(UICBInterface_ALL_MONITOR::kCount));
  // A question that is served is not reported; a stub is.
  EXPECT_EQ(Count("[Flow][UICallback_CanEnterMatch]"), 0u);
  EXPECT_EQ(Count("[Flow][UICallback_ClaimFirstPlayer]"), 0u);
  EXPECT_EQ(Count("[Flow][UICallback_CheckOnlineAccess]"), 0u);
  EXPECT_EQ(Count("[Flow][UICallback_Question01]"), 1u);
}

TEST_F(UICBMasterRegisterTest, AZeroGlobalIndexOrAnUnknownCallbackIdIsRefused) {
  UICB_ALL_MasterRegister(m_DB.GetRegistry());
  vuztest::OutputCapture::Clear();
  cVI2_CBRegistry& reg = m_DB.GetRegistry();
  // Global index 0: reported with its type and index; nothing stored.
  EXPECT_FALSE(reg.RegisterCallback(&UICBInterface_ALL_FLOW::UICallback_AlwaysYes07,
                                    static_cast<int32_t>(0x2AFE0000), static_cast<int32_t>(0x2AF90007)));
  EXPECT_EQ(Count("Problem Registering UI Interface Callback [11006][0]"), 1u);
  EXPECT_EQ(reg.GetCallback(XID(VI2CB_RUNTIMECALLBACK, 0)), nullptr);
  // A callback id the database lacks is refused even with a free global index.
  EXPECT_FALSE(reg.RegisterCallback(&UICBInterface_ALL_FLOW::UICallback_AlwaysYes07,
                                    static_cast<int32_t>(0x2AFE00D2), static_cast<int32_t>(0x2AF9002C)));
  EXPECT_EQ(Count("Cannot Find Dbase Callback"), 1u);
  EXPECT_EQ(At(0xD2), nullptr);
}

TEST_F(UICBMasterRegisterTest, EverySceneCallbackSurvivesTheProbe) {
  UICB_ALL_MasterRegister(m_DB.GetRegistry());
  m_Asserts.Clear();
  int iServed = 0;
  for (uint32_t i = 1; i <= static_cast<uint32_t>(UICBInterface_ALL_SCENE::kCount); ++i) {
    const cVI2_CBRecord* pRecord = m_DB.Find(XID(VI2CB_SCENE, static_cast<uint16_t>(i)));
    ASSERT_NE(pRecord, nullptr) << i;
    const auto pfn = reinterpret_cast<cVI2_CBSceneFn>(m_DB.GetFunction(*pRecord));
    ASSERT_NE(pfn, nullptr) << i;
    const int iAnswer = pfn(nullptr, 0);
    // The movie scene answers its probe with 0.
    const bool bMovieScene = pfn == &UICBInterface_ALL_SCENE::UICallback_MovieScene;
    EXPECT_TRUE(iAnswer == 1 || iAnswer == cVI2_CBRegistry::VI2CB_UNIMPLEMENTED ||
                (bMovieScene && iAnswer == 0))
        << pRecord->m_Name.GetString();
    iServed += iAnswer != cVI2_CBRegistry::VI2CB_UNIMPLEMENTED;
  }
  // Loading, HUD, wait-to-quit, results, legal, the backdrop, the lobby
  // creation dialog, home, the start screen, gamer details, network error,
  // credits, the auto-save warning, the movie scene, the local lobby, the
  // pad discovery screen, the display-mode confirmation, the landscape
  // generator screen, the workshop screen, the mid-game lobby check, the
  // leaderboards screen, the network connection dialog, the controller
  // remap screen, the random landscape loading screen, the online and
  // mid-match lobbies, the three search dialogs and the matchmaking search:
  // every one.
  EXPECT_EQ(iServed, UICBInterface_ALL_SCENE::kCount);
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

}  // namespace

namespace {

// Questions 34 and 33 set and clear the flow's interruptible flag and
// answer 0; their trial calls at registration change nothing.
TEST_F(UICBMasterRegisterTest, TheInterruptibleQuestionsSetAndClearTheFlowsFlag) {
  gRFlowSystem.m_bInterruptible = false;
  UICB_ALL_MasterRegister(m_DB.GetRegistry());
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
  EXPECT_EQ(Count("[Flow][UICallback_SetFlowInterruptible]"), 0u);
  EXPECT_EQ(Count("[Flow][UICallback_ClearFlowInterruptible]"), 0u);
  const auto pfnClear = reinterpret_cast<cVI2_CBFlowFn>(At(0x81));
  const auto pfnSet = reinterpret_cast<cVI2_CBFlowFn>(At(0x82));
  ASSERT_NE(pfnClear, nullptr);
  ASSERT_NE(pfnSet, nullptr);
  cVI2_RFlowQuestion question;
  EXPECT_EQ(pfnSet(nullptr, &question), 0);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_EQ(pfnSet(nullptr, nullptr), 0);
  EXPECT_EQ(pfnClear(nullptr, nullptr), 0);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_EQ(pfnClear(nullptr, &question), 0);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
}

}  // namespace

namespace {

// Every callback the shipped flow graph names (its questions, exceptions
// and scenes) is registered and served: none is one the registration
// reports as not implemented, and every exception leads to a dialog scene.
TEST_F(UICBMasterRegisterTest, EveryCallbackTheShippedFlowUsesIsServed) {
  UICB_ALL_MasterRegister(m_DB.GetRegistry());
  std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/system.flw", std::ios::binary);
  Json::Value flow;
  Json::CharReaderBuilder builder;
  std::string strErrors;
  ASSERT_TRUE(Json::parseFromStream(builder, in, &flow, &strErrors)) << strErrors;
  const Json::Value& list = flow["list"];
  ASSERT_TRUE(list.isObject());
  // Every item has an index of its own, whatever its type: the flow keeps
  // one table of them and drops an item whose index is taken.
  std::map<uint32_t, const Json::Value*> items;
  std::set<uint32_t> indices;
  for (const std::string& strKey : list.getMemberNames()) {
    const uint32_t uId = list[strKey]["m_id"].asUInt();
    EXPECT_TRUE(indices.insert(uId & 0xFFFFu).second) << list[strKey]["m_Name"].asString();
    items[uId] = &list[strKey];
  }
  size_t uUsed = 0, uExceptions = 0;
  for (const auto& [uId, pItem] : items) {
    const Json::Value& item = *pItem;
    for (const char* pszKey : {"m_QuestionID", "m_GlobalExceptionCallbackID", "m_GlobalCallbackID"}) {
      if (!item.isMember(pszKey)) continue;
      ++uUsed;
      // Questions are named by their typed id, the others by their global one.
      const XID id = XID::FromU32(item[pszKey].asUInt());
      SCOPED_TRACE(item["m_Name"].asString());
      const cVI2_CBRecord* pRecord = id.GetType() == VI2CB_RUNTIMECALLBACK ? nullptr : m_DB.Find(id);
      for (int32_t iType = VI2_CBTYPE_FLOW; iType < VI2_CBTYPE_MAX && !pRecord; ++iType)
        for (uint32_t i = 1; i < 200 && !pRecord; ++i)
          if (const cVI2_CBRecord* p = m_DB.Get(iType, i); p && p->m_GlobalID == id) pRecord = p;
      ASSERT_NE(pRecord, nullptr);
      ASSERT_NE(m_DB.GetFunction(*pRecord), nullptr);
      const std::string strName = std::string("][") + pRecord->m_Name.GetString() + "]";
      EXPECT_EQ(Count(strName), 0u) << "reported as not implemented";
    }
    if (item.isMember("m_GlobalExceptionCallbackID")) {
      ++uExceptions;
      const auto pTarget = items.find(item["links"]["0"]["m_Plug"]["m_ConnectedToID"].asUInt());
      ASSERT_NE(pTarget, items.end()) << item["m_Name"].asString();
      EXPECT_TRUE((*pTarget->second)["m_bIsDialog"].asBool()) << item["m_Name"].asString();
    }
  }
  // At least the exceptions of both dialog records and of the platform's
  // seven events, and the questions and scenes beside them.
  EXPECT_GE(uExceptions, 9u);
  EXPECT_GT(uUsed, uExceptions);
}

}  // namespace
