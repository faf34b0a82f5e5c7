// The controller remap screen: which node of the action's map a captured
// input rewrites for each kind of binding, what it writes, which other
// actions lose the input, and how the screen closes (a binding, "Escape",
// the last pad gone) or goes on capturing ("Start", a refused input), with
// the input lock and the scan ended on every way out, leaving included.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/gui/GuiCore.h"
#include "game/input/InputBinder.h"
#include "game/input/InputMapper.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_ControllerRemap.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "tests/game/input/InputTestSupport.h"

namespace {

using QebScript::Datum;
using UICBInterface_ALL_SCENE::UICallback_ControllerRemap;

#define RANGE(a, b, c, d) "Imin = " a "; Imax = " b "; Omin = " c "; Omax = " d "; "

// The pad map of the tests, one action a line.
constexpr const char* kPadMap =
    "Binder = {\n"
    "  AimUp = Map { " RANGE("-1.000000", "1.000000", "-1.000000", "1.000000")
    "Mapper = Get { Source = GamePad0; Action = RightY; } }\n"
    "  MoveLeft = Xor { K = Get { Source = Keyboard; Action = Left; }\n"
    "    P = Map { " RANGE("-1.000000", "0.000000", "1.000000", "0.000000")
    "Mapper = Get { Source = GamePad0; Action = LeftX; } }\n"
    "    B = Map { " RANGE("0.000000", "1.000000", "0.000000", "1.000000")
    "Mapper = Get { Source = GamePad0; Action = DpadLeft; } } }\n"
    "  LookLeft = Map { " RANGE("-1.000000", "0.000000", "1.000000", "0.000000")
    "Mapper = Get { Source = GamePad0; Action = RightX; } }\n"
    "  LookRight = Map { " RANGE("0.000000", "1.000000", "0.000000", "1.000000")
    "Mapper = Get { Source = GamePad0; Action = RightX; } }\n"
    "  StrafeLeft = Map { " RANGE("-1.000000", "0.000000", "1.000000", "0.000000")
    "Mapper = Get { Source = GamePad0; Action = RightX; } }\n"
    "  CameraLeft = Map { " RANGE("-1.000000", "0.000000", "1.000000", "0.000000")
    "Mapper = Get { Source = GamePad0; Action = RightX; } }\n"
    "  Jump = Map { " RANGE("0.000000", "1.000000", "0.000000", "1.000000")
    "Mapper = Get { Source = GamePad0; Action = A; } }\n"
    "  Fire = Map { " RANGE("0.000000", "1.000000", "0.000000", "1.000000")
    "Mapper = Get { Source = GamePad0; Action = X; } }\n"
    "  Taunt = Get { Source = GamePad0; Action = Y; }\n"
    "}\n";
enum PadAction { kAimUp, kMoveLeft, kLookLeft, kLookRight, kStrafeLeft, kCameraLeft, kJump, kFire, kTaunt };

constexpr const char* kKeyboardMap =
    "Binder = {\n"
    "  Jump = Get { Source = Keyboard; Action = Space; }\n"
    "  Fire = Get { Source = Keyboard; Action = j; }\n"
    "  Pause = Get { Source = Keyboard; Action = j; }\n"
    "}\n";

constexpr const char* kRemapData =
    "ControlRemap = {\n"
    "  KeyboardNotRemappableList = { Action = Pause; }\n"
    "  GamePadNotRemappableList = { Action = CameraLeft; }\n"
    "  ControlActionShareable = { MoveLeft = 1; StrafeLeft = 1; }\n"
    "}\n";

class ControllerRemapTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    // All ten pads connected unless a test says otherwise.
    m_Pads = InputTestSupport::ConnectTenPads(m_Registry);
    UserMan::SetControlRemapData(InputTestSupport::ParseText(kRemapData).Get());
    m_pMaster = Item("MNU_Master");
    m_pClose = Event(m_pMaster, UICB_SceneSupport::kEvent_User1);
    m_pScene->SetFlowNode(&m_Flow);
  }
  void TearDown() override {
    UICallback_ControllerRemap(Caller(), VI2CB_MSG_EXIT);
    UserMan::SetControlRemapData(nullptr);
    m_Pads.clear();
    uicbtest::SceneTest::TearDown();
  }

  // Opens the screen on the action of the map for the controller; for a
  // pad the action's binding kind is found from the map itself (the edited
  // copy has the shape of the defaults).
  void Open(const char* pszMap, uint32_t uAction, UserMan::eControllerType eType) {
    Cache()->SetKeyBindingEdit(InputTestSupport::ParseText(pszMap));
    ASSERT_TRUE(Cache()->GetKeyBindingEdit());
    Cache()->m_KeyBindingController = static_cast<uint32_t>(eType);
    m_Flow.m_CameFrom = XID(13032, static_cast<uint16_t>(uAction + 1));
    ASSERT_EQ(UICallback_ControllerRemap(Caller(), VI2CB_MSG_ENTER), 1);
    if (eType == UserMan::RCT_GamePad && Data().m_iBindingKind != UICB_Scene_ControllerRemap::kKind_NoDeviceInput) {
      QebPtr<Datum> pCurrent = Data().m_ActionMap->Clone(true);
      UICB_Scene_ControllerRemap::ClassifyBinding(pCurrent.Get());
    }
  }
  void Update() { EXPECT_EQ(UICallback_ControllerRemap(Caller(), VI2CB_MSG_UPDATE), 1); }
  // Moves or presses the input through the values, one update each, then
  // lets it go and gives the screen one more update to decide.
  void Play(InputSource* pSource, const char* pszInput, std::vector<float> values) {
    values.push_back(0.0f);
    for (float f : values) {
      InputTestSupport::Registry::Press(pSource, pszInput, f);
      Update();
    }
    Update();
  }
  InputSource* Pad() const { return m_Pads[0].Get(); }
  const UICB_ControllerRemapData& Data() const { return gUICB_ControllerRemap_DATA; }
  std::string Text(uint32_t uAction, const char* pszPath) const {
    const Datum* pNode = Cache()->GetKeyBindingEdit()->GetChild(uAction)->Find(pszPath);
    return pNode != nullptr && pNode->GetValueText() != nullptr ? pNode->GetValueText() : "<none>";
  }
  bool Closed() const { return m_pClose->IsActive(); }
  bool Locked() const { return Gui::IsInputLocked(0); }

  InputTestSupport::Registry m_Registry;
  std::vector<QebPtr<InputSource>> m_Pads;
  cVI2_RFlowScene m_Flow;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DEvent* m_pClose = nullptr;
};

TEST_F(ControllerRemapTest, AFullAxisActionRefusesAButtonAndTakesTheStickMovedWithItsNumbersKept) {
  const uint32_t uEdits = Cache()->GetKeyBindingEdits();
  Open(kPadMap, kAimUp, UserMan::RCT_GamePad);
  EXPECT_TRUE(g_bRefreshControlsList);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_FullAxis);
  EXPECT_TRUE(Locked());
  Play(Pad(), "A", {1.0f});
  EXPECT_TRUE(Data().m_Scanner.IsScanning());  // refused: the capture starts again
  EXPECT_FALSE(Closed());
  EXPECT_EQ(Text(kAimUp, "Mapper.Action"), "RightY");
  EXPECT_EQ(Cache()->GetKeyBindingEdits(), uEdits);  // a refusal changes nothing
  Play(Pad(), "LeftY", {-0.6f, -0.9f});
  EXPECT_EQ(Cache()->GetKeyBindingEdits(), uEdits + 1);
  EXPECT_EQ(Text(kAimUp, "Mapper.Action"), "LeftY");
  EXPECT_EQ(Text(kAimUp, "Imin"), "-1.000000");
  EXPECT_EQ(Text(kAimUp, "Imax"), "1.000000");
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(g_bFocusControlsMenu);
  EXPECT_FALSE(Locked());
  EXPECT_FALSE(Data().m_bInputLocked);
}

// Run under a German locale where the machine has one: the numbers are
// still written with a point.
TEST_F(ControllerRemapTest, AHalfAxisTakesTheOtherSticksHalfAndMarksOnlyTheOverlappingOthers) {
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool bGerman = false;
  for (const char* pszName : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
    bGerman = bGerman || std::setlocale(LC_NUMERIC, pszName) != nullptr;
  Open(kPadMap, kMoveLeft, UserMan::RCT_GamePad);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_HalfAxisOrButton);
  Play(Pad(), "RightX", {-1.0f});
  std::setlocale(LC_NUMERIC, previous.c_str());
  struct Expect {
    uint32_t uAction;
    const char* pszPath;
    const char* pszText;
  };
  const Expect kExpected[] = {
      {kMoveLeft, "P.Imin", "-1.000000"},   {kMoveLeft, "P.Imax", "0.000000"},
      {kMoveLeft, "P.Omin", "1.000000"},    {kMoveLeft, "P.Omax", "0.000000"},
      {kMoveLeft, "P.Mapper.Action", "RightX"},
      {kMoveLeft, "B.Mapper.Action", "DpadLeft"},   // the button half is left alone
      {kMoveLeft, "K.Action", "Left"},              // and the keyboard too
      {kLookLeft, "Mapper.Action", "DUPLICATE"},    // the same half
      {kLookRight, "Mapper.Action", "RightX"},      // the other half
      {kStrafeLeft, "Mapper.Action", "RightX"},     // may share with MoveLeft
      {kCameraLeft, "Mapper.Action", "RightX"},     // may not be remapped
  };
  for (const Expect& e : kExpected) EXPECT_EQ(Text(e.uAction, e.pszPath), e.pszText) << e.pszPath << " " << e.uAction;
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(g_bFocusControlsMenu);
  if (!bGerman) std::printf("no German locale on this machine: the numbers were written in its own\n");
}

TEST_F(ControllerRemapTest, AButtonOfAHalfAxisActionGoesToItsButtonMapAndMarksThatButtonElsewhere) {
  Open(kPadMap, kMoveLeft, UserMan::RCT_GamePad);
  Play(Pad(), "A", {1.0f});
  EXPECT_EQ(Text(kMoveLeft, "B.Mapper.Action"), "A");
  EXPECT_EQ(Text(kMoveLeft, "B.Imin"), "0.000000");
  EXPECT_EQ(Text(kMoveLeft, "P.Mapper.Action"), "LeftX");
  EXPECT_EQ(Text(kJump, "Mapper.Action"), "DUPLICATE");
  EXPECT_EQ(Text(kFire, "Mapper.Action"), "X");
}

TEST_F(ControllerRemapTest, OnlyAMovementBeyondTheThresholdIsCapturedWithItsPeak) {
  Open(kPadMap, kJump, UserMan::RCT_GamePad);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_Button);
  Play(Pad(), "LeftY", {0.3f});
  EXPECT_TRUE(Data().m_Scanner.IsScanning());
  EXPECT_EQ(Text(kJump, "Mapper.Action"), "A");
  InputTestSupport::Registry::Press(Pad(), "LeftY", 0.5f);
  Update();
  InputTestSupport::Registry::Press(Pad(), "LeftY", 0.0f);
  Update();
  EXPECT_FALSE(Data().m_Scanner.IsScanning());
  EXPECT_FLOAT_EQ(Data().m_Scanner.GetDetectedValue(), 0.5f);
  Update();
  // An axis on a button map takes the half it was moved to.
  EXPECT_EQ(Text(kJump, "Mapper.Action"), "LeftY");
  EXPECT_EQ(Text(kJump, "Imin"), "0.000000");
  EXPECT_EQ(Text(kJump, "Imax"), "1.000000");
  EXPECT_TRUE(Closed());
}

// Neither counts as a change of the copy (the pause menu puts into effect
// only a copy that changed).
TEST_F(ControllerRemapTest, StartNeverBindsAndEscapeClosesWithoutAChange) {
  const uint32_t uEdits = Cache()->GetKeyBindingEdits();
  Open(kPadMap, kJump, UserMan::RCT_GamePad);
  Play(Pad(), "Start", {1.0f});
  EXPECT_TRUE(Data().m_Scanner.IsScanning());
  EXPECT_FALSE(Closed());
  EXPECT_EQ(Text(kJump, "Mapper.Action"), "A");
  UICallback_ControllerRemap(Caller(), VI2CB_MSG_EXIT);
  m_pClose->SetActive(false);

  Open(kKeyboardMap, 0, UserMan::RCT_Keyboard);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_NoDeviceInput);
  Play(m_Registry.pKeyboard.Get(), "Escape", {1.0f});
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(g_bFocusControlsMenu);
  EXPECT_FALSE(Locked());
  EXPECT_EQ(Text(0, "Action"), "Space");
  EXPECT_EQ(Cache()->GetKeyBindingEdits(), uEdits);
}

TEST_F(ControllerRemapTest, AKeyboardKeyUnbindsItElsewhereExceptOnActionsThatKeepTheirKeys) {
  const uint32_t uEdits = Cache()->GetKeyBindingEdits();
  Open(kKeyboardMap, 0, UserMan::RCT_Keyboard);
  Play(m_Registry.pKeyboard.Get(), "j", {1.0f});
  EXPECT_EQ(Cache()->GetKeyBindingEdits(), uEdits + 1);  // one change of the copy
  EXPECT_EQ(Text(0, "Action"), "j");
  EXPECT_EQ(Text(1, "Action"), "");   // Fire lost it
  EXPECT_EQ(Text(2, "Action"), "j");  // Pause may not be remapped
  EXPECT_TRUE(g_bFocusControlsMenu);
}

TEST_F(ControllerRemapTest, ABareActionNodeOfAPadTakesAButtonWithoutRangeWrites) {
  Open(kPadMap, kTaunt, UserMan::RCT_GamePad);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_NoDeviceInput);
  Play(Pad(), "LeftX", {0.9f});  // an axis is refused
  EXPECT_TRUE(Data().m_Scanner.IsScanning());
  QebAssertCapture asserts;
  Play(Pad(), "B", {1.0f});
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(Text(kTaunt, "Action"), "B");
  EXPECT_EQ(Cache()->GetKeyBindingEdit()->GetChild(kTaunt)->GetChildCount(), 2u);
  EXPECT_TRUE(Closed());
}

TEST_F(ControllerRemapTest, TheLastPadUnpluggedClosesTheScreen) {
  Open(kPadMap, kJump, UserMan::RCT_GamePad);
  for (size_t i = 1; i < m_Pads.size(); ++i) m_Pads[i]->SetState(InputSource::kState_NotConnected);
  Update();
  EXPECT_FALSE(Closed());  // pad 0 is still there
  Pad()->SetState(InputSource::kState_NotConnected);
  Update();
  EXPECT_TRUE(Closed());
  EXPECT_FALSE(Data().m_Scanner.IsScanning());
  EXPECT_FALSE(Locked());
  EXPECT_FALSE(g_bFocusControlsMenu);
}

TEST_F(ControllerRemapTest, LeavingDuringACaptureEndsTheScanAndGivesTheInputBack) {
  Open(kPadMap, kJump, UserMan::RCT_GamePad);
  ASSERT_TRUE(Data().m_Scanner.IsScanning());
  ASSERT_TRUE(Locked());
  EXPECT_EQ(UICallback_ControllerRemap(Caller(), VI2CB_MSG_EXIT), 1);
  EXPECT_FALSE(Data().m_Scanner.IsScanning());
  EXPECT_FALSE(Locked());
  EXPECT_EQ(Data().m_iControllerType, 2);
  EXPECT_FALSE(Data().m_ControlMap);
  EXPECT_EQ(Data().m_pMaster, nullptr);
  // Messages the screen does not handle do nothing.
  for (VI2_CB_MESSAGE message : {0, 4, 5, 7}) EXPECT_EQ(UICallback_ControllerRemap(nullptr, message), 1);
}

// The primary user's default bindings tell the kind: the pad's negative
// half of "LeftX" in "NavigateLeft" takes the other stick's half.
TEST_F(ControllerRemapTest, TheDefaultBindingOfTheActionChoosesTheNodeToRewrite) {
  const PeepIndex uPeep = UserMan::AddPeep();
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPeep);
  Cache()->BeginKeyBindingEdit();
  ASSERT_TRUE(Cache()->GetKeyBindingEdit());
  const int iAction = Cache()->GetKeyBindingEdit()->FindIndex("NavigateLeft");
  ASSERT_GE(iAction, 0);
  Cache()->m_KeyBindingController = UserMan::RCT_GamePad;
  m_Flow.m_CameFrom = XID(13032, static_cast<uint16_t>(iAction + 1));
  ASSERT_EQ(UICallback_ControllerRemap(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_HalfAxisOrButton);
  ASSERT_NE(Data().m_pPendingDataToChange[1], nullptr);
  const Datum* pAction = UICB_Scene_ControllerRemap::FindDeviceAction(Data().m_pPendingDataToChange[1], "GamePad");
  ASSERT_NE(pAction, nullptr);
  EXPECT_STREQ(pAction->GetValueText(), "LeftX");
  Play(Pad(), "RightX", {-1.0f});
  EXPECT_STREQ(pAction->GetValueText(), "RightX");
  EXPECT_TRUE(Closed());
}

// An action the defaults bind to no input of the controller (the keyboard's
// "UserMenu" and "CameraDown" on the pad, the pad's "CameraZoomInPad" on the
// keyboard) gains one: the edited map keeps what it had, adds the input in
// the form the binder reads for the user, and a binder loaded from it (as
// the save is) answers the new input and the old one. A second remap then
// rewrites the added input instead of adding another.
TEST_F(ControllerRemapTest, AnActionWithoutAnInputOfTheControllerGainsOneThatTheBinderLoads) {
  UserMan::SetDefaultKeybindingsData(InputTestSupport::ParseText("DefaultKeybindings = { UserMenu = { Key = F10; } }").Get());
  const PeepIndex uPeep = UserMan::AddPeep();
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPeep);
  struct Case {
    const char* pszAction;
    UserMan::eControllerType eType;
    InputSource* pSource;  // the device remapped
    const char* pszInput;
    const char* pszAgain;  // the second remap's input
    InputSource* pOldSource;
    const char* pszOld;  // the input the action had
    const char* pszAdded;  // the added node, in the action's map
  };
  const Case kCases[] = {
      {"UserMenu", UserMan::RCT_GamePad, Pad(), "Y", "X", m_Registry.pKeyboard.Get(), "F10", "MapperB.Mapper"},
      {"CameraDown", UserMan::RCT_GamePad, Pad(), "DpadDown", "B", m_Registry.pKeyboard.Get(), "NumPad2",
       "MapperB.Mapper"},
      {"CameraZoomInPad", UserMan::RCT_Keyboard, m_Registry.pKeyboard.Get(), "k", "m", Pad(), "RTrigger",
       "MapperB"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszAction);
    Cache()->BeginKeyBindingEdit();
    ASSERT_TRUE(Cache()->GetKeyBindingEdit());
    const int iAction = Cache()->GetKeyBindingEdit()->FindIndex(c.pszAction);
    ASSERT_GE(iAction, 0);
    const auto uAction = static_cast<uint32_t>(iAction);
    for (const char* pszInput : {c.pszInput, c.pszAgain}) {
      Cache()->m_KeyBindingController = static_cast<uint32_t>(c.eType);
      m_pClose->SetActive(false);
      m_Flow.m_CameFrom = XID(13032, static_cast<uint16_t>(iAction + 1));
      ASSERT_EQ(UICallback_ControllerRemap(Caller(), VI2CB_MSG_ENTER), 1);
      QebAssertCapture asserts;
      Play(c.pSource, pszInput, {1.0f});
      EXPECT_EQ(asserts.Count(), 0u) << pszInput;
      EXPECT_TRUE(Closed());
      EXPECT_TRUE(g_bFocusControlsMenu);
      UICallback_ControllerRemap(Caller(), VI2CB_MSG_EXIT);
      g_bFocusControlsMenu = false;
      EXPECT_EQ(Text(uAction, (std::string(c.pszAdded) + ".Action").c_str()), pszInput);
    }
    const std::string added = c.pszAdded;
    EXPECT_EQ(Text(uAction, ""), "Xor");
    EXPECT_EQ(Text(uAction, (added + ".Source").c_str()), c.eType == UserMan::RCT_GamePad ? "GamePad0" : "Keyboard");
    EXPECT_EQ(Text(uAction, "MapperA.MapperA"), "<none>");  // added once, not once a remap
    if (c.eType == UserMan::RCT_GamePad) {
      EXPECT_EQ(Text(uAction, "MapperB.Imin"), "0.000000");
      EXPECT_EQ(Text(uAction, "MapperB.Omax"), "1.000000");
    }
    // The saved form, loaded as a turn's start loads it.
    const QebPtr<InputBinder> pBinder = new InputBinder();
    EXPECT_EQ(pBinder->LoadFromDatum(Cache()->GetKeyBindingEdit()->GetChild(uAction)), 0);
    const InputMapper* pMapper = pBinder->GetChannelMapperByName(c.pszAction);
    ASSERT_NE(pMapper, nullptr);
    for (InputSource* pSource : {c.pSource, c.pOldSource}) {
      const char* pszInput = pSource == c.pSource ? c.pszAgain : c.pszOld;
      EXPECT_EQ(pMapper->GetValue(), 0.0f) << pszInput;
      InputTestSupport::Registry::Press(pSource, pszInput, 1.0f);
      EXPECT_EQ(pMapper->GetValue(), 1.0f) << pszInput;
      InputTestSupport::Registry::Press(pSource, pszInput, 0.0f);
    }
  }
}

// An action bound to nothing takes the new input alone (an "Xor" with an
// absent side would not load).
TEST_F(ControllerRemapTest, AnUnboundActionTakesTheNewInputAlone) {
  Open("Binder = { UserMenu = Get { Source = \"\"; Action = \"\"; } }", 0, UserMan::RCT_GamePad);
  EXPECT_EQ(Data().m_iBindingKind, UICB_Scene_ControllerRemap::kKind_NoDeviceInput);
  Play(Pad(), "A", {1.0f});
  EXPECT_EQ(Text(0, ""), "Map");
  EXPECT_EQ(Text(0, "Mapper.Source"), "GamePad0");
  EXPECT_EQ(Text(0, "Mapper.Action"), "A");
  const QebPtr<InputBinder> pBinder = new InputBinder();
  EXPECT_EQ(pBinder->LoadFromDatum(Cache()->GetKeyBindingEdit()->GetChild(0u)), 0);
}

TEST_F(ControllerRemapTest, TheTreeSearchesFollowMapsAndXorsAndReportAnUnknownKind) {
  QebPtr<Datum> pMap = InputTestSupport::ParseText(kPadMap);
  Datum* pMove = pMap->GetChild(static_cast<uint32_t>(kMoveLeft));
  std::string path;
  EXPECT_TRUE(UICB_Scene_ControllerRemap::FindMapPath(path, pMove, 0.0f, "GamePad", 1.0f, 0));
  EXPECT_EQ(path, "B");
  EXPECT_TRUE(UICB_Scene_ControllerRemap::FindAxisMapPath(path, pMove, "GamePad", 0));
  EXPECT_EQ(path, "P");
  EXPECT_TRUE(UICB_Scene_ControllerRemap::FindMapPath(path, pMap->GetChild(0u), -1.0f, "GamePad", 1.0f, 0));
  EXPECT_EQ(path, "");  // the action's own map
  EXPECT_FALSE(UICB_Scene_ControllerRemap::FindMapPath(path, pMove, -1.0f, "GamePad", 1.0f, 0));
  EXPECT_TRUE(UICB_Scene_ControllerRemap::MapperUsesDevice(pMove, "GamePad", 0));
  EXPECT_FALSE(UICB_Scene_ControllerRemap::MapperUsesDevice(pMap->GetChild(static_cast<uint32_t>(kTaunt)), "GamePad", 0));
  EXPECT_EQ(UICB_Scene_ControllerRemap::FindFullAxisMap(pMove), nullptr);
  EXPECT_STREQ(UICB_Scene_ControllerRemap::FindDeviceAction(pMove, "Keyboard")->GetValueText(), "Left");
  QebPtr<Datum> pOdd = InputTestSupport::ParseText("Odd = Sum { Source = GamePad0; Action = A; }");
  QebAssertCapture asserts;
  EXPECT_FALSE(UICB_Scene_ControllerRemap::UsesDeviceAxis(pOdd.Get(), "GamePad"));
  EXPECT_TRUE(asserts.HasExpression("0 && \"Controls screen failure, invalid mapper type\""));
}

}  // namespace
