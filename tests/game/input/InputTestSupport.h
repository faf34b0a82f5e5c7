// The input layer as the program sets it up (the registry's built-in
// devices, the game's actions), with the sources the raw input translator
// would publish for one user on pad 0: "Keyboard", "Mouse", "GamePad0" and
// "Pointer0".
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/input/InputBinder.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace InputTestSupport {

inline QebPtr<QebScript::Datum> ParseText(const char* pszText) {
  return QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
}

struct Registry {
  QebPtr<InputSource> pKeyboard, pMouse, pPad, pPointer;

  Registry() {
    QebScript::Datum::InitSystem();
    InputSystem::Shutdown();
    InputSystem::Initialise();
    UserMan::Clear();
    UserMan::RegisterActions();
    UserMan::SetDefaultKeybindingsData(ParseText(
        "DefaultKeybindings = { Pause = { Key = Escape; Pad = Start; } DebugMenu = { Key = F12; } }"));
    pKeyboard = new InputSource("Keyboard", InputSystem::FindDevice("Keyboard"));
    pMouse = new InputSource("Mouse", InputSystem::FindDevice("Mouse"));
    pPad = new InputSource("GamePad0", InputSystem::FindDevice("GamePad"));
    QebPtr<InputDevice> pPointerDevice = new InputDevice("Pointer");
    const char* const apszActions[] = {"GuiPosX",        "GuiPosY",      "NormalisedPosX",
                                       "NormalisedPosY", "DeltaX",       "DeltaY",
                                       "TargetWorldX",   "TargetWorldY", "MouseMoved"};
    for (uint32_t i = 0; i < 9; ++i) pPointerDevice->AddAction(apszActions[i], i);
    pPointer = new InputSource("Pointer0", pPointerDevice.Get());
    for (InputSource* p : {pKeyboard.Get(), pMouse.Get(), pPad.Get(), pPointer.Get()})
      InputSystem::AddSource(p);
  }
  ~Registry() {
    UserMan::Clear();
    UserMan::SetDefaultKeybindingsData(nullptr);
    UserMan::SetOptionQuery(nullptr);
    UserMan::Shutdown();
    InputSystem::Shutdown();
    InputSystem::ClearChannels();
    pKeyboard = pMouse = pPad = pPointer = nullptr;
    QebScript::Datum::ShutdownSystem();
  }

  static void Press(InputSource* pSource, const char* pszAction, float fValue) {
    uint32_t uIndex = 0;
    if (SUCCEEDED(pSource->FindActionByName(pszAction, &uIndex))) pSource->SetActionValue(uIndex, fValue);
  }
};

// The registry's GamePad0 and the other nine pads as the translator makes
// them, in pad order, all connected, with the keyboard.
inline std::vector<QebPtr<InputSource>> ConnectTenPads(Registry& registry) {
  std::vector<QebPtr<InputSource>> pads{registry.pPad};
  for (uint32_t u = 1; u < 10; ++u) {
    char szName[16];
    std::snprintf(szName, sizeof(szName), "GamePad%u", u);
    QebPtr<InputSource> pPad = new InputSource(szName, InputSystem::FindDevice("GamePad"));
    InputSystem::AddSource(pPad.Get());
    pads.push_back(pPad);
  }
  for (const QebPtr<InputSource>& p : pads) p->SetState(InputSource::kState_Connected);
  registry.pKeyboard->SetState(InputSource::kState_Connected);
  return pads;
}

// The pad a peep's binder reads (the last "GamePad" source it lists); null
// when it reads none.
inline InputSource* PadOfPeep(PeepIndex uPeep) {
  const InputBinder* pBinder = UserMan::GetPeepBinder(uPeep);
  if (pBinder == nullptr) return nullptr;
  std::vector<InputSource*> sources;
  pBinder->CollectSources(sources);
  InputSource* pPad = nullptr;
  for (InputSource* p : sources)
    if (std::string(p->GetName()).rfind("GamePad", 0) == 0) pPad = p;
  return pPad;
}

// A "ControllerConnection" message as the tests compare it: the gamer code,
// " connected" and " reassigned" when set, and the argument.
inline std::string ControllerConnectionText(QebPlatform::Docket& docket) {
  uint64_t uGamer = 0;
  bool bConnected = false, bReassigned = false;
  int32_t iArg = 0;
  docket.GetUint64("GamerCode", uGamer);
  docket.GetBool("Connected", bConnected);
  docket.GetBool("Reassigned", bReassigned);
  docket.GetSint32("Arg", iArg);
  return std::to_string(uGamer) + (bConnected ? " connected" : "") + (bReassigned ? " reassigned" : "") +
         " " + std::to_string(iArg);
}

}  // namespace InputTestSupport
