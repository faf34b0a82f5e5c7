#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiImpl.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// GUI 1024 x 576 on a 512 x 288 display: one pixel is two GUI units.
RawInputTranslator::Sizes RawInputTestSizes() {
  RawInputTranslator::Sizes s;
  s.fDisplayWidth = 512.0f;
  s.fDisplayHeight = 288.0f;
  return s;
}

float g_fRawInputTestSensitivity = 0.0f;
bool RawInputTestOption(const char* pszPath, float* pValue) {
  if (g_fRawInputTestSensitivity == 0.0f || std::string(pszPath) != "?MouseSensitivity") return false;
  *pValue = g_fRawInputTestSensitivity;
  return true;
}

struct RawInputTranslatorTest : ::testing::Test {
  QebPtr<RawInputTranslator> pTranslator;

  void SetUp() override {
    InputSystem::Shutdown();
    InputSystem::Initialise();
    RawInputTranslator::SetSizeQuery(&RawInputTestSizes);
    RawInputTranslator::SetOptionQuery(&RawInputTestOption);
    pTranslator = new RawInputTranslator();
  }
  void TearDown() override {
    pTranslator = nullptr;
    g_fRawInputTestSensitivity = 0.0f;
    RawInputTranslator::SetSizeQuery(nullptr);
    RawInputTranslator::SetOptionQuery(nullptr);
    InputSystem::Shutdown();
    InputSystem::ClearChannels();
  }

  static float Value(const char* pszSource, const char* pszAction) {
    const InputSource* pSource = InputSystem::FindSource(pszSource);
    uint32_t uIndex = 0;
    if (pSource == nullptr || FAILED(pSource->FindActionByName(pszAction, &uIndex))) return -99.0f;
    return pSource->GetActionValue(uIndex);
  }
  void Send(Message& rMsg) { pTranslator->OnMessage(&rMsg); }
  void Mouse(uint32_t uEvent, uint32_t uCode, int16_t iDx, int16_t iDy, float fX = 0.0f, float fY = 0.0f,
             float fWheel = 0.0f) {
    MouseEventMessage msg(uEvent, uCode, iDx, iDy, 0, fX, fY, fWheel);
    Send(msg);
  }

  // How a logic tick runs: the translator's own tick alone, or with the
  // program's input step, which reads the peeps' bindings and says so,
  // after the translator's tick or before it.
  enum class Tick { kTranslatorAlone, kTranslatorFirst, kInputStepFirst };
  static constexpr Tick kTicks[] = {Tick::kTranslatorAlone, Tick::kTranslatorFirst, Tick::kInputStepFirst};
  static const char* Name(Tick e) {
    return e == Tick::kTranslatorAlone
               ? "the translator alone"
               : (e == Tick::kTranslatorFirst ? "the translator first" : "the input step first");
  }
  // The movement the logic's ticks have read so far.
  struct Read {
    float fDeltaX = 0.0f, fDeltaY = 0.0f, fTargetX = 0.0f, fTargetY = 0.0f, fMoved = 0.0f;
  };
  void RunTick(Tick e, Read& rRead) {
    if (e != Tick::kInputStepFirst) pTranslator->LogicalUpdate(0.0f);
    rRead.fDeltaX += Value("Pointer0", "DeltaX");
    rRead.fDeltaY += Value("Pointer0", "DeltaY");
    rRead.fTargetX += Value("Pointer3", "TargetWorldX");
    rRead.fTargetY += Value("Pointer3", "TargetWorldY");
    rRead.fMoved += Value("Pointer0", "MouseMoved");
    if (e == Tick::kTranslatorAlone) return;
    pTranslator->OnMovementRead();
    if (e == Tick::kInputStepFirst) pTranslator->LogicalUpdate(0.0f);
  }
};

TEST_F(RawInputTranslatorTest, PublishesItsSourcesAndStartsAtTheCentre) {
  EXPECT_EQ(RawInputTranslator::GetInstance(), pTranslator.Get());
  for (const char* psz : {"Keyboard", "Mouse", "GamePad0", "GamePad9", "Pointer0", "Pointer9"})
    EXPECT_NE(InputSystem::FindSource(psz), nullptr) << psz;
  EXPECT_EQ(InputSystem::GetSourceCount(), 22u);
  for (const char* psz : {"Pointer0", "Pointer5"}) {
    EXPECT_FLOAT_EQ(Value(psz, "GuiPosX"), 512.0f);
    EXPECT_FLOAT_EQ(Value(psz, "GuiPosY"), 288.0f);
    EXPECT_FLOAT_EQ(Value(psz, "MouseMoved"), 0.0f);
  }
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_None);
  EXPECT_FLOAT_EQ(pTranslator->GetMouseSensitivity(), 1.0f);
  // Going removes every source it published.
  pTranslator = nullptr;
  EXPECT_EQ(InputSystem::GetSourceCount(), 0u);
  EXPECT_EQ(RawInputTranslator::GetInstance(), nullptr);
}

TEST_F(RawInputTranslatorTest, AMouseMoveLandsOnceAtThePointerUpdate) {
  pTranslator = nullptr;
  g_fRawInputTestSensitivity = 2.0f;
  pTranslator = new RawInputTranslator();
  ASSERT_FLOAT_EQ(pTranslator->GetMouseSensitivity(), 2.0f);
  Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 10, 5);
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_Mouse);
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 512.0f);  // not before the frame's update
  pTranslator->UpdatePointer();
  for (const char* psz : {"Pointer0", "Pointer9"}) {
    EXPECT_FLOAT_EQ(Value(psz, "GuiPosX"), 512.0f + 20.0f * 2.0f) << psz;
    EXPECT_FLOAT_EQ(Value(psz, "GuiPosY"), 288.0f + 10.0f * 2.0f) << psz;
    EXPECT_FLOAT_EQ(Value(psz, "DeltaX"), 20.0f) << psz;
    EXPECT_FLOAT_EQ(Value(psz, "DeltaY"), -10.0f) << psz;
    EXPECT_FLOAT_EQ(Value(psz, "MouseMoved"), 1.0f) << psz;
    EXPECT_FLOAT_EQ(Value(psz, "NormalisedPosX"), 552.0f / 1024.0f) << psz;
  }
  // Once a tick has read it, the next update has no movement.
  pTranslator->LogicalUpdate(0.0f);
  pTranslator->UpdatePointer();
  EXPECT_FLOAT_EQ(Value("Pointer0", "DeltaX"), 0.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "MouseMoved"), 0.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 552.0f);
  // Past the window's edge the pointer stays on it.
  Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 30000, -30000);
  pTranslator->UpdatePointer();
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 1024.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "NormalisedPosX"), 1.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosY"), 0.0f);
  Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, -30000, 0);
  pTranslator->UpdatePointer();
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 0.0f);
}

// However many logic ticks a frame runs, its movement reaches the logic
// once: the sum over the frame's ticks is the frame's movement, and the
// ticks after the first read none. So it is whether the program's input
// step, which says when it has read the movement, runs before or after the
// translator's tick (read twice, a move in a frame of several ticks went
// twice as far as in a frame of one).
TEST_F(RawInputTranslatorTest, AFramesMovementReachesTheLogicOnceWhateverItsTicks) {
  for (const Tick eTick : kTicks)
    for (const int iTicks : {1, 2, 8}) {
      SCOPED_TRACE(std::string(Name(eTick)) + ", " + std::to_string(iTicks) + " ticks a frame");
      Read read;
      const auto Frame = [&](int16_t iDx, int16_t iDy) {
        Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, iDx, iDy);
        pTranslator->UpdatePointer();
        for (int t = 0; t < iTicks; ++t) RunTick(eTick, read);
      };
      const float fStartX = pTranslator->GetPointerX(0);
      Frame(10, 5);
      Frame(-3, 0);
      Frame(0, 0);  // a still frame adds nothing
      EXPECT_FLOAT_EQ(read.fDeltaX, 7.0f);
      EXPECT_FLOAT_EQ(read.fDeltaY, -5.0f);
      EXPECT_FLOAT_EQ(read.fTargetX, 7.0f);
      EXPECT_FLOAT_EQ(read.fTargetY, -5.0f);
      EXPECT_FLOAT_EQ(read.fMoved, 2.0f);
      // The position is in GUI units (two a pixel here) and moves once a frame.
      EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0) - fStartX, 14.0f);
      EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), pTranslator->GetPointerX(0));
    }
}

// Pointer updates that no tick follows (a frame that ran no tick, or an
// update between two ticks of one frame and the frame's own after it) keep
// the movement for the tick to come: the logic gets all of it, once.
TEST_F(RawInputTranslatorTest, AMovementNoTickHasReadIsKeptByTheNextUpdate) {
  struct Case {
    const char* pszName;
    std::vector<int> ticks;  // per pointer update, each with a move of 4, -2
    float fMoved;            // ticks that saw a movement
  };
  const Case cases[] = {{"a frame without a tick", {0, 1}, 1.0f},
                        {"two frames without a tick", {0, 0, 3}, 1.0f},
                        {"an update between ticks, then the frame's own", {2, 0, 1}, 2.0f}};
  for (const Tick eTick : kTicks)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(eTick)) + ", " + c.pszName);
      Read read;
      const float fStartX = pTranslator->GetPointerX(0);
      for (const int iTicks : c.ticks) {
        Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 4, -2);
        pTranslator->UpdatePointer();
        for (int t = 0; t < iTicks; ++t) RunTick(eTick, read);
      }
      // A still update after the ticks, and a tick: nothing more.
      pTranslator->UpdatePointer();
      RunTick(eTick, read);
      const float fMoves = static_cast<float>(c.ticks.size());
      EXPECT_FLOAT_EQ(read.fDeltaX, 4.0f * fMoves);
      EXPECT_FLOAT_EQ(read.fDeltaY, 2.0f * fMoves);
      EXPECT_FLOAT_EQ(read.fTargetX, 4.0f * fMoves);
      EXPECT_FLOAT_EQ(read.fMoved, c.fMoved);
      EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0) - fStartX, 8.0f * fMoves);
      RunTick(eTick, read);
    }
}

TEST_F(RawInputTranslatorTest, AnAbsolutePositionMovesPointerZeroExactlyAndOthersAtOnce) {
  Mouse(MouseEventMessage::kAbsolutePosition, MouseEventMessage::kNoButton, 0, 0, 100.0f, 50.0f);
  pTranslator->UpdatePointer();
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0), 200.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerY(0), 100.0f);
  EXPECT_FLOAT_EQ(Value("Pointer3", "GuiPosX"), 200.0f);
  pTranslator->SetPointerPosition(4, 10.0f, 20.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(4), 20.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerY(4), 40.0f);
  // Bad positions and deltas change nothing.
  pTranslator->SetPointerPosition(0, std::numeric_limits<float>::quiet_NaN(), 1.0f);
  pTranslator->AddPointerDelta(std::numeric_limits<float>::infinity(), 0.0f);
  pTranslator->UpdatePointer();
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0), 200.0f);
}

// A broken device's values pile up to finite movement, wheel and pointers.
TEST_F(RawInputTranslatorTest, HugeValuesStayFinite) {
  for (int i = 0; i < 4; ++i) {
    pTranslator->AddPointerDelta(3.0e38f, -3.0e38f);
    Mouse(MouseEventMessage::kWheel, MouseEventMessage::kNoButton, 0, 0, 0, 0, 3.0e38f);
  }
  pTranslator->SetPointerPosition(2, 3.0e38f, -3.0e38f);
  pTranslator->UpdatePointer();
  pTranslator->LogicalUpdate(0.0f);
  for (const char* psz : {"DeltaX", "DeltaY", "TargetWorldX", "GuiPosX", "GuiPosY"})
    EXPECT_TRUE(std::isfinite(Value("Pointer0", psz))) << psz;
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 1024.0f);
  EXPECT_TRUE(std::isfinite(Value("Mouse", "MouseWheel")));
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(2), 1024.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerY(2), 0.0f);
  pTranslator->SetMouseSensitivity(1.0e30f);
  EXPECT_FLOAT_EQ(pTranslator->GetMouseSensitivity(), 100.0f);
  pTranslator->SetMouseSensitivity(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(pTranslator->GetMouseSensitivity(), 100.0f);
}

TEST_F(RawInputTranslatorTest, KeysButtonsAndTheLastDeviceKind) {
  KeyboardMessage down(57, true), up(57, false), unknown(250, true);
  Send(down);
  EXPECT_FLOAT_EQ(Value("Keyboard", "Space"), 1.0f);
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_Keyboard);
  EXPECT_FALSE(UserMan::IsLastInputGamePad());
  Mouse(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 1, 0);
  Send(up);  // a release leaves the kind as the mouse made it
  EXPECT_FLOAT_EQ(Value("Keyboard", "Space"), 0.0f);
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_Mouse);
  Send(unknown);  // a code the keyboard lacks is ignored
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_Mouse);

  Mouse(MouseEventMessage::kButtonDown, 2, 0, 0);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseRight"), 1.0f);
  Mouse(MouseEventMessage::kButtonDown, 7, 0, 0);  // no such button: no value
  Mouse(MouseEventMessage::kButtonUp, 2, 0, 0);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseRight"), 0.0f);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseLeft"), 0.0f);

  JoystickButtonMessage padDown(1, 3, true), padUp(1, 3, false), noPad(1, 12, true);
  Send(padDown);
  EXPECT_FLOAT_EQ(Value("GamePad3", "A"), 1.0f);
  EXPECT_FLOAT_EQ(Value("GamePad0", "A"), 0.0f);
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_Pad);
  EXPECT_TRUE(UserMan::IsLastInputGamePad());
  Send(padUp);
  EXPECT_FLOAT_EQ(Value("GamePad3", "A"), 0.0f);
  Send(noPad);  // pad 12 has no source
  JoystickAxisMessage axis(0, 2, -0.5f), hostile(1, 2, std::numeric_limits<float>::quiet_NaN());
  Send(axis);
  Send(hostile);
  EXPECT_FLOAT_EQ(Value("GamePad2", "LeftX"), -0.5f);
  EXPECT_FLOAT_EQ(Value("GamePad2", "LeftY"), 0.0f);
}

TEST_F(RawInputTranslatorTest, TheHatDrivesTheFourDpadActions) {
  struct Case {
    float fAngle;  // radians, negative when centred
    float fUp, fRight, fDown, fLeft;
  };
  constexpr float kPi = 3.14159265f;
  const Case cases[] = {
      {0.0f, 1, 0, 0, 0}, {kPi * 0.25f, 1, 1, 0, 0}, {kPi * 0.5f, 0, 1, 0, 0},
      {kPi, 0, 0, 1, 0},  {kPi * 1.75f, 1, 0, 0, 1}, {-1.0f, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    JoystickPovMessage hat(1, 0, c.fAngle);
    Send(hat);
    EXPECT_FLOAT_EQ(Value("GamePad0", "DpadUp"), c.fUp) << c.fAngle;
    EXPECT_FLOAT_EQ(Value("GamePad0", "DpadRight"), c.fRight) << c.fAngle;
    EXPECT_FLOAT_EQ(Value("GamePad0", "DpadDown"), c.fDown) << c.fAngle;
    EXPECT_FLOAT_EQ(Value("GamePad0", "DpadLeft"), c.fLeft) << c.fAngle;
  }
}

TEST_F(RawInputTranslatorTest, TheWheelHoldsOneTicksMovement) {
  Mouse(MouseEventMessage::kWheel, MouseEventMessage::kNoButton, 0, 0, 0, 0, 0.25f);
  Mouse(MouseEventMessage::kWheel, MouseEventMessage::kNoButton, 0, 0, 0, 0, 0.5f);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseWheel"), 0.0f);
  EXPECT_FLOAT_EQ(pTranslator->LogicalUpdate(0.0f), 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseWheel"), 0.75f);
  pTranslator->LogicalUpdate(0.0f);
  EXPECT_FLOAT_EQ(Value("Mouse", "MouseWheel"), 0.0f);
}

TEST_F(RawInputTranslatorTest, ConnectionStatesAndTheirEvents) {
  InputSource* pPad = InputSystem::FindSource("GamePad1");
  ASSERT_NE(pPad, nullptr);
  // State 3 with argument 7: connected, with an event carrying 7.
  StatusMessage connect(kMsgStatusGameController, 1, 3, 7);
  const uint32_t uChanges = pPad->GetStateChangeCount();
  Send(connect);
  EXPECT_EQ(pPad->GetState(), InputSource::kState_Connected);
  EXPECT_EQ(pPad->GetStateChangeCount(), uChanges + 1);
  bool bConnected = false, bChanged = false;
  int32_t iArgument = -1;
  ASSERT_TRUE(pPad->PollConnectionEvent(&bConnected, &bChanged, &iArgument));
  EXPECT_TRUE(bConnected);
  EXPECT_TRUE(bChanged);
  EXPECT_EQ(iArgument, 7);
  // A connect clears every value; the same state again does nothing.
  JoystickButtonMessage press(1, 1, true);
  Send(press);
  StatusMessage lost(kMsgStatusGameController, 1, 2, 0xFFFFFFFFu),
      back(kMsgStatusGameController, 1, 0, 0xFFFFFFFFu);
  Send(lost);
  EXPECT_FLOAT_EQ(Value("GamePad1", "A"), 1.0f);
  Send(back);
  EXPECT_FLOAT_EQ(Value("GamePad1", "A"), 0.0f);
  const uint32_t uAfter = pPad->GetStateChangeCount();
  Send(back);
  EXPECT_EQ(pPad->GetStateChangeCount(), uAfter);
  // A status for a pad past the ten is ignored.
  StatusMessage stray(kMsgStatusGameController, 40, 0, 0);
  Send(stray);
}

TEST_F(RawInputTranslatorTest, PointerListenersHearEveryUpdateInOrder) {
  std::vector<int> calls;
  auto first = [](float, float, void* p) { static_cast<std::vector<int>*>(p)->push_back(1); };
  auto second = [](float fX, float, void* p) {
    static_cast<std::vector<int>*>(p)->push_back(fX == 0.5f ? 2 : -2);
  };
  EXPECT_EQ(pTranslator->AddPointerListener(first, &calls), 0);
  EXPECT_EQ(pTranslator->AddPointerListener(second, &calls), 0);
  pTranslator->UpdatePointer();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  EXPECT_EQ(pTranslator->RemovePointerListener(first, &calls), 0);
  EXPECT_EQ(pTranslator->RemovePointerListener(first, &calls), E_FAIL);
  pTranslator->UpdatePointer();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

// Born among the engine's tasks it listens to the input service and adds
// the pointer update to its frame; removed, it hears nothing more.
TEST_F(RawInputTranslatorTest, ItsBirthAndDeathJoinAndLeaveTheInputService) {
  QebPtr<InputService> pService = new InputService();
  TaskBirthMessage birth(7);
  EXPECT_EQ(pTranslator->OnMessage(&birth), 0);
  pService->SendKeyboardMessage(57, true);
  EXPECT_FLOAT_EQ(Value("Keyboard", "Space"), 1.0f);
  pService->SendMouseEventMessage(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 4, 0, 0, 0, 0);
  pService->Poll(0.0f);  // the frame's pointer update
  EXPECT_FLOAT_EQ(Value("Pointer0", "DeltaX"), 4.0f);
  TaskDeathMessage death;
  pTranslator->OnMessage(&death);
  pService->SendKeyboardMessage(57, false);
  EXPECT_FLOAT_EQ(Value("Keyboard", "Space"), 1.0f);
  pService->SendMouseEventMessage(MouseEventMessage::kMove, MouseEventMessage::kNoButton, 9, 0, 0, 0, 0);
  pService->Poll(0.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "DeltaX"), 4.0f);
}

// The window read the pointer before the translator listened (the game
// makes it long after the window is up): pointer 0 starts there at the
// first pointer update, not at the centre, and no device is taken as used.
TEST_F(RawInputTranslatorTest, APointerReadBeforeItJoinedIsWherePointerZeroStarts) {
  QebPtr<InputService> pService = new InputService();
  TaskBirthMessage birth(7);
  pTranslator->OnMessage(&birth);
  pService->Poll(0.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0), 512.0f);  // no pointer yet: the centre
  EXPECT_FLOAT_EQ(pTranslator->GetPointerY(0), 288.0f);
  TaskDeathMessage death;
  pTranslator->OnMessage(&death);
  pTranslator = nullptr;

  pService->PushMouseEvent(0, false, true, 320.0f, 44.0f);
  pTranslator = new RawInputTranslator();
  RawInputTranslator::SetLastDeviceKind(RawInputTranslator::kDevice_None);
  pTranslator->OnMessage(&birth);
  pService->Poll(0.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerX(0), 640.0f);
  EXPECT_FLOAT_EQ(pTranslator->GetPointerY(0), 88.0f);
  EXPECT_FLOAT_EQ(Value("Pointer0", "GuiPosX"), 640.0f);
  EXPECT_EQ(RawInputTranslator::GetLastDeviceKind(), RawInputTranslator::kDevice_None);
  pTranslator->OnMessage(&death);
}

TEST_F(RawInputTranslatorTest, ASecondInstanceIsReported) {
  QebAssertCapture capture;
  QebPtr<RawInputTranslator> pSecond = new RawInputTranslator();
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
}

}  // namespace

namespace {

// Keys through the translator, the user manager's default bindings, the
// GUI's pump and the logical input tree: the events a creature's link sees.
struct RawInputRoutingTest : RawInputTranslatorTest {
  struct Seen {
    int32_t iKind;
    int32_t iChannel;
    float fValue;
    uint32_t uUser;
  };
  std::vector<Seen> seen;

  void SetUp() override {
    QebScript::Datum::InitSystem();
    RawInputTranslatorTest::SetUp();
    UserMan::Clear();
    UserMan::RegisterActions();
    UserMan::SetDefaultKeybindingsData(
        QebScript::Datum::Parse("test", kBindings, kBindings + std::strlen(kBindings)));
    Gui::Init(Gui::InitParams());
    UserMan::MarkGuiChannels();
    LogicalGuiInput::Shutdown();
    LogicalGuiInput::Initialise();
    LogicalGuiInput::RegisterLink("Zarn", 0, &Record, this);
    LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 0);
  }
  void TearDown() override {
    LogicalGuiInput::Shutdown();
    GuiImplShutdown();
    UserMan::Clear();
    UserMan::SetDefaultKeybindingsData(nullptr);
    UserMan::Shutdown();
    RawInputTranslatorTest::TearDown();
    QebScript::Datum::ShutdownSystem();
  }
  // The input events (types 13 to 18) the creature's link hears.
  static bool Record(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
    const LogicalGuiInput::Event e(pEvent);
    if (e.m_Kind >= Gui::kEvent_InputValue && e.m_Kind <= Gui::kEvent_InputClickNegative)
      static_cast<RawInputRoutingTest*>(LogicalGuiInput::GetHandlerData(pItem))
          ->seen.push_back({e.m_Kind, e.m_Channel, e.m_Value, static_cast<uint32_t>(e.m_User)});
    return false;
  }
  // One logic tick's input steps as the game's tick runs them: the user
  // manager, the tree's update, the GUI's pump.
  void Tick() {
    UserMan::Update();
    fTime += 1.0f / 60.0f;
    LogicalGuiInput::Update(fTime);
    Gui::Pump();
  }
  std::vector<Seen> On(const char* pszChannel) const {
    std::vector<Seen> out;
    for (const Seen& s : seen)
      if (s.iChannel == InputSystem::FindChannel(pszChannel)) out.push_back(s);
    return out;
  }
  static constexpr const char* kBindings = "DefaultKeybindings = { Pause = { Key = Escape; } }";
  float fTime = 0.0f;
};

TEST_F(RawInputRoutingTest, AKeyReachesTheLinkAsItsUsersPressAndRelease) {
  const PeepIndex uPeep = UserMan::AddPeep();
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  const int32_t iUser = UserMan::MapUserToGui(uPeep);
  Tick();
  // The pointer's analogue channels report their values once, as values.
  ASSERT_EQ(On("PointerPosGuiX").size(), 1u);
  EXPECT_EQ(On("PointerPosGuiX")[0].iKind, Gui::kEvent_InputValue);
  EXPECT_FLOAT_EQ(On("PointerPosGuiX")[0].fValue, 512.0f);
  seen.clear();
  Tick();
  EXPECT_TRUE(seen.empty());  // nothing changed, nothing routed

  KeyboardMessage down(57, true), up(57, false);  // Space fires
  Send(down);
  Tick();
  ASSERT_EQ(On("ZarnFireWeapon").size(), 1u);
  EXPECT_EQ(On("ZarnFireWeapon")[0].iKind, Gui::kEvent_InputPressPositive);
  EXPECT_FLOAT_EQ(On("ZarnFireWeapon")[0].fValue, 1.0f);
  EXPECT_EQ(On("ZarnFireWeapon")[0].uUser, static_cast<uint32_t>(iUser));
  Tick();
  EXPECT_EQ(On("ZarnFireWeapon").size(), 1u);  // held: no repeat
  Send(up);
  Tick();
  ASSERT_EQ(On("ZarnFireWeapon").size(), 3u);
  EXPECT_EQ(On("ZarnFireWeapon")[1].iKind, Gui::kEvent_InputRelease);
  EXPECT_EQ(On("ZarnFireWeapon")[2].iKind, Gui::kEvent_InputClickPositive);

  // A node closed to the user hears nothing of it.
  LogicalGuiInput::SetNodeUserMask(LogicalGuiInput::kNode_Zarn, ~(1u << iUser) & 0x7FFu);
  seen.clear();
  Send(down);
  Tick();
  EXPECT_TRUE(seen.empty());
}

TEST_F(RawInputRoutingTest, InputWithNoUserBoundGoesNowhereAndIsNotReported) {
  QebAssertCapture capture;
  KeyboardMessage down(57, true);
  Send(down);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_TRUE(seen.empty());
  for (const QebAssertRecord& r : capture.Records()) ADD_FAILURE() << r.strExpression;
  // A key already held when the user's focus arrives is masked until it
  // comes up: only the next press counts.
  KeyboardMessage up(57, false);
  const PeepIndex uPeep = UserMan::AddPeep();
  Tick();
  EXPECT_TRUE(On("ZarnFireWeapon").empty());
  Send(up);
  Tick();
  Send(down);
  Tick();
  ASSERT_EQ(On("ZarnFireWeapon").size(), 1u);
  EXPECT_EQ(On("ZarnFireWeapon")[0].iKind, Gui::kEvent_InputPressPositive);
  // A peep whose binder was cleared lets go of what it held: a key bound
  // again while held is a new press.
  UserMan::ClearPeepBinder(uPeep);
  Tick();
  ASSERT_EQ(On("ZarnFireWeapon").size(), 3u);
  EXPECT_EQ(On("ZarnFireWeapon")[1].iKind, Gui::kEvent_InputRelease);
  Tick();
  EXPECT_EQ(On("ZarnFireWeapon").size(), 3u);  // unbound channels give nothing more
  ASSERT_EQ(UserMan::AddGetBinding(uPeep, "ZarnFireWeapon", "Keyboard", "Space"), 0);
  Tick();
  ASSERT_EQ(On("ZarnFireWeapon").size(), 4u);
  EXPECT_EQ(On("ZarnFireWeapon")[3].iKind, Gui::kEvent_InputPressPositive);
}

}  // namespace
