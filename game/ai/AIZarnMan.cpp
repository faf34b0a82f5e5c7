/*
 * Turns the computer player's decisions into input values on a synthetic source named "AI", which
 * the teams' users read like any other device. Initialize has to run first: it builds the source,
 * looks up the channel of each input number and binds the computer teams' users. After that
 * SetInputValue and PressDirection write values into the source, and PushInput has the current
 * team's user take them. Without a source, reads give 0 and writes do nothing.
 */
#include "game/ai/AIZarnMan.h"

#include "game/gui/GuiCore.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

namespace AIZarnManLocal {

// By input number.
const char* const kChannelNames[AIZarnMan::kNumInputs] = {
    "ZarnLeft",        "ZarnRight", "ZarnUp", "ZarnDown",     "ZarnFireWeapon",      "ZarnJumpSecondary",
    "ZarnJumpPrimary", "FuseNext",  "Cancel", "TargetSelect", "ZarnEnterExitVehicle"};
// Report texts by input number, so the order must match kChannelNames: entry 5 is the jump up,
// whose channel is "ZarnJumpSecondary".
const char* const kMissingChannel[AIZarnMan::kNumInputs] = {
    "m_MoveLeft != ~0u",   "m_MoveRight != ~0u",    "m_MoveOrAimUp != ~0u",         "m_MoveOrAimDown != ~0u",
    "m_FireWeapon != ~0u", "m_JumpUp != ~0u",       "m_JumpForward != ~0u",         "m_FuseNext != ~0u",
    "m_Cancel != ~0u",     "m_TargetSelect != ~0u", "m_ZarnEnterExitVehicle != ~0u"};
// The order in which a computer team's user is bound.
const char* const kBindOrder[AIZarnMan::kNumInputs] = {
    "ZarnLeft",          "ZarnRight", "ZarnUp", "ZarnDown",     "ZarnFireWeapon",      "ZarnJumpPrimary",
    "ZarnJumpSecondary", "FuseNext",  "Cancel", "TargetSelect", "ZarnEnterExitVehicle"};

}  // namespace AIZarnManLocal

// Until Initialize finds a channel, its entry holds ~0u. The object made last is the one
// GetInstance returns.
AIZarnMan::AIZarnMan() {
  for (uint32_t& c : m_Channels) c = ~0u;
  c_pTheInstance = this;
}

// The source leaves the input system before its reference is dropped. The instance pointer is
// cleared only if it still points here, so a newer object stays reachable.
AIZarnMan::~AIZarnMan() {
  if (m_pSource != nullptr) {
    InputSystem::RemoveSource(m_pSource);
    m_pSource->Release();
    m_pSource = nullptr;
  }
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void AIZarnMan::Initialize() {
  // One action per channel, coded by the channel's index.
  InputDevice* pDevice = new InputDevice("AI");
  pDevice->AddRef();
  const uint32_t uChannels = InputSystem::GetChannelCount();
  for (uint32_t c = 0; c < uChannels; ++c)
    if (const char* pszName = InputSystem::GetChannelName(c); pszName != nullptr)
      pDevice->AddAction(pszName, c);
  // On a repeated call the earlier source is taken out and released first, so this object never
  // has two registered.
  if (m_pSource != nullptr) {
    InputSystem::RemoveSource(m_pSource);
    m_pSource->Release();
  }
  m_pSource = new InputSource("AI", pDevice);
  m_pSource->AddRef();
  pDevice->Release();
  InputSystem::AddSource(m_pSource);
  for (int32_t i = 0; i < kNumInputs; ++i) {
    const int32_t iChannel = InputSystem::FindChannel(AIZarnManLocal::kChannelNames[i]);
    m_Channels[i] = iChannel < 0 ? ~0u : static_cast<uint32_t>(iChannel);
    // A channel that isn't found is reported and stays ~0u, while the other inputs are still
    // looked up.
    if (iChannel < 0) QebAssertFailed("AIZarnMan", __LINE__, AIZarnManLocal::kMissingChannel[i]);
  }
  if (MatchSpec::IsAlive()) {
    const uint32_t uTeams = MatchSpec::GetNumTeams();
    for (uint32_t t = 0; t < uTeams; ++t) {
      if (!MatchSpec::IsAITeam(t)) continue;
      const PeepIndex uPeep = UserMan::GetTeamPeep(t);
      if (uPeep == UserMan::kInvalidPeep) continue;
      // The user's binder is emptied first, so a repeated call doesn't add to earlier bindings.
      // Each action is then bound to the "AI" action of the same name.
      UserMan::ClearPeepBinder(uPeep);
      for (const char* pszAction : AIZarnManLocal::kBindOrder)
        UserMan::AddGetBinding(uPeep, pszAction, "AI", pszAction);
    }
  }
}

uint32_t AIZarnMan::GetChannel(int32_t iInput) const {
  if (iInput < 0 || iInput >= kNumInputs) {
    QebAssertFailed("AIZarnMan", __LINE__, "false && \"Unrecognized action requested\"");
    return 0;
  }
  return m_Channels[iInput];
}

float AIZarnMan::GetInputValue(int32_t iInput) const {
  return m_pSource != nullptr ? m_pSource->GetActionValue(GetChannel(iInput)) : 0.0f;
}

// Changes only the source's value; the team's user takes it at its next update, which PushInput
// can bring about at once.
void AIZarnMan::SetInputValue(int32_t iInput, float fValue) {
  if (m_pSource != nullptr) m_pSource->SetActionValue(GetChannel(iInput), fValue);
}

void AIZarnMan::ReleaseAllInputs() {
  if (m_pSource == nullptr) return;
  const uint32_t n = m_pSource->GetActionCount();
  // Covers every action of the source, not just the eleven inputs.
  for (uint32_t i = 0; i < n; ++i) m_pSource->SetActionValue(i, 0.0f);
}

// Steers by an (x, y) pair: kDirection_FlyUpBack gives (-1, 1), so left and up become 1, right and
// down 0. A kind without a case leaves (0, 0), which releases all four.
void AIZarnMan::PressDirection(int32_t iKind) {
  float x = 0.0f;
  float y = 0.0f;
  switch (iKind) {
    case kDirection_CruiseLeft:
    case kDirection_FlyBack:
      x = -1.0f;
      break;
    case kDirection_CruiseRight:
    case kDirection_FlyOn:
      x = 1.0f;
      break;
    case kDirection_FlyStart:
    case kDirection_FlyUp:
      y = 1.0f;
      break;
    case kDirection_FlyUpBack:
      x = -1.0f, y = 1.0f;
      break;
    case kDirection_FlyUpOn:
      x = 1.0f, y = 1.0f;
      break;
    case kDirection_FlyDown:
    case kDirection_FlyLand:
      y = -1.0f;
      break;
    default:
      break;
  }
  constexpr float kEps = 1e-9f;
  // All four inputs are written on each call, so a direction held from the call before is let go.
  SetInputValue(kInput_MoveLeft, x < -kEps ? 1.0f : 0.0f);
  SetInputValue(kInput_MoveRight, x > kEps ? 1.0f : 0.0f);
  SetInputValue(kInput_MoveOrAimUp, y > kEps ? 1.0f : 0.0f);
  SetInputValue(kInput_MoveOrAimDown, y < -kEps ? 1.0f : 0.0f);
  PushInput();
}

void AIZarnMan::PushInput() {
  // In a network game the team's user takes the values at the next tick's
  // input step, as it takes a player's keys: that is where the turn's
  // device sends its channel changes, stamped with the frame that reads
  // them, and where every other device reads them from the network.
  if (TaskMan::IsNetworkGame()) return;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return;
  const uint32_t uTeam = pStats->GetCurrentTeamIndex();
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
  // The user is updated before its GUI user is pumped, so that the pump comes after the new values
  // are taken.
  if (uPeep != UserMan::kInvalidPeep && UserMan::IsPeepActive(uPeep)) UserMan::UpdatePeep(uPeep);
  if (const int32_t iGui = UserMan::GetTeamGuiUser(uTeam); iGui != -1) Gui::Pump(iGui);
}
