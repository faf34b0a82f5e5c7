// The system dialogs' fields on the data folder's data-binding database:
// items bound to them show the texts of the dialog record their context
// (or their flow scene's dialog) names, and accepting a bound button
// chooses that button of the record. The flow's exceptions of the first two
// records raise while those records are in use.
#include "game/uicallbacks/nds_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"
#include "qeb/xbase/QebAssert.h"
#include "tests/support/SourceData.h"

namespace {

int g_iDialogErrors = 0;
void CountDialogErrors(const char*, const char*, int32_t, const char* pszExpression) {
  if (std::string(pszExpression).find("Get Dialog ERROR.") != std::string::npos) ++g_iDialogErrors;
}

class NDSSystemDialogTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    m_DataRegistrars = {&NDS_MasterRegister};
    FlowSceneTest::SetUp();
    std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/nds.jsn");
    std::stringstream text;
    text << in.rdbuf();
    const std::string strText = text.str();
    ASSERT_NE(g_pNDSSystem, nullptr);
    ASSERT_TRUE(g_pNDSSystem->LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn"));
    g_iDialogErrors = 0;
    m_pfnPreviousHook = QebSetAssertHook(&CountDialogErrors);
  }
  void TearDown() override {
    QebSetAssertHook(m_pfnPreviousHook);
    FlowSceneTest::TearDown();
  }
  XID Request(int32_t iCode, bool bLock3 = false, const char* pszButton2 = "No", const char* pszButton3 = "Later") {
    cVI2_RFlowDialogRequest request;
    request.pszTitle = "Title";
    request.pszBody = "Body";
    request.pszButton1 = "Yes";
    request.pszButton2 = pszButton2;
    request.pszButton3 = pszButton3;
    request.bLock3 = bLock3;
    request.iDialogCode = iCode;
    return gRFlowSystem.RequestDialog(request);
  }
  // An item bound to the field, for the context. (Without one, an item of
// the dialog scene finds its record through its flow scene, which the
// program's run of the dialog scene shows.)
  cVI2_2DP* Bound(uint16_t uItem, uint16_t uField, XID context = XID()) {
    cVI2_2DP* pItem = Make(uItem, 0.0f, 0.0f);
    pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, uField);
    pItem->GetNDSID().m_ID = context;
    return pItem;
  }
  QebAssertHook m_pfnPreviousHook = nullptr;
};

// Every field shows its text of the addressed record; a context that is no
// dialog of the first two records is reported and shows the blank text.
TEST_F(NDSSystemDialogTest, EachFieldShowsItsTextOfTheAddressedRecord) {
  const XID first = Request(70);
  const XID second = Request(71);
  const XID third = Request(72);
  ASSERT_TRUE(third.IsValid());
  gRFlowSystem.GetDialog(second)->title = "Second";
  struct Case {
    uint16_t uField;
    XID context;
    const char* pszText;
    XID result;
    int iErrors;
  };
  using namespace NDSInterface_system;
  const Case kCases[] = {
      {kFieldSystemDialogTitle, first, "Title", first, 0},
      {kFieldSystemDialogTitle, second, "Second", second, 0},
      {kFieldSystemDialogBody, first, "Body", first, 0},
      {kFieldSystemDialogButton1, first, "Yes", first, 0},
      {kFieldSystemDialogButton2, second, "No", second, 0},
      {kFieldSystemDialogButton3, first, "Later", first, 0},
      {kFieldSystemDialogTitle, third, " ", XID(), 1},
      {kFieldSystemDialogTitle, XID(cNDS_System::kGameUserType, 1), " ", XID(), 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "field " << c.uField << " context " << c.context.ToU32());
    g_iDialogErrors = 0;
    cNDS_Query query;
    query.m_ContextID = c.context;
    const cNDS_Field* pField = g_pNDSSystem->GetField(XID(cNDS_System::kFieldType, c.uField));
    ASSERT_NE(pField, nullptr);
    EXPECT_EQ(pField->GetCallback()(&query), 1);
    EXPECT_STREQ(query.m_DisplayText.c_str(), c.pszText);
    EXPECT_EQ(query.m_ResultID, c.result);
    EXPECT_EQ(g_iDialogErrors, c.iErrors);
    // Read, not chosen.
    EXPECT_EQ(gRFlowSystem.GetDialog(first)->iPressedButton, 0);
  }
}

// Accepting a bound button chooses it; a refresh that is not the user's
// accept only reads. A locked button keeps its dialog up; any other closes
// it once the platform has taken the answer.
TEST_F(NDSSystemDialogTest, AcceptingABoundButtonChoosesItOfItsDialog) {
  const XID first = Request(70);
  const XID second = Request(71, true);
  using namespace NDSInterface_system;
  cVI2_2DP* pNo = Bound(10, kFieldSystemDialogButton2, first);
  cVI2_2DP* pLater = Bound(11, kFieldSystemDialogButton3, second);

  pNo->MarkDirty(cVI2_2DP::kDirtyData);
  pNo->RefreshData();
  EXPECT_EQ(gRFlowSystem.GetDialog(first)->iPressedButton, 0);

  pNo->OnAccept(false, 0);
  cVI2_RFlowDialog* pFirst = gRFlowSystem.GetDialog(first);
  EXPECT_EQ(pFirst->iPressedButton, 2);
  EXPECT_TRUE(pFirst->bCloseWhenAnswered);
  gRFlowSystem.Update(0.0f, 0.0f, 0);
  EXPECT_TRUE(pFirst->bInUse);  // the answer has not been taken yet
  pFirst->iDialogCode = -1;
  gRFlowSystem.Update(0.0f, 0.0f, 0);
  EXPECT_FALSE(pFirst->bInUse);

  pLater->OnAccept(false, 0);
  cVI2_RFlowDialog* pSecond = gRFlowSystem.GetDialog(second);
  EXPECT_EQ(pSecond->iPressedButton, 3);
  EXPECT_FALSE(pSecond->bCloseWhenAnswered);
  pSecond->iPressedButton = 0;
  cVI2_2DP* pYes = Bound(12, kFieldSystemDialogButton1, second);
  pYes->OnAccept(false, 0);
  EXPECT_EQ(pSecond->iPressedButton, 1);
  EXPECT_TRUE(pSecond->bCloseWhenAnswered);
  EXPECT_EQ(g_iDialogErrors, 0);
}

// A dialog's scene shows the plate of each button its dialog has: the three
// activators answer for the texts of buttons 1, 2 and 3 of the dialog an
// item's own context names, or else of the dialog its flow scene was raised
// for. A one-button dialog (the store-lost notice's OK) shows one plate.
TEST_F(NDSSystemDialogTest, TheButtonActivatorsShowOnlyThePlatesOfTheButtonsItsDialogHas) {
  using namespace UICBInterface_ALL_ACTIVATOR;
  using Activator = int (*)(const XID&, cVI2_2DP*);
  const Activator apButtons[] = {&UICallback_DialogHasText1, &UICallback_DialogHasText2, &UICallback_DialogHasText3};
  const XID three = Request(70);
  const XID one = Request(71, false, "", nullptr);
  cVI2_2DP* pPlate = Make(20, 0.0f, 0.0f);
  // The dialog's scene as the flow binds it when it shows the dialog.
  cVI2_RFlowScene* pFlowScene = gRFlowSystem.GetTopScene();
  ASSERT_NE(pFlowScene, nullptr);
  m_pScene->SetFlowNode(pFlowScene);
  struct Case {
    const char* pszWhat;
    XID own;       // the plate's own context
    XID cameFrom;  // the dialog its flow scene was raised for
    int aiShown[3];
  };
  const Case kCases[] = {
      {"three buttons, through the flow scene", XID(), three, {1, 1, 1}},
      {"one button, through the flow scene", XID(), one, {1, 0, 0}},
      {"one button, by the plate's own context", one, three, {1, 0, 0}},
      {"three buttons, by the plate's own context", three, XID(), {1, 1, 1}},
      {"no dialog", XID(), XID(), {0, 0, 0}},
      {"a user's context of index 1 names no dialog", XID(cNDS_System::kGameUserType, 1), XID(), {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    pPlate->SetNDSGlobalContext(c.own.ToU32());
    pFlowScene->m_CameFrom = c.cameFrom;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(apButtons[i](XID(), pPlate), c.aiShown[i]) << "button " << i + 1;
  }
  // The third record is none a dialog scene shows.
  const XID third = Request(72);
  pPlate->SetNDSGlobalContext(third.ToU32());
  EXPECT_EQ(UICallback_DialogHasText1(XID(), pPlate), 0);
  EXPECT_EQ(UICallback_DialogHasText1(XID(), nullptr), 0);
  EXPECT_EQ(g_iDialogErrors, 0);
}

TEST_F(NDSSystemDialogTest, TheFirstTwoRecordsRaiseTheirExceptionsWhileInUse) {
  using namespace UICBInterface_ALL_EXCEPTION;
  EXPECT_EQ(UICallback_DialogSlot0Requested(nullptr, nullptr), 0);
  const XID first = Request(70);
  EXPECT_EQ(UICallback_DialogSlot0Requested(nullptr, nullptr), 1);
  EXPECT_EQ(UICallback_DialogSlot1Requested(nullptr, nullptr), 0);
  const XID second = Request(71);
  EXPECT_EQ(UICallback_DialogSlot1Requested(nullptr, nullptr), 1);
  gRFlowSystem.CloseDialog(first);
  EXPECT_EQ(UICallback_DialogSlot0Requested(nullptr, nullptr), 0);
  EXPECT_EQ(UICallback_DialogSlot1Requested(nullptr, nullptr), 1);
  gRFlowSystem.CloseDialog(second);
  EXPECT_EQ(UICallback_DialogSlot1Requested(nullptr, nullptr), 0);
  gRFlowSystem.Shutdown();
  EXPECT_EQ(UICallback_DialogSlot0Requested(nullptr, nullptr), 0);
}

}  // namespace
