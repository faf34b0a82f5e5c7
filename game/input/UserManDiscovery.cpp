// Controller discovery of the start screen: which active peep pressed and
// let go of start since discovery was set up.
#include <array>

#include "game/input/InputBinder.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/input/UserManState.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

struct Discovery {
  bool bActive = false;
  std::array<UserMan::StartPressWatch, UserMan::kMaxPeeps> watches{};
};
Discovery g_Discovery;

constexpr const char* kStartChannel = "Select";

bool IsStartDown(PeepIndex uPeep) {
  if (!UserMan::IsPeepActive(uPeep)) return false;
  InputBinder* pBinder = UserManState::Get().Peeps[uPeep].m_Binders[0].Get();
  const int32_t iChannel = InputSystem::FindChannel(kStartChannel);
  float fValue = 0.0f;
  return pBinder && iChannel >= 0 && SUCCEEDED(pBinder->GetChannelValue(static_cast<uint32_t>(iChannel), &fValue)) &&
         fValue != 0.0f;
}

}  // namespace

bool UserMan::StartPressWatch::Poll(bool bDownNow) {
  if (bHeldAtStart) {
    if (!bDownNow) bHeldAtStart = false;
    return false;
  }
  if (bDownNow) {
    bDown = true;
    return false;
  }
  const bool bLetGo = bDown;
  bDown = false;
  return bLetGo;
}

int32_t UserMan::UpdatePadDiscovery(int32_t iMode) {
  if (iMode != 1) return -1;
  if (!g_Discovery.bActive) {
    static bool s_bLogged = false;
    if (!s_bLogged) {
      s_bLogged = true;
      QebPrintf(
          "UserMan: least form, controller discovery takes the start press of an active peep's own binder; "
          "without one the keyboard and mouse become a peep, and no pad is given a peep of its own\n");
    }
    bool bAnyActive = false;
    for (PeepIndex p = 0; p < kMaxPeeps; ++p) bAnyActive = bAnyActive || IsPeepActive(p);
    if (!bAnyActive) {
      const PeepIndex uPeep = AddPeep();
      QebPrintf("UserMan: controller discovery: the keyboard and mouse are peep %u\n", static_cast<unsigned>(uPeep));
    }
    g_Discovery = Discovery{};
    g_Discovery.bActive = true;
    for (PeepIndex p = 0; p < kMaxPeeps; ++p) g_Discovery.watches[p].Arm(IsStartDown(p));
  }
  return 0;
}

PeepIndex UserMan::GetDiscoveredPeep(int32_t /*iMode*/) {
  if (!g_Discovery.bActive) return kNoPeep;
  PeepIndex uFound = kNoPeep;
  for (PeepIndex p = 0; p < kMaxPeeps; ++p)
    if (g_Discovery.watches[p].Poll(IsStartDown(p)) && uFound == kNoPeep) uFound = p;
  return uFound;
}

void UserMan::StopPadDiscovery() { g_Discovery = Discovery{}; }

bool UserMan::IsPadDiscoveryActive() { return g_Discovery.bActive; }

void UserMan::ResetControllerConnections() {}

void UserMan::RebuildInputActions() {}
