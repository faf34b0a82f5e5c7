// The sibling pick list over the game's GUI data and a gamer's save: one
// list at a time, its entries, and what a choice and a back-out do.
#include "game/frontend/SiblingPickList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/FeBaseButton.h"
#include "game/frontend/FePickList.h"
#include "game/frontend/FePickListImpl.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiTextItem.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"

namespace {

constexpr uint64_t kGamer = 0x5151;

// Null stands both for no open list and for a list whose implementation is another class, so
// callers need only one test.
FePickListImpl* OpenList() {
  FePickList* pList = GetSiblingPickList();
  return pList != nullptr ? dynamic_cast<FePickListImpl*>(pList->GetImpl()) : nullptr;
}

// The labels of the list's row buttons, top to bottom (rows without one
// left out).
std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  FePickListImpl* pImpl = OpenList();
  // The null test sits in the loop condition, so with no open list the loop never starts and the
  // result is empty. The names tried run from Button0 to Button7.
  for (uint32_t i = 0; pImpl != nullptr && i < 8; ++i) {
    const Gui::BaseItem button = pImpl->GetForm().FindChild(Gui::Hash(("Button" + std::to_string(i)).c_str()));
    if (!button.IsValid() || !button.AreAllFlags(Gui::kBaseFlag_Visible)) continue;
    Gui::TextItemImpl* pTitle = FePickListImplInterface::FindTitle(button);
    if (pTitle != nullptr && pTitle->GetText().c_str() != nullptr) rows.emplace_back(pTitle->GetText().c_str());
  }
  return rows;
}

// Presses the row button showing the label; false when none does.
bool Choose(const char* pszLabel) {
  FePickListImpl* pImpl = OpenList();
  for (uint32_t i = 0; pImpl != nullptr && i < 8; ++i) {
    const Gui::BaseItem button = pImpl->GetForm().FindChild(Gui::Hash(("Button" + std::to_string(i)).c_str()));
    Gui::TextItemImpl* pTitle = button.IsValid() ? FePickListImplInterface::FindTitle(button) : nullptr;
    if (pTitle == nullptr || pTitle->GetText().c_str() == nullptr || std::string(pTitle->GetText().c_str()) != pszLabel)
      continue;
    auto* pButton = Gui::KindOf<FeBaseButtonImpl>(button.Get());
    if (pButton == nullptr) return false;
    // The press closes the list, as the tests below check, so nothing here touches the form or the
    // button afterwards.
    pButton->Press(0);
    return true;
  }
  return false;
}

// Hands a back event straight to the list's form, with no input device involved, and passes on
// whether the form handled it.
bool Back() {
  FePickListImpl* pImpl = OpenList();
  if (pImpl == nullptr) return false;
  Gui::UserEventImpl back(Gui::kEvent_Back, pImpl->GetForm().Get(), 0);
  return pImpl->GetForm()->HandleEvent(&back);
}

struct Told {
  uint64_t uGamer;
  int32_t iSibling;
  void* pContext;
};
// Global because the callback is a plain function. SetUp and the loop in the second test empty it,
// so the counts start from zero.
std::vector<Told> g_Told;
bool Callback(const QebPlatform::Gamer& gamer, int32_t iSibling, void* pContext) {
  g_Told.push_back({gamer.GetCode(), iSibling, pContext});
  return true;
}

class SiblingPickListTest : public ::testing::Test {
 protected:
  // A failed ASSERT here ends SetUp and keeps the test body from running, but TearDown still runs.
  void SetUp() override {
    const std::string strWhy = FeTestSupport::StartGameGui(m_Files);
    ASSERT_TRUE(strWhy.empty()) << strWhy;
    ASSERT_TRUE(savetest::StartWithProgramTemplate());
    ASSERT_TRUE(savetest::AddGamerWith(
        kGamer, "DefaultSibling = 0; SiblingList = { Sibling = { SiblingCode = 0; Name = \"Alf\"; } "
                "Sibling = { SiblingCode = 1; Name = \"Bert\"; } Sibling = { SiblingCode = 2; Name = \"Cid\"; } }"));
    g_Told.clear();
    UserMan::Clear();
    m_Gamer = QebPlatform::Gamer::CreateLocal(kGamer);
    // The peep starts on sibling 0, "Alf", which is also the save's default, so an index of 2
    // later on has to come from the choice.
    m_uPeep = UserMan::AddPeepForSibling(Sibling(m_Gamer, 0));
    ASSERT_NE(m_uPeep, UserMan::kInvalidPeep);
    m_iGui = UserMan::MapUserToGui(m_uPeep);
  }
  void TearDown() override {
    // Lets a running screen change finish first, for at most 100 frames so that a stuck one can't
    // hang the run. What follows undoes SetUp in reverse: list, users, save, then GUI.
    for (int32_t i = 0; i < 100 && FeScreenManager::IsTransitioning(); ++i) FeTestSupport::StackFrame(false);
    ShutdownSiblingPickList();
    UserMan::Clear();
    SaveGame::Shutdown();
    SaveGame::SetTemplate(nullptr);
    FeTestSupport::StopGameGui();
  }
  Gui::GuiSourceFiles m_Files;
  QebPlatform::Gamer m_Gamer;
  PeepIndex m_uPeep = UserMan::kInvalidPeep;
  int32_t m_iGui = -1;
};

TEST_F(SiblingPickListTest, ChoosingAnotherSiblingMovesThePeepAndMakesItTheDefault) {
  int iContext = 0;
  OpenSiblingPickList(m_iGui, &Callback, &iContext);
  ASSERT_TRUE(IsSiblingPickListOpen());
  // A second list is refused while the first is open.
  {
    QebAssertCapture asserts;
    // The null context matters later too: the callback must still get &iContext, which shows that
    // the refused call replaced nothing.
    OpenSiblingPickList(m_iGui, &Callback, nullptr);
    EXPECT_TRUE(asserts.HasExpression("g_pPickList == 0"));
  }
  // The current sibling first, then the others in the save's order.
  for (int32_t i = 0; i < 100 && FeScreenManager::IsTransitioning(); ++i) FeTestSupport::StackFrame(false);
  const std::vector<std::string> rows = Rows();
  // Rows may return more than three labels, so the check below looks at the last three alone.
  ASSERT_GE(rows.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(rows.end() - 3, rows.end()), (std::vector<std::string>{"Alf", "Bert", "Cid"}));
  ASSERT_TRUE(Choose("Cid"));
  // No frame runs between the press and this check, so the list has to close and the callback has
  // to fire within the press.
  EXPECT_FALSE(IsSiblingPickListOpen());
  ASSERT_EQ(g_Told.size(), 1u);
  EXPECT_EQ(g_Told[0].uGamer, kGamer);
  EXPECT_EQ(g_Told[0].iSibling, 2);
  EXPECT_EQ(g_Told[0].pContext, &iContext);
  EXPECT_EQ(UserMan::GetPeepSibling(m_uPeep).GetIndex(), 2);
  EXPECT_EQ(SaveGameHelper::GetDefaultSibling(m_Gamer).GetIndex(), 2);
}

TEST_F(SiblingPickListTest, BackingOutOrChoosingTheSameSiblingGivesAnEmptySibling) {
  // Pass 0 backs out and pass 1 picks "Alf", the sibling already in use. The second pass can open
  // a list because the first one closed its own.
  for (const int32_t iEvent : {0, 1}) {
    g_Told.clear();
    OpenSiblingPickList(m_iGui, &Callback, nullptr);
    for (int32_t i = 0; i < 100 && FeScreenManager::IsTransitioning(); ++i) FeTestSupport::StackFrame(false);
    ASSERT_TRUE(iEvent == 0 ? Back() : Choose("Alf")) << iEvent;
    ASSERT_EQ(g_Told.size(), 1u) << iEvent;
    // The callback is still called once, but with index -1 and gamer code 0, so a receiver can
    // tell that nothing changed.
    EXPECT_EQ(g_Told[0].iSibling, -1) << iEvent;
    EXPECT_EQ(g_Told[0].uGamer, 0u) << iEvent;
    EXPECT_EQ(UserMan::GetPeepSibling(m_uPeep).GetIndex(), 0) << iEvent;
    EXPECT_FALSE(IsSiblingPickListOpen());
  }
}

}  // namespace
