// The input layer as the program starts it, with one user's sources.
#pragma once

#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace InputFuzzSupport {

// Sets up the input system, the user actions and a fixed set of sources for the fuzzers that
// include it. Callers keep the result of Initialise in a static, so the setup runs once per
// process. The empty hook drops assertion reports.
inline void IgnoreReport(const char*, const char*, int32_t, const char*) {}

inline bool Initialise() {
  QebScript::Datum::InitSystem();
  QebSetAssertHook(&IgnoreReport);
  InputSystem::Initialise();
  UserMan::RegisterActions();
  static const char* const s_apszSources[][2] = {
      {"Keyboard", "Keyboard"}, {"Mouse", "Mouse"}, {"GamePad0", "GamePad"}, {"GamePad2", "GamePad"}};
  // GamePad0 and GamePad2 look up the same device by name, so the two sources share one action
  // list.
  for (const auto& names : s_apszSources) InputSystem::AddSource(new InputSource(names[0], InputSystem::FindDevice(names[1])));
  InputDevice* pPointer = new InputDevice("Pointer");
  for (const char* psz : {"GuiPosX", "GuiPosY", "NormalisedPosX", "NormalisedPosY", "DeltaX", "DeltaY", "TargetWorldX",
                          "TargetWorldY", "MouseMoved"})
    pPointer->AddAction(psz, pPointer->GetActionCount());
  InputSystem::AddSource(new InputSource("Pointer0", pPointer));
  return true;
}

}  // namespace InputFuzzSupport
