// A front-end text entry's key reader repeats a held key on the task
// manager's ticks: a key held for a few ticks types once however long the
// ticks take on the wall clock (a loaded machine drawing every frame), and
// a key held for the repeat delay in ticks repeats, however fast the ticks
// run.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/app/GameUiKeyReader.h"
#include "game/input/DebugKeyboard.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebPtr.h"
#include "sys/input/SysKeyboardLayout.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

class GameUiKeyReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ticks below run no step of the program's.
    for (int i = 0; i < TaskMan::kStep_Count; ++i) {
      m_apHooks[i] = TaskMan::GetTickHook(static_cast<TaskMan::TickStep>(i));
      TaskMan::SetTickHook(static_cast<TaskMan::TickStep>(i), nullptr);
    }
    sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("us"));
    sys::KeyboardSource::System().SetCapsLock(false);
    m_pDevice = new InputDevice("Keyboard");
    m_pDevice->AddAction("1", 0x02);
    m_pDevice->AddAction("Return", 0x1C);
    m_pSource = new InputSource("Keyboard", m_pDevice.Get());
    ASSERT_EQ(InputSystem::AddDevice(m_pDevice.Get()), 0);
    ASSERT_EQ(InputSystem::AddSource(m_pSource.Get()), 0);
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
  }

  void TearDown() override {
    m_pTaskMan = nullptr;
    InputSystem::Shutdown();
    sys::KeyboardLayout::SetCurrent(nullptr);
    for (int i = 0; i < TaskMan::kStep_Count; ++i)
      TaskMan::SetTickHook(static_cast<TaskMan::TickStep>(i), m_apHooks[i]);
  }

  void SetKey(bool bDown) {
    uint32_t uIndex = 0;
    ASSERT_EQ(m_pSource->FindActionByName("1", &uIndex), 0);
    m_pSource->SetActionValue(uIndex, bDown ? 1.0f : 0.0f);
  }

  // One tick, then the reader's read of it: the text typed at that tick.
  std::string Tick(GameUiKeyReader& reader) {
    m_pTaskMan->LogicalUpdate(0.0f);
    reader.Update();
    return reader.TakeText();
  }

  TaskMan::TickHook m_apHooks[TaskMan::kStep_Count] = {};
  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
  QebPtr<TaskMan> m_pTaskMan;
};

// The ticks the repeat delay covers (the first tick at which a held key
// has been held for it).
constexpr int kDelayTicks = static_cast<int>((DebugKeyboard::kRepeatDelayMs * 60 + 999) / 1000);

TEST_F(GameUiKeyReaderTest, AKeyHeldForAFewSlowTicksTypesOnce) {
  GameUiKeyReader reader;
  ASSERT_EQ(Tick(reader), "");
  SetKey(true);
  EXPECT_EQ(Tick(reader), "1");
  // Five ticks held, each taking a fifth of the delay and more on the wall
  // clock: a frame drawn on a busy machine.
  const auto slowTick = std::chrono::milliseconds(DebugKeyboard::kRepeatDelayMs / 5 + 20);
  for (int i = 0; i < 5; ++i) {
    std::this_thread::sleep_for(slowTick);
    EXPECT_EQ(Tick(reader), "") << "tick " << i + 1 << " held";
  }
  SetKey(false);
  EXPECT_EQ(Tick(reader), "");
}

TEST_F(GameUiKeyReaderTest, AKeyHeldForTheDelayInTicksRepeatsHoweverFastTheTicks) {
  GameUiKeyReader reader;
  ASSERT_EQ(Tick(reader), "");
  SetKey(true);
  EXPECT_EQ(Tick(reader), "1");
  std::string strHeld;
  for (int i = 1; i < kDelayTicks - 1; ++i) strHeld += Tick(reader);
  EXPECT_EQ(strHeld, "") << "repeated before the delay";
  // The delay is over within two ticks more, and the repeats go on at
  // their interval (shorter than two ticks) while the key is held.
  std::string strRepeats;
  for (int i = 0; i < 2 + 60; ++i) strRepeats += Tick(reader);
  EXPECT_GE(strRepeats.size(), 30u) << strRepeats;
  EXPECT_EQ(strRepeats.find_first_not_of('1'), std::string::npos) << strRepeats;
  SetKey(false);
  EXPECT_EQ(Tick(reader), "");
}

}  // namespace
