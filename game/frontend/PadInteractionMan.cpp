/*
 * Turns the match's rumble calls into requests on the shared rumble output and drives that output
 * from the logic tick. Both start calls end in StartRumble, whose handle is what the caller later
 * moves or stops the rumble with; a started rumble advances in FeedRumble, once per LogicUpdate
 * and once more on removal. The snapshot methods all walk one layout, this class's state byte and
 * then the base's data, so a change to one has to be made in the others.
 */
#include "game/frontend/PadInteractionMan.h"
#include "game/frontend/NUI_Cache.h"

#include "game/app/InGameTime.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xinput/IQebInputDevice.h"
#include "qeb/xinput/QebRumbleOutput.h"

static const QebClassInfo s_PadInteractionManInfo = {"PadInteractionMan",
                                                     0,
                                                     sizeof(PadInteractionMan),
                                                     &CLSID_PadInteractionMan,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass PadInteractionMan::c_class(&s_PadInteractionManInfo, &BaseManager::c_class,
                                        &QebCreateTracked<PadInteractionMan>, kCategoryEntity, nullptr);

PadInteractionMan::PadInteractionMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = this;  // a second one never takes the first's place
}

PadInteractionMan::~PadInteractionMan() {
  QEB_ASSERT(c_pTheInstance != 0);
  // Only the recorded instance clears the pointer, so destroying a second one leaves the first
  // reachable.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Static because the clock's hook is a plain function pointer. The instance is looked up on each
// call, so a hook still installed after the manager is gone does nothing.
void PadInteractionMan::ClockPadHook(bool bPaused) {
  if (c_pTheInstance != nullptr) c_pTheInstance->OnClockPaused(bPaused);
}

void PadInteractionMan::Initialize() {
  BaseManager::Initialize();
  m_bInitialised = true;
  m_ViewScale = 1.0f;
  // Decided once here and kept: size, save, stream, restore and compare all give nothing when this
  // is false. IsAlive is asked first, so with no match spec the manager does have logical data.
  m_bHasLogicalData = !(MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame());
  MarkLogicalDataWritten();
  // The hook set is read, changed in one entry and written back, which keeps the clock's other
  // hooks as they were.
  InGameTime::Hooks hooks = InGameTime::GetHooks();
  hooks.pfnSetPadPaused = &PadInteractionMan::ClockPadHook;
  InGameTime::SetHooks(hooks);
  // The player's vibration option holds from the manager's start.
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance()) SetRumbleEnabled(pCache->GetOptions().m_bRumble);
}

namespace PadInteractionManLocal {
// Clamps before narrowing: 300 gives 255, where a bare cast would wrap it to 44.
uint8_t Strength(uint32_t u) { return static_cast<uint8_t>(u > 255u ? 255u : u); }

// The attached devices of the input service (none without one).
void FeedRumble(float fSeconds) {
  // Without an input service, a device manager or a device list the pointer stays null and the
  // count passed is 0; the output is still updated, so time goes on for its rumbles.
  IQebInputDevice* const* ppDevices = nullptr;
  unsigned uCount = 0;
  if (const InputService* pInput = InputService::GetInstance())
    if (IQebInputDeviceManager* pManager = pInput->GetInputManager()) ppDevices = pManager->GetConnectedDevices(&uCount);
  QebRumbleOutput::Instance().Update(fSeconds, ppDevices, ppDevices != nullptr ? uCount : 0);
}
}  // namespace PadInteractionManLocal

float PadInteractionMan::LogicUpdate(float fTime) {
  const float fNext = BaseManager::LogicUpdate(fTime);
  m_LastUpdateArg = fTime;
  // Rumbles are felt from where the camera looks.
  if (const CameraMan* pCamera = CameraMan::GetInstance()) {
    // Only the first two coordinates are used, matching the x and y a rumble is started with. The
    // listener is set ahead of the feed so that this tick's update already uses the new position;
    // with no camera no new position is given.
    float afGoal[3] = {0.0f, 0.0f, 0.0f};
    pCamera->GetGoalPosition(afGoal);
    QebRumbleOutput::Instance().SetListener(afGoal[0], afGoal[1]);
  }
  // Advances by the fixed logic step and not by fTime, so a rumble's length is counted in ticks.
  PadInteractionManLocal::FeedRumble(TaskMan::kLogicStep);
  return fNext;
}

void PadInteractionMan::OnRemoved() {
  // Devices are handed to the output only during a feed, so the stop is followed at once by one in
  // which no time passes, instead of waiting for another LogicUpdate.
  QebRumbleOutput::Instance().StopAll();
  PadInteractionManLocal::FeedRumble(0.0f);
}

namespace PadInteractionManLocal {
// A rumble of the output, 0 seconds or less lasting until stopped.
int32_t StartRumble(float fX, float fY, uint32_t uSmall, uint32_t uLarge, float fDuration, float fDropoffStart,
                    float fDropoffEnd) {
  QebRumbleOutput::Request r;
  r.fX = fX;
  r.fY = fY;
  r.uSmall = Strength(uSmall);
  r.uLarge = Strength(uLarge);
  r.fDuration = fDuration;
  r.fDropoffStart = fDropoffStart;
  r.fDropoffEnd = fDropoffEnd;
  const int32_t iHandle = QebRumbleOutput::Instance().Start(r);
  // Any negative answer becomes kNoEffect, so callers have a single value to test for.
  return iHandle >= 0 ? iHandle : PadInteractionMan::kNoEffect;
}
}  // namespace PadInteractionManLocal

// A duration of 0 or -1 is replaced by kLogicStep here, because StartRumble takes such values as
// endless. Endless rumbles come from StartPersistentRumble alone, whose callers hold the handle to
// stop them.
int32_t PadInteractionMan::RequestRumble(float fX, float fY, uint32_t uSmall, uint32_t uLarge, float fDuration,
                                         float fDropoffStart, float fDropoffEnd, int32_t /*iTeam*/) {
  // A rumble without a time would never end: it takes one tick.
  return PadInteractionManLocal::StartRumble(fX, fY, uSmall, uLarge, fDuration > 0.0f ? fDuration : TaskMan::kLogicStep,
                                             fDropoffStart, fDropoffEnd);
}

int32_t PadInteractionMan::StartPersistentRumble(float fX, float fY, uint32_t uSmall, uint32_t uLarge,
                                                 float fDropoffStart, float fDropoffEnd, int32_t /*iTeam*/) {
  // The 0 duration is what makes the rumble last until its handle is stopped or all effects are.
  return PadInteractionManLocal::StartRumble(fX, fY, uSmall, uLarge, 0.0f, fDropoffStart, fDropoffEnd);
}

void PadInteractionMan::StopPersistentRumble(int32_t iHandle) { QebRumbleOutput::Instance().Stop(iHandle); }

bool PadInteractionMan::UpdatePersistentRumble(int32_t iHandle, float fX, float fY) {
  return QebRumbleOutput::Instance().Move(iHandle, fX, fY);
}

void PadInteractionMan::StopAllEffects() { QebRumbleOutput::Instance().StopAll(); }

void PadInteractionMan::SetRumbleEnabled(bool bEnabled) { QebRumbleOutput::Instance().SetEnabled(bEnabled); }

// One byte ahead of the base's data; nothing without logical data.
uint32_t PadInteractionMan::GetDataSize() { return HasLogicalData() ? 1 + BaseManager::GetDataSize() : 0; }

// Writes the state byte first and lets the base continue where it ended. The sum returned has to
// agree with GetDataSize, and RestoreData has to read in the same order.
uint32_t PadInteractionMan::SaveData(uint8_t* pOut) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Save("PadInteractionMan", pOut, &m_LogicalState, 1);
  return uOwn + BaseManager::SaveData(pOut + uOwn);
}

void PadInteractionMan::StreamData(TickSums::Stream& rStream) {
  if (!HasLogicalData()) return;
  rStream.Add(&m_LogicalState, 1);
  BaseManager::StreamData(rStream);
}

// Mirrors SaveData: the base reads from just behind the bytes consumed here. A network game
// consumes nothing, as it saved nothing.
uint32_t PadInteractionMan::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Restore(this, "PadInteractionMan", &m_LogicalState, pIn, 1);
  return uOwn + BaseManager::RestoreData(pIn + uOwn);
}

// Both snapshots advance by the same amount, so the base compares matching bytes of each.
uint32_t PadInteractionMan::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                                        uint32_t uFrame) {
  if (!HasLogicalData()) return 0;
  const uint32_t uOwn = FlowData::Compare(this, "PadInteractionMan", pThis, pOther, 1, pDifferences, uFrame);
  return uOwn + BaseManager::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

// Offset 0 is the state byte; the rest are shifted down by one for the base, so offset 5 here is
// the base's offset 4.
std::string PadInteractionMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset == 0) return "m_LogicalState";
  return BaseManager::GetDataMemberName(uOffset - 1);
}

uint32_t PadInteractionMan::GetDataChecksum() { return LogicalData::Checksum(&m_LogicalState, 1); }

// The base writes into its own string, so this class's text can be put ahead of it, in the order
// of the data.
void PadInteractionMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_LogicalState, 1) + strBase;
}

uint64_t PadInteractionMan::GetTeamPlatformHandle(uint32_t uTeamIndex) {
  constexpr uint32_t MAX_TEAMS = 6;
  // The index is unsigned, so a negative team converted by a caller also lands here. It returns
  // before UserMan is asked about a team that does not exist.
  if (!(uTeamIndex < MAX_TEAMS)) {
    QebAssertFailed("PadInteractionMan", __LINE__, "uTeamIndex < MAX_TEAMS");
    return ~0ull;
  }
  const PeepIndex uPeep = UserMan::GetTeamPeep(uTeamIndex);
  return UserMan::IsPeepActive(uPeep) ? UserMan::GetPeepPlatformHandle(uPeep) : ~0ull;
}
