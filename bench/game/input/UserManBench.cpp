// The user manager's tick with ten users on the game's 119 channels over
// the raw input translator's sources, each user's changes routed into the
// logical input tree: a quiet tick, and a tick in which a key and the mouse
// change; and one key message through the translator.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void UserManBenchIgnore(const char*, const char*, int32_t, const char*) {}

RawInputTranslator* UserManBenchStart() {
  static RawInputTranslator* s_pTranslator = [] {
    QebScript::Datum::InitSystem();
    QebSetAssertHook(&UserManBenchIgnore);
    InputSystem::Initialise();
    UserMan::RegisterActions();
    static const char kBindings[] = "DefaultKeybindings = { Pause = { Key = Escape; Pad = Start; } }";
    UserMan::SetDefaultKeybindingsData(
        QebScript::Datum::Parse("bench", kBindings, kBindings + sizeof(kBindings) - 1));
    auto* p = new RawInputTranslator();
    p->AddRef();
    for (int i = 0; i < 10; ++i) UserMan::AddPeep();
    LogicalGuiInput::RegisterLink(
        "Zarn", 0, [](Gui::BaseItemImpl*, Gui::BaseEventImpl*) { return false; }, nullptr);
    LogicalGuiInput::AddToNode(LogicalGuiInput::kNode_Zarn, "Zarn", 0);
    return p;
  }();
  return s_pTranslator;
}

void BM_UserManUpdateQuiet(benchmark::State& state) {
  UserManBenchStart();
  float fTime = 0.0f;
  for (auto _ : state) {
    UserMan::Update();
    fTime += 1.0f / 60.0f;
    LogicalGuiInput::Update(fTime);
  }
}
BENCHMARK(BM_UserManUpdateQuiet);

void BM_UserManUpdateWithInput(benchmark::State& state) {
  RawInputTranslator* pTranslator = UserManBenchStart();
  float fTime = 0.0f;
  bool bDown = false;
  for (auto _ : state) {
    bDown = !bDown;
    KeyboardMessage key(57, bDown);
    pTranslator->OnMessage(&key);
    MouseEventMessage move(MouseEventMessage::kMove, MouseEventMessage::kNoButton, bDown ? 3 : -3, 1, 0, 0, 0,
                           0);
    pTranslator->OnMessage(&move);
    pTranslator->UpdatePointer();
    UserMan::Update();
    fTime += 1.0f / 60.0f;
    LogicalGuiInput::Update(fTime);
  }
}
BENCHMARK(BM_UserManUpdateWithInput);

void BM_RawInputKeyMessage(benchmark::State& state) {
  RawInputTranslator* pTranslator = UserManBenchStart();
  bool bDown = false;
  for (auto _ : state) {
    bDown = !bDown;
    KeyboardMessage key(30, bDown);
    pTranslator->OnMessage(&key);
  }
}
BENCHMARK(BM_RawInputKeyMessage);

}  // namespace
