// The stage of the list, scroll-bar and selector tests: the flow's scene with
// a table field whose callback fills a value store with a chosen number of
// elements (ids 13001:100, 13001:101, ...) and may name one of them as the
// store's current index (the entry the data asks the list to select), a
// commit field whose callback
// records each write, and a row template (a menu 200 wide) to clone.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "qeb/xs/XDisplayManager.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "tests/support/PrimitiveRecords.h"

namespace vi2listtest {

constexpr uint16_t kTableField = 40;
constexpr uint16_t kCommitField = 41;

struct Commit {
  XID context;
  int32_t iIndex = 0;
  uint32_t uFlags = 0;
  const cVI2_2DP* pItem = nullptr;
};

inline int32_t g_iElements = 0;
// The current index the fill gives the store; -1 gives none.
inline int32_t g_iCurrent = -1;
inline std::vector<Commit> g_Commits;

inline XID Element(int32_t i) { return XID(13001, static_cast<uint16_t>(100 + i)); }

inline int FillTable(cNDS_Query* pQuery) {
  if (!pQuery || !pQuery->m_pStore || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (g_iElements > 0 && !pList->Allocate(g_iElements)) return 0;
  for (int32_t i = 0; i < g_iElements; ++i) pList->Add(Element(i));
  if (g_iCurrent != -1) pQuery->m_pStore->SetCurrentIndex(g_iCurrent);
  return pList->GetCount();
}

inline int RecordCommit(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  g_Commits.push_back({pQuery->m_ContextID, pQuery->m_Index, pQuery->m_Flags, pQuery->m_pItem});
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

inline bool RegisterFields(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&FillTable, static_cast<int32_t>(XID(cNDS_System::kFieldType, kTableField).ToU32()),
                              0) &&
         reg.RegisterCallback(&RecordCommit,
                              static_cast<int32_t>(XID(cNDS_System::kFieldType, kCommitField).ToU32()), 0);
}

class ListStage : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    m_DataRegistrars = {&RegisterFields};
    FlowSceneTest::SetUp();
    cNDS_Field* pTable = m_p2D->GetDataSystem().AddField(kTableField);
    ASSERT_NE(pTable, nullptr);
    pTable->m_bTable = 1;
    ASSERT_NE(m_p2D->GetDataSystem().AddField(kCommitField), nullptr);
    g_iElements = 0;
    g_iCurrent = -1;
    g_Commits.clear();
    XDisplayManager* pDisplays = XDisplayManager::GetInstance();
    m_uDisplay = pDisplays->Create(new xstest::PlainDisplay, "ListStage", nullptr, nullptr);
    pDisplays->BeginDisplay(m_uDisplay);
  }
  void TearDown() override {
    FlowSceneTest::TearDown();
    XDisplayManager::GetInstance()->EndDisplay();
    XDisplayManager::GetInstance()->Destroy(m_uDisplay);
  }

  cVI2_2DMenu* MakeTemplate(uint16_t uIndex, float fHeight) {
    auto* pMenu = static_cast<cVI2_2DMenu*>(
        m_pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, uIndex).ToU32(), 0));
    EXPECT_NE(pMenu, nullptr);
    if (pMenu) pMenu->SetRect(0.0f, 0.0f, 200.0f, fHeight);
    return pMenu;
  }

  // A list of that height over the table field, its rows cloned from a
  // template of the row height.
  cVI2_2DList* MakeList(float fHeight, float fRowHeight, uint16_t uIndex = 9000) {
    m_pTemplate = MakeTemplate(static_cast<uint16_t>(uIndex + 1), fRowHeight);
    auto* pList = static_cast<cVI2_2DList*>(
        m_pScene->CreateItem(VI2UI_TYPE_LIST, XID(VI2UI_TYPE_LIST, uIndex).ToU32(), 0));
    EXPECT_NE(pList, nullptr);
    if (!pList || !m_pTemplate) return nullptr;
    pList->SetRect(0.0f, 0.0f, 200.0f, fHeight);
    pList->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
    pList->m_TemplateID = m_pTemplate->GetID().ToU32();
    pList->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kTableField);
    return pList;
  }

  // The store refilled with n elements through the binding.
  static void Refill(cVI2_2DList* pList, int32_t n) {
    g_iElements = n;
    pList->MarkDirty(cVI2_2DP::kDirtyData);
    pList->RefreshData();
  }

  // The records one draw of the item adds to its layer.
  test_support::PrimitiveRecordView Draw(cVI2_2DP* pItem) {
    m_Rm.Primitives().ResetLayers();
    pItem->Render();
    return m_Rm.Records(static_cast<int32_t>(pItem->GetRenderLayer()));
  }

  cVI2_2DMenu* m_pTemplate = nullptr;
  test_support::InstalledRenderManager m_Rm;
  uint32_t m_uDisplay = 0;
};

// The 2-D system's sizes of an 800 x 600 window (a UI of 1920 x 1440 units
// over 800 x 600 pixels) for as long as it lives, then those before it: the
// pointer comes in UI units, which then differ from the display's pixels.
class ScopedWindowSizes {
 public:
  explicit ScopedWindowSizes(cVI2_2DSystem* p2D)
      : m_p2D(p2D),
        m_afUI{p2D->GetUIWidth(), p2D->GetUIHeight()},
        m_afScreen{p2D->GetScreenWidth(), p2D->GetScreenHeight()} {
    p2D->SetViewport(0.0f, 0.0f, 1920.0f, 1440.0f);
    p2D->SetScreenSize(800.0f, 600.0f);
  }
  ~ScopedWindowSizes() {
    m_p2D->SetViewport(0.0f, 0.0f, m_afUI[0], m_afUI[1]);
    m_p2D->SetScreenSize(m_afScreen[0], m_afScreen[1]);
  }
  ScopedWindowSizes(const ScopedWindowSizes&) = delete;
  ScopedWindowSizes& operator=(const ScopedWindowSizes&) = delete;

 private:
  cVI2_2DSystem* m_p2D;
  float m_afUI[2];
  float m_afScreen[2];
};

}  // namespace vi2listtest
