// The front-end screen base: its description (fragments and their limits,
// the default focus, the common controls it hides), the child of each
// fragment, the cover-up moving to its target and the "Back" child it
// hides meanwhile, the popup without its locator mesh, the back input; and
// the screen handler's item events and "TimeOnScreen" record.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeBaseScreenHandler.h"
#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiPointerMode.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "game/frontend/FeBackground.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/game/frontend/FeTestSupport.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

using namespace FeTestSupport;
using Screen = Gui::TypedHandle<FeBaseScreen>;

// fX counts from the middle of the 1024 wide screen, not from its left side: with fragment edges
// at 0, 512 and 1024, a child at -300 belongs to fragment 0 and one at 300 to fragment 1.
struct ScreenChild {
  const char* pszName;
  float fX;
};

// A screen description: 1024 x 576, the children (plain visible items at
// x), the fragment capacity and count, the edges, and per fragment its x,
// y, z and angle.
std::vector<uint8_t> DescribeScreen(const std::vector<ScreenChild>& children, uint32_t uMax, uint32_t uNum,
                                    const std::vector<float>& edges, const std::vector<float>& fragments,
                                    const char* pszFocus = "") {
  Gui::DescriptionWriter w(false);
  // The writes from here on must keep the order in which the screen's constructor reads them. The
  // stream has no field names, so a field left out or added shifts all that follow it. The header
  // starts with the two ids that ReadScreen skips.
  w.ItemHeader(FeBaseScreen::g_TypeId, Gui::Hash(""), Gui::Hash("TestScreen"), Gui::kBaseFlag_Visible, 0xFF, 0xFF,
               1024, 576, Gui::Hash(""));
  w.U32(static_cast<uint32_t>(children.size()));
  for (const ScreenChild& c : children) {
    w.HashField(Gui::BaseItemImpl::g_TypeId);
    w.U32(0);
    w.HashField(Gui::Hash(c.pszName));
    // Visible is set and Enabled is not, so a child found hidden or enabled after the read owes
    // that to the screen itself.
    w.U32(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Focusable);
    w.U8(0xFF);
    w.U8(0xFF);
    w.Float(10);
    w.Float(10);
    w.U32(0);
  }
  // The placements form a second list with its own count, after all the child records, and pair
  // with the children by index. Both counts therefore come from the same vector.
  w.U32(static_cast<uint32_t>(children.size()));
  for (const ScreenChild& c : children) {
    w.Float(c.fX);
    w.Float(0);
    w.Float(0);
  }
  w.U32(0);  // form records
  w.U8(7);   // description flag
  const std::string focus(pszFocus);
  // The focus name goes out as a length and its bytes, without a terminator. An empty name is a
  // length of 0 and no bytes, which leaves the screen without a default focus child.
  w.U32(static_cast<uint32_t>(focus.size()));
  w.Raw(focus.data(), static_cast<uint32_t>(focus.size()));
  for (int32_t i = 0; i < 5; ++i) w.U32(0);
  // The capacity comes before the count because it sizes the two arrays below, whatever the count
  // says. No length is written for them, so the caller must pass uMax + 1 edges and 4 * uMax
  // fragment values: a capacity of 2 takes 3 edges and 8 values.
  w.U32(uMax);
  w.U32(uNum);
  for (float e : edges) w.Float(e);
  for (float f : fragments) w.Float(f);
  return w.Bytes();
}

// Builds the screen from its bytes as the type library would.
Screen ReadScreen(const std::vector<uint8_t>& bytes) {
  Gui::Data reader;
  reader.OpenBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  // The header's factory and handler ids are read by the creator.
  reader.ReadU32();
  // Without these two reads the constructor would take the ids for the first fields of the item.
  // DescribeScreen writes them so that the bytes have the form of a full description.
  reader.ReadU32();
  return Screen(new FeBaseScreen(&reader));
}

// The foundation, the type library, the pointer mode and the log of seen events are shared by all
// the tests, so the fixture sets them up before a test and puts them back after it.
class FeBaseScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    Gui::FoundationInit();
    // The described children carry this type id and are created through the type library, so its
    // factory must be known before a description is read. The screen needs no such entry, since
    // ReadScreen constructs it directly.
    Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
    UseNamedChannels();
    Seen().clear();
    Gui::SetPointerMode(false);
  }
  void TearDown() override {
    // A hover event can leave pointer mode on, and a failed ASSERT ends a test before it is
    // switched off again. The reset here keeps that from reaching the next test.
    Gui::SetPointerMode(false);
    // Popups and kills leave requests that refer to items of the test. They are released while the
    // foundation still exists.
    Gui::ReleaseAllRequests();
    Gui::FoundationShutdown();
    ReleaseResourceManager();
    Seen().clear();
  }
};

TEST_F(FeBaseScreenTest, TheDescriptionsFragmentsAreKeptWithinTheirLimits) {
  // Two limits apply in turn: the capacity is cut to 2, then the count to the capacity. So 3/3
  // keeps 2 and 1/2 keeps 1, each with its own report. A count of 0 is reported as well, but the
  // screen is still built.
  const struct {
    uint32_t uMax;
    uint32_t uNum;
    uint32_t uKept;
    const char* pszReport;  // null: none
  } kCases[] = {
      {2, 2, 2, nullptr},
      {2, 1, 1, nullptr},
      {2, 0, 0, "m_uNumFragments != 0"},
      {1, 2, 1, "m_uNumFragments <= uMaxFragments"},
      {3, 3, 2, "uMaxFragments <= kMaxFragments"},
  };
  for (const auto& c : kCases) {
    QebAssertCapture asserts;
    std::vector<float> edges, fragments;
    const uint32_t uKeptNum = c.uNum < c.uMax ? c.uNum : c.uMax;
    // This is the number of entries given real values. For 3/3 uKeptNum is 3 and uRead 2; for 1/2
    // both are 1.
    const uint32_t uRead = uKeptNum < 2 ? uKeptNum : 2;
    // n fragments have n + 1 edges, hence the <=: two fragments give 0, 512 and 1024.
    for (uint32_t i = 0; i <= uRead; ++i) edges.push_back(512.0f * static_cast<float>(i));
    // Zeros fill the edges up to uMax + 1 and, below, the fragments up to uMax, so that the byte
    // stream has its full length in the cases that are cut down too. For 3/3 that adds one edge,
    // making four, and one fragment.
    for (uint32_t i = uRead; i < c.uMax; ++i) edges.push_back(0.0f);
    for (uint32_t f = 0; f < uRead; ++f) fragments.insert(fragments.end(), {1.0f, 2.0f, 3.0f, 90.0f});
    for (uint32_t f = uRead; f < c.uMax; ++f) fragments.insert(fragments.end(), {0.0f, 0.0f, 0.0f, 0.0f});
    Screen screen = ReadScreen(DescribeScreen({{"A", -300}, {"B", 300}}, c.uMax, c.uNum, edges, fragments));
    EXPECT_EQ(screen->GetNumFragments(), c.uKept) << c.uMax << "/" << c.uNum;
    if (c.pszReport != nullptr) {
      EXPECT_TRUE(asserts.HasExpression(c.pszReport)) << c.pszReport;
    } else {
      // A valid description must raise no report at all, not merely lack one particular
      // expression.
      EXPECT_EQ(asserts.Count(), 0u) << c.uMax << "/" << c.uNum;
    }
    EXPECT_EQ(screen->GetDescriptionFlag(), 7);
    // Without fragments every child is drawn outside them.
    if (c.uKept == 0) {
      EXPECT_EQ(screen->GetChildFragments(), std::vector<int32_t>({-1, -1}));
    }
  }
}

// One screen goes through the whole life of the child-to-fragment table: filled from the
// description, extended by AddChild and reordered with the children. The steps depend on one
// another, as each expected list starts from the one before.
TEST_F(FeBaseScreenTest, EachChildIsDrawnByTheFragmentItsPlacementLiesIn) {
  QebAssertCapture asserts;
  Screen screen = ReadScreen(DescribeScreen({{"A", -300}, {"B", 300}, {"C", 0}, {"D", 700}}, 2, 2,
                                            {0, 512, 1024}, {1, 2, 3, 90, 4, 5, 6, 0}, "B"));
  // Measured from the left, the children stand at 212, 812, 512 and 1212. C lies exactly on the
  // inner edge and goes to the fragment on its left; D lies past the last edge at 1024 and goes to
  // the last fragment instead of to none.
  EXPECT_EQ(screen->GetChildFragments(), std::vector<int32_t>({0, 1, 0, 1}));
  EXPECT_FLOAT_EQ(screen->GetFragmentEdge(1), 512.0f);
  EXPECT_FLOAT_EQ(screen->GetFragmentAngle(0), 90.0f);
  float afPosition[3];
  screen->GetFragmentPosition(1, afPosition);
  EXPECT_FLOAT_EQ(afPosition[2], 6.0f);
  screen->SetFragmentPosition(1, 7, 8, 9);
  screen->GetFragmentPosition(1, afPosition);
  EXPECT_FLOAT_EQ(afPosition[0], 7.0f);
  // Past the count: ignored, and reads as the origin.
  screen->SetFragmentPosition(2, 1, 1, 1);
  screen->GetFragmentPosition(2, afPosition);
  // afPosition still holds 7, 8, 9 from the read before, which add up to 24. A sum of 0 therefore
  // shows that the read writes the origin and does not leave the array untouched.
  EXPECT_FLOAT_EQ(afPosition[0] + afPosition[1] + afPosition[2], 0.0f);
  // The default focus child has every user's focus.
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) EXPECT_EQ(screen->GetFocus(u), 1) << u;
  // A button drawn outside the fragments gets none; the fragment entries
  // move with their children.
  Gui::TypedHandle<FeButtonItemImpl> button{new FeButtonItemImpl(nullptr)};
  // The mark is set before AddChild, because the child's fragment entry is made when it is added;
  // -1 stands for no fragment.
  button->SetOutsideFragments(true);
  screen->AddChild(button.Get());
  EXPECT_EQ(screen->GetChildFragments(), std::vector<int32_t>({0, 1, 0, 1, -1}));
  screen->MoveChildToStart(4);
  EXPECT_EQ(screen->GetChild(0), button.Get());
  EXPECT_EQ(screen->GetChildFragments(), std::vector<int32_t>({-1, 0, 1, 0, 1}));
  // Child 1 is now A, with entry 0. Taking it out of {-1, 0, 1, 0, 1} and putting it last gives
  // {-1, 1, 0, 1, 0}.
  screen->MoveChildToEnd(1);
  EXPECT_EQ(screen->GetChildFragments(), std::vector<int32_t>({-1, 1, 0, 1, 0}));
  // Listing the records makes a failure name the expression and place of the report, which a bare
  // count would not.
  for (const QebAssertRecord& r : asserts.Records()) ADD_FAILURE() << r.strExpression << " " << r.strFile << ":" << r.iLine;
}

TEST_F(FeBaseScreenTest, TheCommonControlsAreHiddenAndBackIsEnabled) {
  Screen screen = ReadScreen(DescribeScreen({{"BackingPanel", 0}, {"RB", 0}, {"Back", 0}, {"Keep", 0}}, 1, 1,
                                            {0, 1024}, {0, 0, 0, 0}));
  // The description wrote this child as visible, so it is the screen's constructor that took the
  // flag away, going by the child's name.
  EXPECT_FALSE(screen->FindChild(Gui::Hash("BackingPanel"))->AreAnyFlags(Gui::kBaseFlag_Visible));
  EXPECT_FALSE(screen->FindChild(Gui::Hash("RB"))->AreAnyFlags(Gui::kBaseFlag_Visible));
  // Enabled is not among the flags DescribeScreen writes, so the screen must have added it to
  // "Back".
  EXPECT_TRUE(screen->FindChild(Gui::Hash("Back"))->AreAnyFlags(Gui::kBaseFlag_Enabled));
  EXPECT_TRUE(screen->IsBackAllowed());
}

TEST_F(FeBaseScreenTest, TheCoverMovesToItsTargetAndBackHidesWhileACoverIsOn) {
  Screen screen{new FeBaseScreen(nullptr)};
  Gui::BaseItem back{new Gui::BaseItemImpl(nullptr)};
  // The screen finds its back child by this key, so the name is set before the child is used.
  back.SetName(FeBaseScreen::g_BackKey);
  screen->AddChild(back.Get());
  // SetFlags takes the flags to set first and the flags to clear second.
  screen->SetFlags(Gui::kBaseFlag_Visible, 0);
  screen->SetCoverTarget(0.5f);
  EXPECT_TRUE(screen->AreAnyFlags(FeBaseScreen::kFlag_CoverActive));
  // The level moves once per Submit and needs ten of them for 0.5, an even step of 0.05.
  // IsCoverDone is asked before each submit, so the tenth pass shows that nine were not enough.
  for (int32_t i = 1; i <= 10; ++i) {
    EXPECT_FALSE(screen->IsCoverDone()) << i;
    screen->Submit(0, Gui::Placement());
    EXPECT_FALSE(back.AreAnyFlags(Gui::kBaseFlag_Visible)) << i;
  }
  EXPECT_TRUE(screen->IsCoverDone());
  EXPECT_FLOAT_EQ(screen->GetCoverLevel(), 0.5f);
  // Back down to 0: "Back" stays hidden until level and target are both 0.
  screen->SetCoverTarget(0.0f);
  // Nine submits on the way down leave the level just above 0, so "Back" must still be hidden
  // although the target is already 0. The tenth, after the loop, brings it back.
  for (int32_t i = 1; i <= 9; ++i) {
    screen->Submit(0, Gui::Placement());
    EXPECT_FALSE(back.AreAnyFlags(Gui::kBaseFlag_Visible)) << i;
  }
  screen->Submit(0, Gui::Placement());
  EXPECT_TRUE(back.AreAnyFlags(Gui::kBaseFlag_Visible));
  // SetCover jumps at once; with Back not allowed it is never shown.
  screen->SetCover(0.5f);
  EXPECT_TRUE(screen->IsCoverDone());
  // "Back" has been visible since the cover went down, so it is hidden by hand first. The last
  // check then fails if the submit shows it again, which a level and target of 0 would do if back
  // were allowed.
  back.SetFlags(0, Gui::kBaseFlag_Visible);
  screen->SetBackAllowed(false);
  screen->SetCover(0.0f);
  screen->Submit(0, Gui::Placement());
  EXPECT_FALSE(back.AreAnyFlags(Gui::kBaseFlag_Visible));
}

TEST_F(FeBaseScreenTest, APopupWithoutItsLocatorMeshEndsAtOnceAndOutHidesTheScreen) {
  Screen screen{new FeBaseScreen(nullptr)};
  screen->SetFlags(Gui::kBaseFlag_Visible, 0);
  // The argument is true for "Out" and false for "In". StartPopup only asks for a graphical pump;
  // the popup is not done until that event arrives, even with no mesh to play.
  screen->StartPopup(true);
  EXPECT_FALSE(screen->IsPopupDone());
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_GraphicalPump, screen.Get()));
  Gui::BaseEventImpl pump(Gui::kEvent_GraphicalPump);
  screen->HandleEvent(&pump);
  EXPECT_TRUE(screen->IsPopupDone());
  EXPECT_FALSE(screen->AreAnyFlags(Gui::kBaseFlag_Visible));
  // The "Out" popup cleared the flag, so it is set again to show that an "In" popup leaves it
  // alone.
  screen->SetFlags(Gui::kBaseFlag_Visible, 0);
  screen->StartPopup(false);
  screen->HandleEvent(&pump);
  EXPECT_TRUE(screen->IsPopupDone());
  EXPECT_TRUE(screen->AreAnyFlags(Gui::kBaseFlag_Visible));
}

// A popup mesh as the front end's: its "PopupLocator" group, moved up the
// y axis from -48 to 0 by a quarter-second "In" and back by "Out".
QebPtr<XMeshDescriptor> PopupTestMesh() {
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pRoot = XSNewContainer<XGroup>();
  XGroup* pLocator = XSNewContainer<XGroup>();
  // The clip attribute below names its target by this same string. If the two differed, the clips
  // would have no group to move.
  pLocator->m_Name = FeBaseScreen::kPopupLocator;
  pLocator->m_pCore = XSNewContainer<XTransform>();  // the group keeps the creation reference
  XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pLocator)));
  // The root's child list holds the locator by now, so the creation reference can go. The root is
  // treated the same way once the graph set has it.
  pLocator->Release();
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot)), "PopupLocator");
  pRoot->Release();
  // The index is looked up from the class, so it stays right if the fields of XTransform change
  // their order. The class must be registered by then, which StartClasses sees to in the test.
  const auto uTranslate = static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex());
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  *pClips->GetAttribute(0) = XAnimAttribute{FeBaseScreen::kPopupLocator, uTranslate, 1, 0x01};
  for (const auto& [pszName, fFrom, fTo] : {std::tuple{"In", -48.0f, 0.0f}, std::tuple{"Out", 0.0f, -48.0f}}) {
    XAnimChannelArray* pChannels = nullptr;
    pClips->AddClip(XAnimClipInfo{pszName, 0.25f}, &pChannels);
    (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
    // The slope is 48 / 0.25 = 192 units a second for "In" and -192 for "Out". Both keys use it,
    // which makes the move a straight line, and the test relies on that to work out the height at
    // 14 ticks.
    const float fSlope = (fTo - fFrom) / 0.25f;
    (*pChannels)[0].keys = {XAnimKey{0.0f, fFrom, 1.0f, fSlope, 1.0f, fSlope},
                            XAnimKey{0.25f, fTo, 1.0f, fSlope, 1.0f, fSlope}};
  }
  // Optimise runs once both clips are in the library and before the graph set gets it.
  pClips->Optimise();
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("PopupLocator");
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

// With its locator mesh the popup lasts its clip's length in UI ticks, and
// the frames' own time moves it not at all: frames seconds long without a
// tick leave it where it starts; 14 ticks of the 15 leave it playing, the
// 15th ends it (an "Out" hides the screen). While it plays the screen
// follows the locator.
TEST_F(FeBaseScreenTest, APopupRunsOnTheUiTicksAndNotOnTheFramesClock) {
  // The classes must be started before PopupTestMesh builds its nodes and looks up a field.
  xrmbundletest::StartClasses();
  XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
  {
    xrmtest::GrmTestScope scope;
    // The limit and the script's layer are given to the scope around Start, and the mesh is
    // registered after it. The inner block ends the scope before the fixture's TearDown releases
    // the resource manager.
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 4);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(FeBaseScreen::kPopupPass);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    scope.pGrm->RegisterDescriptor(PopupTestMesh());
    // The frame clock and the UI ticks are two separate counters, so a frame can move one and
    // leave the other still. That is what tells the two time sources apart.
    scope.pGrm->SetClock(&FeTestSupport::uiclock::FrameClock);
    // Starting at 500 and not at 0 shows that the popup measures from the tick at which it began.
    FeTestSupport::uiclock::g_uTicks = 500;
    FeBackground::SetUiTickSource(&FeTestSupport::uiclock::Ticks);
    for (bool bOut : {false, true}) {
      Screen screen{new FeBaseScreen(nullptr)};
      screen->SetFlags(Gui::kBaseFlag_Visible, 0);
      screen->StartPopup(bOut);
      Gui::BaseEventImpl pump(Gui::kEvent_GraphicalPump);
      // Plays one frame: both clocks move first, then the resource manager is updated, and the
      // screen gets its pump last, so that it sees the new times.
      auto frame = [&](uint32_t uTicks, float fSeconds) {
        FeTestSupport::uiclock::g_uTicks += uTicks;
        FeTestSupport::uiclock::g_fFrameClock += fSeconds;
        scope.pGrm->Update(0.0f);
        // The test delivers the pump itself, so it also removes the request and the pending flag,
        // leaving the screen free to ask for the next pump while it handles this one.
        Gui::RemoveRequest(Gui::kRequest_GraphicalPump, screen.Get());
        screen->SetFlags(0, Gui::kBaseFlag_GraphicalPumpPending);
        screen->HandleEvent(&pump);
      };
      frame(0, 0.0f);  // the popup starts
      ASSERT_NE(screen->GetPopupAnimation(), -1) << bOut;
      // Three frames of 5 seconds are sixty times the clip's quarter second, yet without a tick
      // the popup must not end.
      for (int i = 0; i < 3; ++i) frame(0, 5.0f);
      EXPECT_FALSE(screen->IsPopupDone()) << bOut;
      // Seven frames of 2 ticks make 14. At 60 ticks a second the clip's 0.25 seconds are 15
      // ticks, so one is left. The height is then -48 + 192 * 14 / 60 = -3.2 for "In" and -192 *
      // 14 / 60 = -44.8 for "Out".
      for (int i = 0; i < 7; ++i) frame(2, 0.5f);
      EXPECT_FALSE(screen->IsPopupDone()) << bOut;
      EXPECT_TRUE(screen->IsLocatorActive()) << bOut;
      // 14 ticks of 15: nearly at the clip's end, moved by the locator.
      EXPECT_NEAR(screen->GetLocator().t[1], bOut ? -44.8f : -3.2f, 0.5f) << bOut;
      frame(1, 0.0f);
      // This frame moves neither clock; it gives the screen one more pump after the 15th tick
      // before the end is checked.
      frame(0, 0.0f);
      EXPECT_TRUE(screen->IsPopupDone()) << bOut;
      EXPECT_FALSE(screen->IsLocatorActive()) << bOut;
      EXPECT_EQ(screen->AreAnyFlags(Gui::kBaseFlag_Visible), !bOut) << bOut;
    }
    // The tick source is set on the class and outlives this test, so it is taken back here, and
    // the manager's clock with it.
    FeBackground::SetUiTickSource(nullptr);
    scope.pGrm->SetClock(nullptr);
  }
}

TEST_F(FeBaseScreenTest, CancelOrSelectOverBackInPointerModeSendsTheScreenBack) {
  SoundLog sounds;
  Screen screen{new FeBaseScreen(nullptr)};
  screen->SetHandler(&RecordingHandler);
  Gui::BaseItem back{new Gui::BaseItemImpl(nullptr)};
  back.SetName(FeBaseScreen::g_BackKey);
  screen->AddChild(back.Get());
  // The click goes straight to the screen, with the user and channel as given; no focus or pointer
  // position plays a part.
  auto Click = [&](int32_t iUser, int32_t iChannel) {
    Gui::InputEventImpl e = Input(Gui::kEvent_InputClickPositive, screen.Get(), iUser, iChannel);
    screen->HandleEvent(&e);
  };
  // Cancel needs neither pointer mode, which SetUp has switched off, nor the pointer over "Back".
  // User 4 is used to show that the event carries the user who clicked.
  Click(4, Gui::GetCancelChannel());
  ASSERT_EQ(CountSeen(Gui::kEvent_Back), 1);
  EXPECT_EQ(Seen().back().iUser, 4);
  EXPECT_EQ(Seen().back().pItem, screen.Get());
  EXPECT_EQ(sounds.Played(), std::vector<std::string>({FeSounds::kBackSound}));
  // Select is back only in pointer mode with the pointer over "Back".
  Click(0, Gui::GetSelectChannel());
  EXPECT_EQ(CountSeen(Gui::kEvent_Back), 1);
  Gui::UserEventImpl hoverMove(Gui::kEvent_HoverMove, screen.Get(), 0);
  // A move over the screen itself switches pointer mode on but does not put the pointer over
  // "Back", so the Select after it must still send nothing. Both conditions are tested apart in
  // this way.
  screen->HandleEvent(&hoverMove);
  EXPECT_TRUE(Gui::IsPointerMode());
  Click(0, Gui::GetSelectChannel());
  EXPECT_EQ(CountSeen(Gui::kEvent_Back), 1);
  Gui::UserEventImpl enter(Gui::kEvent_HoverBegin, back.Get(), 0);
  screen->HandleEvent(&enter);
  EXPECT_TRUE(screen->IsPointerOverBack());
  Click(0, Gui::GetSelectChannel());
  EXPECT_EQ(CountSeen(Gui::kEvent_Back), 2);
  Gui::UserEventImpl leave(Gui::kEvent_HoverEnd, back.Get(), 0);
  screen->HandleEvent(&leave);
  EXPECT_FALSE(screen->IsPointerOverBack());
  // Navigation switches pointer mode off; event 6 is then consumed.
  Gui::UserEventImpl navigate(Gui::kEvent_NavigateLeft, screen.Get(), 0);
  screen->HandleEvent(&navigate);
  EXPECT_FALSE(Gui::IsPointerMode());
  Seen().clear();
  Gui::UserEventImpl six(Gui::kEvent_PointerEnter, screen.Get(), 0);
  // The event counts as handled, yet the empty log shows that it was not passed on to the screen's
  // handler.
  EXPECT_TRUE(screen->HandleEvent(&six));
  EXPECT_TRUE(Seen().empty());
}

TEST_F(FeBaseScreenTest, EventTwoKillsTheButtonChildren) {
  Screen screen{new FeBaseScreen(nullptr)};
  Gui::TypedHandle<FeButtonItemImpl> button{new FeButtonItemImpl(nullptr)};
  Gui::BaseItem plain{new Gui::BaseItemImpl(nullptr)};
  screen->AddChild(button.Get());
  screen->AddChild(plain.Get());
  // A kill is a request that is carried out later. The button is marked as dying at once and stays
  // valid for the checks, while the plain item gets no request.
  Gui::BaseEventImpl two(2);
  screen->HandleEvent(&two);
  EXPECT_TRUE(button->IsDying());
  EXPECT_TRUE(Gui::IsRequested(Gui::kRequest_Kill, button.Get()));
  EXPECT_FALSE(Gui::IsRequested(Gui::kRequest_Kill, plain.Get()));
}

// -- The screen handler --------------------------------------------------------------------

uint64_t g_FeHandlerTestNow = 0;
// The clock and sink lambdas capture nothing, so the time they read and the lines they write live
// at namespace scope.
std::vector<std::string> g_FeHandlerTestRecords;

class NamedHandler : public FeBaseScreenHandler {
 public:
  // The name set here is what the record gives as "ScreenName"; the hash passed to the base is a
  // separate value.
  NamedHandler() : FeBaseScreenHandler(Gui::Hash("TestScreen"), 3) { SetName("Options"); }
  void OnScreenCreated() override { ++created; }
  int32_t created = 0;
};

TEST_F(FeBaseScreenTest, TheHandlerKeepsTheOpeningUserAndReportsTheTimeOnScreen) {
  FeBaseScreenHandler::SetClock([] { return g_FeHandlerTestNow; });
  // Turns a record into one line, so that a single comparison covers all its fields. A text that
  // is missing adds nothing and a number that is missing stays 0, so either would show up as a
  // difference.
  FeBaseScreenHandler::SetAnalyticsSink([](uint64_t, const QebScript::Datum* pRecord) {
    std::string line;
    for (const char* pszKey : {"Name", "Type", "ScreenName"}) {
      const char* pszText = nullptr;
      if (QebScript::AsText(pRecord, pszKey, pszText) >= 0 && pszText != nullptr) line += std::string(pszText) + ";";
    }
    uint32_t uTime = 0, uPlatform = 0;
    QebScript::ToNumber(pRecord, "Time", uTime);
    QebScript::ToNumber(pRecord, "Platform", uPlatform);
    line += std::to_string(uTime) + ";" + std::to_string(uPlatform);
    g_FeHandlerTestRecords.push_back(line);
  });
  g_FeHandlerTestRecords.clear();
  NamedHandler handler;
  EXPECT_EQ(handler.GetGroup(), 3);
  EXPECT_TRUE(handler.GetOption(0) && handler.GetOption(1));
  EXPECT_FALSE(handler.GetOption(2));
  Gui::BaseItem item{new Gui::BaseItemImpl(nullptr)};
  item.SetHandler(&FeBaseScreenHandler::ItemEventHandler);
  // ItemEventHandler is static and finds its screen handler through the item's user data, so this
  // must be set before an event is sent.
  item.SetUserData(&handler);
  Gui::UserEventImpl created(FeScreenManager::kEvent_ScreenCreated, nullptr, 6);
  EXPECT_TRUE(item->HandleEvent(&created));
  EXPECT_EQ(handler.GetGuiUser(), 6);
  EXPECT_EQ(handler.created, 1);
  Gui::UserEventImpl finished(FeScreenManager::kEvent_TransitionDone, nullptr, 6);
  EXPECT_TRUE(item->HandleEvent(&finished));
  Gui::UserEventImpl other(FeScreenManager::kEvent_Shown, nullptr, 6);
  // An event the handler does not know returns false, so it is left for others to handle.
  EXPECT_FALSE(item->HandleEvent(&other));
  Gui::BaseEventImpl released(Gui::kEvent_ItemReleased);
  EXPECT_TRUE(item->HandleEvent(&released));
  // Releasing the item forgets the user taken from the created event; -1 means none.
  EXPECT_EQ(handler.GetGuiUser(), -1);

  // The clock counts milliseconds and the record whole seconds: 72,999 - 10,000 = 62,999, which is
  // cut down to 62 and not rounded to 63.
  g_FeHandlerTestNow = 10'000;
  handler.OnScreenOpened();
  g_FeHandlerTestNow = 72'999;
  handler.LogTimeOnScreen();
  ASSERT_EQ(g_FeHandlerTestRecords.size(), 1u);
  EXPECT_EQ(g_FeHandlerTestRecords[0], "TimeOnScreen;Frontend;Options;62;1");

  // A handler without a name is reported.
  QebAssertCapture asserts;
  FeBaseScreenHandler unnamed(Gui::Hash("X"), 0);
  unnamed.LogTimeOnScreen();
  EXPECT_TRUE(asserts.HasExpression("You need to set the name!"));
  // The sink and clock belong to the class and not to a handler, so they would stay in place for
  // later tests.
  FeBaseScreenHandler::SetAnalyticsSink(nullptr);
  FeBaseScreenHandler::SetClock(nullptr);
}

}  // namespace
