/*
 * Moves the game camera in fixed steps of a sixtieth of a second and hands the result to the drawn
 * cameras and the sound listener. On a tick LogicUpdate runs a timed move, the water watch or
 * activity tracking, lets the player's input act on the view it placed, then steps the shake as an
 * offset on top of the goal. Moves, tracking and input all place the view through SetGoal, which
 * clamps it to the world's borders; GraphicalUpdate reads the logical block without writing it.
 * The player's zoom borrows the fields of the logic's timed move, so the logic's own values are
 * set aside in m_LogicMove and GetFlowData reports those to snapshots and checksums. The tweaks
 * must be read before Initialize, and the view window must be set before the borders, since each
 * second step works from the first.
 */
#include "game/render/CameraMan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "game/app/CameraProxy.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/NetTrace.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/world/BackgroundMan.h"
#include "game/input/PropertyInput.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xsogl/XOglDebugText.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xsound/XListener.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xs/XCamera.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_CameraManRealm, "CameraMan", 3);

static const QebClassInfo s_CameraManInfo = {
    "CameraMan", 0, sizeof(CameraMan), &CLSID_CameraMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass CameraMan::c_class(&s_CameraManInfo, &BaseManager::c_class, &QebCreateTracked<CameraMan>,
                                kCategoryEntity, nullptr);

namespace CameraManLocal {

// Seconds per logic tick. The move, look, idle and shake timers advance by this constant and not
// by a measured frame time, so 60 ticks make one second however often the picture is drawn.
constexpr float kCamStep = 1.0f / 60.0f;
// The camera's link in the logical input tree.
constexpr const char* kInputKey = "CameraMan";
// Doubles as "no limit": it is the tracking speed before the first goal change, the borders before
// a world is set up, and the manual timeout of the lowest interest levels.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// The look records' colours by interest level.
constexpr float kLookGreen[12] = {0, 0, 0, 0, 0, 0, 0.1f, 0.2f, 0.3f, 0.5f, 0.8f, 1.0f};
// The interest level is used as a direct index with no range check, so both colour tables need an
// entry for each level up to kInterest_Max.
constexpr float kLookBlue[12] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// Packs four characters with the first in the lowest byte: 'P', 'o', 's', '2' are 0x50, 0x6F,
// 0x73, 0x32 and give 0x32736F50. Going through uint8_t first keeps a negative char from spreading
// its sign into the bytes above it.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}
// The tag TrackActivities sends with PeekOwner to ask the owner of an activity for its position,
// read back as two floats.
constexpr uint32_t kPos2 = FourCC('P', 'o', 's', '2');

// The line number passed on is that of this helper, whichever caller failed, so the text has to
// tell the failures apart. Callers are written to go on afterwards with a fallback or an early
// return.
void Report(const char* pszWhat) { QebAssertFailed("CameraMan", __LINE__, pszWhat); }

// The logic tick the log's camera lines name.
uint32_t LogicalTick() {
  // Without a task manager the tick reads 0. The number goes into log lines and nothing else here,
  // so no camera decision rests on it.
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u;
}

// Rounds to the nearest whole number; an exact half goes towards zero.
float RoundGoal(float x) {
  const float fFloor = std::floor(x);
  const float fFrac = x - fFloor;
  // Halves are settled here because nearbyint, in the default rounding mode, sends them to the
  // even neighbour and so would turn 3.5 into 4. This gives 3 for 3.5 and, from floor -4 plus 1,
  // -3 for -3.5.
  if (fFrac == 0.5f) return x < 0.0f ? fFloor + 1.0f : fFloor;
  return std::nearbyint(x);
}

// Clamps to lo..hi; an empty range gives its midpoint.
float ClampRange(float x, float lo, float hi) {
  // A view wider than the world leaves lo above hi, and the middle is then the fairest place: lo
  // 100 and hi 40 give 70. The negated test also catches NaN bounds; the NaN that results is
  // ignored by ClampToBorders, which keeps the old coordinate.
  if (!(hi > lo)) return (lo + hi) * 0.5f;
  return x < lo ? lo : (x > hi ? hi : x);
}

// The squared length, which spares the square root. Thresholds compared with it are squares too:
// 1.0 means one world unit, 0.0001 means a hundredth of a unit.
float Length2(float x, float y) { return x * x + y * y; }

// An owner that no longer resolves to an object counts as no crate, so the crate filter lets it
// through.
bool IsCrate(const ActivityOwner& owner) {
  Trackable* p = ActivityMan::ResolveOwner(owner);
  return p != nullptr && p->GetTrackableType() == TaskType_Crate;
}

// Without turn statistics the answer is no, which leaves the crate filter without effect.
bool MainPhaseActive() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && pStats->IsMainPhaseActive();
}

// One tweak, replaced by the fallback when missing and by the nearest sane
// value when outside [lo, hi] or not finite.
float Tweak(const char* a, const char* c, const char* d, float fDefault, float fLo, float fHi, uint32_t& uBad) {
  float f = fDefault;
  // A missing tweak is normal: it yields the default without a log line and without counting as
  // bad. The default itself is not held against the range.
  if (GameOptions::GetCameraFloat(a, nullptr, c, d, f) != S_OK) return fDefault;
  // Tested before the range, because NaN fails both comparisons below and would pass as a value
  // inside it.
  if (!std::isfinite(f)) {
    ++uBad;
    QebLogPrintf(nullptr, 0, "CameraMan: tweak %s %s %s is not finite, %g used\n", a, c ? c : "", d ? d : "", double(fDefault));
    return fDefault;
  }
  if (f < fLo || f > fHi) {
    ++uBad;
    // The nearest bound keeps as much of the setting's intent as the range allows: a zoom factor
    // of 0.5 with a lower bound of 1 becomes 1, not the default 1.1.
    const float fSane = f < fLo ? fLo : fHi;
    QebLogPrintf(nullptr, 0, "CameraMan: tweak %s %s %s = %g is out of range, %g used\n", a, c ? c : "", d ? d : "", double(f),
            double(fSane));
    return fSane;
  }
  return f;
}

}  // namespace CameraManLocal

CameraMan::CameraMan() {
  // A second manager is reported and then takes over the instance pointer. The destructor clears
  // the pointer just when it still names the object being destroyed, so the older manager cannot
  // wipe out the newer one's entry.
  if (c_pTheInstance != nullptr) QebAssertFailed("CameraMan", __LINE__, "c_pTheInstance == NULL");
  c_pTheInstance = this;
  // The block is set field by field: never value-initialised (its padding
  // keeps the allocation fill).
  Tweaks t;
  std::memset(&t, 0, sizeof(t));
  m_Tweaks = t;
  // Both replay areas start as zero bytes, since saving fills them field by field. Initialize then
  // stores the start state in area 0 and copies it to area 1.
  std::memset(m_Replay, 0, sizeof(m_Replay));
  // Must come before Initialize, which copies the distances and the shake settings from the tweaks
  // into the logical block.
  ReadTweaks(m_Tweaks);
  Initialize();
  InstallProxyUpdates();
}

// The camera proxy drives the camera while the match is paused in full mode:
// it forwards to whichever camera manager exists, while that manager's task
// flag bit 0 (active) is set.
void CameraMan::InstallProxyUpdates() {
  // The callbacks capture nothing and look the instance up at each call, so they stay valid after
  // this manager is gone: with no manager the camera counts as inactive and both updates return 0.
  CameraProxy::CameraUpdates updates;
  updates.pfnIsActive = [] {
    const CameraMan* pCamera = GetInstance();
    return pCamera != nullptr && (pCamera->GetFlags() & TaskObject::kActive) != 0;
  };
  updates.pfnLogicUpdate = [](float fTime) { return GetInstance() != nullptr ? GetInstance()->LogicUpdate(fTime) : 0.0f; };
  updates.pfnGraphicalUpdate = [](float fTime) {
    return GetInstance() != nullptr ? GetInstance()->GraphicalUpdate(fTime) : 0.0f;
  };
  CameraProxy::SetCameraUpdates(updates);
}

CameraMan::~CameraMan() {
  if (c_pTheInstance == nullptr) QebAssertFailed("CameraMan", __LINE__, "c_pTheInstance != NULL");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  // Also for a manager released without leaving the tree.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterKey(CameraManLocal::kInputKey);
}

// Fills the block and returns how many settings had to be replaced; missing ones do not count.
// Close and far distance are read first because the default of a later setting is worked out from
// them.
uint32_t CameraMan::ReadTweaks(Tweaks& t) {
  using namespace CameraManLocal;
  uint32_t uBad = 0;
  t.m_CloseDistance = Tweak("Zoom", "CloseDistance", nullptr, 1200.0f, 1.0f, 1e7f, uBad);
  t.m_FarDistance = Tweak("Zoom", "FarDistance", nullptr, 4000.0f, 1.0f, 1e7f, uBad);
  // Far must lie above close: their difference is the divisor in LogicUpdate's speed and zoom
  // fraction. A close distance of 5000 with a far distance of 4000 gives a far distance of 5001.
  if (!(t.m_FarDistance > t.m_CloseDistance)) {
    ++uBad;
    QebLogPrintf(nullptr, 0, "CameraMan: FarDistance %g is not above CloseDistance %g, %g used\n", double(t.m_FarDistance),
            double(t.m_CloseDistance), double(t.m_CloseDistance + 1.0f));
    t.m_FarDistance = t.m_CloseDistance + 1.0f;
  }
  t.m_DeathMatchDistanceFactor = Tweak("Zoom", "DeathMatchDistanceFactor", nullptr, 0.5f, 0.0f, 1.0f, uBad);
  t.m_TrackMultiplier = Tweak("Zoom", "TrackMultiplier", nullptr, 1.0f, 0.0f, 1e3f, uBad);
  t.m_InputFactorPC = Tweak("Zoom", "InputFactorPC", nullptr, 1.1f, 1.0f, 100.0f, uBad);
  t.m_InputFactorPCPad = Tweak("Zoom", "InputFactorPCPad", nullptr, 1.05f, 1.0f, 100.0f, uBad);
  t.m_InputFactorConsole = Tweak("Zoom", "InputFactorConsole", nullptr, 1.05f, 1.0f, 100.0f, uBad);
  // The default is the middle of the two distances just read, 2600 for 1200 and 4000, so a toggle
  // goes to whichever end is further away.
  t.m_ToggleThresholdDistance = Tweak("Zoom", "ToggleThresholdDistance", nullptr,
                                      (t.m_CloseDistance + t.m_FarDistance) * 0.5f, 0.0f, 1e7f, uBad);
  // One tick at the least. StartCameraMove divides by powers of the duration and treats a duration
  // of zero as a jump.
  t.m_AnimTime = Tweak("Zoom", "AnimTime", nullptr, 0.5f, kCamStep, 60.0f, uBad);
  t.m_MouseBorder = Tweak("Input", "Mouse", "Border", 0.0f, 0.0f, 1e4f, uBad);
  t.m_TargetYOffset = Tweak("TargetYOffset", nullptr, nullptr, 0.0f, -1e6f, 1e6f, uBad);
  t.m_CentreDeadZoneRadius = Tweak("CentreDeadZoneRadius", nullptr, nullptr, 50.0f, 0.0f, 1e6f, uBad);
  // The borders are given in percent of the screen and kept as fractions, so 50 becomes 0.5.
  // TrackActivities turns them into a margin on each side.
  t.m_BorderMin[0] = Tweak("ActivityBorder", "Min", "Horizontal", 50.0f, 0.0f, 100.0f, uBad) * 0.01f;
  t.m_BorderMin[1] = Tweak("ActivityBorder", "Min", "Vertical", 50.0f, 0.0f, 100.0f, uBad) * 0.01f;
  t.m_BorderMax[0] = Tweak("ActivityBorder", "Max", "Horizontal", 80.0f, 0.0f, 100.0f, uBad) * 0.01f;
  t.m_BorderMax[1] = Tweak("ActivityBorder", "Max", "Vertical", 80.0f, 0.0f, 100.0f, uBad) * 0.01f;
  t.m_MaxSpeedClose = Tweak("LerpSpeed", "MaxSpeedClose", nullptr, 2000.0f, 0.0f, 1e7f, uBad);
  t.m_MaxSpeedFar = Tweak("LerpSpeed", "MaxSpeedFar", nullptr, 6000.0f, 0.0f, 1e7f, uBad);
  t.m_LerpBorder = Tweak("LerpSpeed", "BorderTracking", nullptr, 0.1f, 0.0f, 1.0f, uBad);
  t.m_LerpCentre = Tweak("LerpSpeed", "CentreTracking", nullptr, 0.1f, 0.0f, 1.0f, uBad);
  t.m_ShakeMagnitude[0] = Tweak("Shake", "MagnitudeX", nullptr, 10.0f, 0.0f, 1e5f, uBad);
  t.m_ShakeMagnitude[1] = Tweak("Shake", "MagnitudeY", nullptr, 10.0f, 0.0f, 1e5f, uBad);
  t.m_ShakeFrequency[0] = Tweak("Shake", "FrequencyX", nullptr, 10.0f, 0.0f, 1e4f, uBad);
  t.m_ShakeFrequency[1] = Tweak("Shake", "FrequencyY", nullptr, 10.0f, 0.0f, 1e4f, uBad);
  t.m_ShakeDuration = Tweak("Shake", "ShakeDuration", nullptr, 0.5f, 0.0f, 600.0f, uBad);
  // The lower bound of one tick keeps the fade's division in StepShake away from zero for the
  // default shake.
  t.m_FadeDuration = Tweak("Shake", "FadeDuration", nullptr, 0.5f, kCamStep, 600.0f, uBad);
  for (int32_t i = 0; i < kNumInterests; ++i) {
    // Levels below kInterest_VeryLow keep the largest float, which the idle time cannot reach, so
    // the player's control does not lapse on the table's account while such a level is tracked.
    t.m_ManualTimeout[i] = kMaxFloat;
    if (i >= Interest::kInterest_VeryLow)
      t.m_ManualTimeout[i] =
          Tweak("ManualControlTimeout", Interest::GetShortName(i), nullptr, 3.0f, 0.0f, kMaxFloat, uBad);
  }
  // The three minimum look times are the seconds the camera stays with an activity before it may
  // switch: to one of equal interest, to one of greater interest, and away from one that has
  // ended.
  t.m_MinLookEqual = Tweak("TrackingMinLookTimeEqualInterest", nullptr, nullptr, 2.0f, 0.0f, 1e6f, uBad);
  t.m_MinLookGreater = Tweak("TrackingMinLookTimeGreaterInterest", nullptr, nullptr, 0.5f, 0.0f, 1e6f, uBad);
  t.m_MinLookInactive = Tweak("TrackingMinLookTimeInactiveInterest", nullptr, nullptr, 1.0f, 0.0f, 1e6f, uBad);
  t.m_IntroInputIgnoreTime = Tweak("IntroCameraInputIgnoreTime", nullptr, nullptr, 0.5f, 0.0f, 600.0f, uBad);
  t.m_LoadingTransactionTime = Tweak("LoadingTransactionTime", nullptr, nullptr, 0.0f, 0.0f, 600.0f, uBad);
  return uBad;
}

// Zeroes the whole logical block, so the lines after that set just the fields whose resting value
// is not zero. The order matters near the end: the pointer defaults go in before ResetInput copies
// them, and the shake settings before SaveReplayState stores them.
void CameraMan::Initialize() {
  CameraLd& d = m_Ld;
  std::memset(&d, 0, sizeof(d));
  m_bPlayerMove = false;
  ReleaseMoveAxes();
  d.m_CloseDistance = m_Tweaks.m_CloseDistance;
  d.m_FarDistance = m_Tweaks.m_FarDistance;
  d.m_BackgroundDistance = m_Tweaks.m_FarDistance;
  // No speed limit until the first goal change, after which LogicUpdate works one out from the
  // distance. LimitStep squares the step, which overflows to infinity here and so switches its
  // limit off.
  d.m_MaxSpeed = CameraManLocal::kMaxFloat;
  d.m_Requested[2] = d.m_FarDistance;
  d.m_PointerPos[0] = d.m_PointerPos[1] = 0.5f;
  // Exactly -1 means that no end time is known; IsIntroCamActive tests for that value.
  d.m_IntroEndTime = -1.0f;
  d.m_TrackingMode = kTrack_Border;
  // Tracking runs unless this is 2; ResetTracking turns a 2 back into 1.
  d.m_TrackingSelection = 1;
  d.m_TrackedInterest = Interest::kInterest_None;
  // Far longer than the default minimum look times, so the first activity that appears is taken up
  // at once.
  d.m_LookTimer = 1000.0f;
  // -1 stands for no activity, both here and in the look records, where it marks a free slot.
  d.m_TrackedKey = -1;
  // -1 means no activity has given its own manual timeout, so the tweak table is used.
  d.m_TimeoutOverride = -1.0f;
  // The input states as ProcessInput treats them: 0 is blocked, 1 is the first tick after a block,
  // when values left over are dropped, and 2 is running.
  d.m_InputState = 2;
  d.m_StickFactor = 1.0f;
  // Until the world is set up: the application's perspective window.
  const float k = GameApp::kFrustumHalfWidth;
  d.m_ViewWindow[0] = -k;
  d.m_ViewWindow[1] = k;
  // The height follows from the width at 16:9, so a half width of k gives a half height of k * 9 /
  // 16.
  d.m_ViewWindow[2] = -k * 9.0f / 16.0f;
  d.m_ViewWindow[3] = k * 9.0f / 16.0f;
  d.m_Borders[0] = d.m_Borders[1] = -CameraManLocal::kMaxFloat;
  d.m_Borders[2] = d.m_Borders[3] = CameraManLocal::kMaxFloat;
  for (LookRecord& r : d.m_Look) r.m_Key = -1;
  // The pointer rests in the middle of the view.
  d.m_Input.m_Defaults[kIn_PointerX] = d.m_Input.m_Defaults[kIn_PointerY] = 0.5f;
  ResetInput();
  ReadInputSettings();
  ResetShakeFromTweaks();
  SaveReplayState();
  m_Replay[1] = m_Replay[0];
  RegisterInput();
}

// Puts the shake at rest with the tweaks' settings; phase 0 from the memset means that none is
// running.
void CameraMan::ResetShakeFromTweaks() {
  ShakeState& s = m_Ld.m_Shake;
  // The kick in depth runs on its own, apart from the shake's phases, so it is carried across the
  // reset and goes on fading.
  const float fKick = s.m_ZKick;
  std::memset(&s, 0, sizeof(s));
  s.m_Duration = m_Tweaks.m_ShakeDuration;
  s.m_FadeDuration = m_Tweaks.m_FadeDuration;
  s.m_Magnitude[0] = m_Tweaks.m_ShakeMagnitude[0];
  s.m_Magnitude[1] = m_Tweaks.m_ShakeMagnitude[1];
  s.m_Frequency[0] = m_Tweaks.m_ShakeFrequency[0];
  s.m_Frequency[1] = m_Tweaks.m_ShakeFrequency[1];
  s.m_ZKick = fKick;
}

// -- Logical data -------------------------------------------------------------

CameraMan::CameraFlowLd CameraMan::GetFlowData() const {
  CameraFlowLd f;
  // The block is summed and compared as raw bytes. Clearing it first gives the padding between the
  // fields the same content everywhere, without which equal cameras could have different
  // checksums.
  std::memset(&f, 0, sizeof(f));
  f.m_IntroActive = m_Ld.m_IntroActive;
  f.m_IntroPaused = m_Ld.m_IntroPaused;
  f.m_SecondLegPending = m_Ld.m_SecondLegPending;
  f.m_MoveMode = m_Ld.m_MoveMode;
  f.m_HoldTime = m_Ld.m_HoldTime;
  f.m_IntroDuration = m_Ld.m_IntroDuration;
  f.m_IntroEndTime = m_Ld.m_IntroEndTime;
  for (int a = 0; a < 3; ++a) {
    f.m_AxisActive[a] = m_Ld.m_Axes[a].m_Active;
    f.m_AxisElapsed[a] = m_Ld.m_Axes[a].m_Elapsed;
    f.m_AxisDuration[a] = m_Ld.m_Axes[a].m_Duration;
  }
  // While the player's zoom occupies the move fields, the values the logic had are reported in
  // their place. The zoom does not reach other peers or replays, so its timing in the block would
  // make the runs disagree.
  if (m_bPlayerMove) {
    f.m_MoveMode = m_LogicMove.m_MoveMode;
    f.m_HoldTime = m_LogicMove.m_HoldTime;
    for (int a = 0; a < 3; ++a) {
      f.m_AxisActive[a] = m_LogicMove.m_AxisActive[a];
      f.m_AxisElapsed[a] = m_LogicMove.m_AxisElapsed[a];
      f.m_AxisDuration[a] = m_LogicMove.m_AxisDuration[a];
    }
  }
  return f;
}

// The camera's own block comes first and the base manager's data follows it. Saving, restoring,
// comparing and naming all rely on this order.
uint32_t CameraMan::GetDataSize() { return kOwnDataSize + BaseManager::GetDataSize(); }

uint32_t CameraMan::SaveData(uint8_t* pOut) {
  const CameraFlowLd f = GetFlowData();
  // The size SaveBlock returns is the offset at which the base manager writes on.
  const uint32_t uOwn = LogicalData::SaveBlock("CameraMan", pOut, &f, kOwnDataSize);
  return uOwn + BaseManager::SaveData(pOut + uOwn);
}

// Feeds the same block that SaveData stores into the tick sum, in the same order, own data before
// the base manager's.
void CameraMan::StreamData(TickSums::Stream& rStream) {
  const CameraFlowLd f = GetFlowData();
  rStream.Add(&f, kOwnDataSize);
  BaseManager::StreamData(rStream);
}

uint32_t CameraMan::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked before use; a bad one is refused whole.
  CameraFlowLd f;
  // Copied out of the byte stream instead of being cast in place, as the stream gives no promise
  // about alignment.
  std::memcpy(&f, pIn, kOwnDataSize);
  // Each number goes on to drive the view, so a flag other than 0 or 1, a mode outside 0 to 2, or
  // a time that is not finite refuses the block and leaves the camera's present state alone.
  bool bOk = f.m_MoveMode >= 0 && f.m_MoveMode <= 2 && f.m_IntroActive <= 1 && f.m_IntroPaused <= 1 &&
             f.m_SecondLegPending <= 1 && std::isfinite(f.m_HoldTime) && std::isfinite(f.m_IntroDuration) &&
             std::isfinite(f.m_IntroEndTime);
  for (int a = 0; a < 3; ++a)
    bOk = bOk && f.m_AxisActive[a] <= 1 && std::isfinite(f.m_AxisElapsed[a]) && std::isfinite(f.m_AxisDuration[a]);
  if (bOk) {
    // The flag is cleared instead of calling DropPlayerMove: that would write back the logic move
    // from before the restore, which the restored block is about to replace.
    m_bPlayerMove = false;
    ReleaseMoveAxes();
    m_Ld.m_IntroActive = f.m_IntroActive;
    m_Ld.m_IntroPaused = f.m_IntroPaused;
    m_Ld.m_SecondLegPending = f.m_SecondLegPending;
    m_Ld.m_IntroDuration = f.m_IntroDuration;
    m_Ld.m_IntroEndTime = f.m_IntroEndTime;
    SetMoveFields(f);
  } else {
    QebLogPrintf(nullptr, 0, "CameraMan: a restored camera block is out of range and was refused\n");
  }
  // The intro's end is worked out from the time of the camera's last tick:
  // after a restore that is the restored time (the task manager's clock is
  // restored first), not the time of the tick before the restore.
  if (const TaskMan* pTaskMan = TaskMan::GetInstance()) m_Ld.m_LogicalTime = pTaskMan->GetLogicalTime();
  // The full size is consumed even when the block was refused, so the base manager still finds its
  // data at the right offset.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

// What CompareBlock returns for the camera's own block is used as the offset of the base manager's
// data in both snapshots.
uint32_t CameraMan::CompareData(const uint8_t* pThis, const uint8_t* pOther, uint32_t* pDifferences,
                                uint32_t uFrame) {
  const uint32_t uOwn =
      LogicalData::CompareBlock("CameraMan", pThis, pOther, kOwnDataSize, false, pDifferences, uFrame);
  return uOwn + BaseManager::CompareData(pThis + uOwn, pOther + uOwn, pDifferences, uFrame);
}

// The camera's block goes by a single name whichever field differs. Offsets beyond it are rebased
// before they are passed on, because the base manager counts from its own start.
std::string CameraMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "CameraMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

uint32_t CameraMan::GetDataChecksum() {
  const CameraFlowLd f = GetFlowData();
  return LogicalData::Checksum(&f, kOwnDataSize);
}

void CameraMan::GetChecksumText(std::string& strOut) {
  // Room for the space, eight hex digits, the second space and the end mark: 11 characters of the
  // 16.
  char sz[16];
  std::snprintf(sz, sizeof(sz), " %08x ", GetDataChecksum());
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = sz + strBase;
}

// -- The tick -----------------------------------------------------------------

float CameraMan::LogicUpdate(float fLogicalTime) {
  using namespace CameraManLocal;
  // One tick. The aiming flag is settled before tracking and input read it; moves and tracking
  // come before input, so the player acts on the view just placed; the shake comes last because
  // its offset is clamped relative to the final goal. The returned step is the fixed tick length.
  CameraLd& d = m_Ld;
  d.m_LogicalTime = fLogicalTime;
  // The refresh flag says this tick changed the view; the graphical update
  // only reads it, so a drawn run keeps the same block as a headless one.
  d.m_RefreshNeeded = 0;
  // Every tick counts as having a drawn frame: a headless run moves the
  // camera as a drawn one does.
  d.m_FramePending = 1;

  // 1. Aiming control: a person's current creature aiming its gadget, or
  // placing creatures.
  d.m_AimingControl = 0;
  // Aiming is looked at just while no camera move waits or runs; during a move the flag stays 0.
  if (d.m_MoveMode == 0) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    const Zarn* pCurrent = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
    const GadgetMan* pGadgets = GadgetMan::GetInstance();
    const bool bAiming = pCurrent != nullptr && pCurrent->IsAiming() && pGadgets != nullptr && pGadgets->IsGadgetActive();
    const bool bPlacing = pStats != nullptr && pStats->IsInPlacement();
    if (pZarns != nullptr && pZarns->GetCurrentZarn() >= 0 && pStats != nullptr && (bAiming || bPlacing) &&
        !(MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex())))
      d.m_AimingControl = 1;
    // In a network game another machine's turn does not give this player aiming control, even if
    // the creature on turn is aiming.
    if (MatchSpec::GetIsNetworkGame() && !NetGame::IsTurnRivalLocal()) d.m_AimingControl = 0;
  }
  // 2. A camera move, else tracking. The player's zoom holds tracking back
  // while it runs, not the water watch, whose moves are logic's.
  if (d.m_MoveMode == 1 || d.m_MoveMode == 2) {
    // May finish the move on this tick. Tracking still waits for the next one, since the choice
    // between moves and tracking was made before the step.
    StepMove();
    if (m_bPlayerMove && d.m_WaterWatch != 0) WatchWater();
  } else if (d.m_WaterWatch != 0) {
    WatchWater();
  } else if (d.m_TrackingSelection != 2) {
    TrackActivities();
  }
  // 3-4.
  d.m_IntroIgnore -= kCamStep;
  ProcessInput();
  // 5.
  d.m_FramePending = 0;
  // 6.
  if (d.m_GoalMoved != 0) {
    d.m_GoalMoved = 0;
    d.m_RefreshNeeded = 1;
    // The tracking speed grows with the distance, so a pan looks about as quick zoomed out as
    // zoomed in. With the defaults, a goal at 2600 lies halfway between 1200 and 4000 and gets 0.5
    // * (6000 - 2000) + 2000 = 4000 units a second.
    d.m_MaxSpeed = (d.m_Goal[2] - d.m_CloseDistance) / (d.m_FarDistance - d.m_CloseDistance) *
                       (m_Tweaks.m_MaxSpeedFar - m_Tweaks.m_MaxSpeedClose) +
                   m_Tweaks.m_MaxSpeedClose;
  }
  // 7.
  d.m_IdleTime = (d.m_ManualControl != 0 || d.m_StickControl != 0) ? 0.0f : d.m_IdleTime + kCamStep;
  // 8.
  StepShake();
  if (d.m_ShakeOffset[0] != 0.0f || d.m_ShakeOffset[1] != 0.0f || d.m_ShakeOffset[2] != 0.0f) d.m_RefreshNeeded = 1;
  // The zoom fraction follows the view the tick placed.
  const float fSpan = d.m_FarDistance - d.m_CloseDistance;
  // The depth offset of the shake is included, so a kick at the close distance takes the fraction
  // below 0. With no span between close and far, the last fraction is kept instead of dividing by
  // zero.
  if (fSpan > 0.0f) d.m_ZoomFraction = (d.m_Goal[2] + d.m_ShakeOffset[2] - d.m_CloseDistance) / fSpan;
  return kCamStep;
}

// The shake is added to the position and the look target alike, so it slides the view without
// turning it.
CameraView CameraMan::GetLogicalView() const {
  CameraView v;
  for (int i = 0; i < 3; ++i) {
    v.m_Position[i] = m_Ld.m_Goal[i] + m_Ld.m_ShakeOffset[i];
    v.m_Target[i] = m_Ld.m_LookTarget[i] + m_Ld.m_ShakeOffset[i];
  }
  v.m_Left = m_Ld.m_ViewWindow[0];
  v.m_Right = m_Ld.m_ViewWindow[1];
  v.m_Bottom = m_Ld.m_ViewWindow[2];
  v.m_Top = m_Ld.m_ViewWindow[3];
  v.m_bOrthographic = m_Ld.m_ViewOrthographic != 0;
  return v;
}

// Tells whether a world point lies on the screen, edges included. Where that cannot be decided it
// answers yes, which keeps tracking in its border mode instead of starting a pan to the target.
bool CameraMan::ProjectTarget(const float afTarget[2]) const {
  // Before the camera stands above the plane there is no screen to leave.
  if (!(m_Ld.m_Goal[2] > 0.0f)) return true;
  float n[2];
  if (!CCoordinateTransformation::WorldToNormalised(GetLogicalView(), afTarget, n)) return true;
  return n[0] >= 0.0f && n[0] <= 1.0f && n[1] >= 0.0f && n[1] <= 1.0f;
}

bool CameraMan::IsOffScreen(const float afWorld[2]) const { return !ProjectTarget(afWorld); }

bool CameraMan::GetViewBounds(float afMin[2], float afMax[2]) const {
  // The outputs first become a box of no size at the goal, so a caller that gets false still holds
  // usable numbers.
  afMin[0] = afMax[0] = m_Ld.m_Goal[0];
  afMin[1] = afMax[1] = m_Ld.m_Goal[1];
  if (!(m_Ld.m_Goal[2] > 0.0f)) return false;
  const CameraView view = GetLogicalView();
  float afLo[2] = {0.0f, 0.0f}, afHi[2] = {0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    // The two bits of i pick the corner: 0 is (0, 0), 1 is (1, 0), 2 is (0, 1), 3 is (1, 1). All
    // four are needed because a tilted view covers a trapezium on the ground, whose extremes may
    // lie at any of them.
    const float afCorner[2] = {static_cast<float>(i & 1), static_cast<float>(i >> 1)};
    float w[2];
    if (!CCoordinateTransformation::NormalisedToWorld(view, afCorner, w)) return false;
    for (int k = 0; k < 2; ++k) {
      afLo[k] = i == 0 ? w[k] : std::min(afLo[k], w[k]);
      afHi[k] = i == 0 ? w[k] : std::max(afHi[k], w[k]);
    }
  }
  // Copied out once all corners have converted, so a failure halfway does not leave a half-built
  // box.
  for (int k = 0; k < 2; ++k) {
    afMin[k] = afLo[k];
    afMax[k] = afHi[k];
  }
  return true;
}

// Crates are passed over during the main phase once the player has driven the camera, which is
// when TrackActivities sets the filter.
bool CameraMan::IsTrackableAllowed(const ActivityOwner& owner) const {
  return !(m_Ld.m_CrateFilter != 0 && CameraManLocal::MainPhaseActive() && CameraManLocal::IsCrate(owner));
}

// Goes the fraction fFactor of the way from one point to the other, but no further than fStep.
// From (0, 0) to (300, 400) with 0.1 the step is (30, 40), 50 long; a limit of 40 scales it to
// (24, 32). afOut may be the same array as afFrom, since each coordinate is read before it is
// written.
void CameraMan::LimitStep(const float afFrom[2], const float afTo[2], float fFactor, float fStep,
                          float afOut[2]) const {
  float dx = (afTo[0] - afFrom[0]) * fFactor, dy = (afTo[1] - afFrom[1]) * fFactor;
  const float fLen2 = CameraManLocal::Length2(dx, dy);
  if (fLen2 > fStep * fStep && fLen2 != 0.0f) {
    const float fScale = fStep / std::sqrt(fLen2);
    dx *= fScale;
    dy *= fScale;
  }
  afOut[0] = afFrom[0] + dx;
  afOut[1] = afFrom[1] + dy;
}

void CameraMan::TrackActivities() {
  using namespace CameraManLocal;
  // Works in three parts: a walk through the activities that finds a candidate and the one now
  // followed, a choice between the two with minimum look times, and a step towards the chosen one
  // according to the tracking mode.
  CameraLd& d = m_Ld;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) {
    Report("pActivityManager != 0");
    return;
  }
  d.m_LookTimer += kCamStep;

  // The border rule: per axis the border covers the fraction f of the
  // screen, centred; m = (1 - f) / 2 is the margin on each side. Its blend
  // between the smallest and the largest border is the zoom fraction while
  // the level has a background, as each frame sets it, else 1. The frame's
  // fraction is the one the last tick placed (the view of the goal and the
  // shake), so the logical one serves: a headless run follows as a drawn one.
  const float fBlend = BackgroundMan::GetInstance() != nullptr ? d.m_ZoomFraction : 1.0f;
  float afMargin[2];
  for (int a = 0; a < 2; ++a) {
    // The wider border when zoomed out lets activities go nearer the screen's edge before the
    // camera follows. With the defaults, a blend of 0 gives 0.5 and a margin of 0.25, a blend of 1
    // gives 0.8 and a margin of 0.1.
    const float f = m_Tweaks.m_BorderMin[a] + (m_Tweaks.m_BorderMax[a] - m_Tweaks.m_BorderMin[a]) * fBlend;
    afMargin[a] = (1.0f - f) * 0.5f;
  }
  const CameraView view = GetLogicalView();
  const bool bViewOk = d.m_Goal[2] > 0.0f;
  float afInnerMin[2] = {0.0f, 0.0f}, afInnerMax[2] = {0.0f, 0.0f};
  if (bViewOk) {
    // Two opposite corners of the inner border in screen fractions, converted into the world so
    // that activities can be compared with them directly.
    const float n0[2] = {afMargin[0], afMargin[1]}, n1[2] = {1.0f - afMargin[0], 1.0f - afMargin[1]};
    if (!CCoordinateTransformation::NormalisedToWorld(view, n0, afInnerMin) ||
        !CCoordinateTransformation::NormalisedToWorld(view, n1, afInnerMax)) {
      afInnerMin[0] = afInnerMin[1] = afInnerMax[0] = afInnerMax[1] = 0.0f;
    }
  }
  // How far a point lies beyond the inner border, with its sign, per axis: 120 for x = 620 with an
  // edge at 500, and 0 inside. The two edges are put in order first, so it does not matter which
  // way the projection runs.
  auto offsetOutside = [&](const float p[2], float out[2]) {
    for (int a = 0; a < 2; ++a) {
      const float lo = afInnerMin[a] < afInnerMax[a] ? afInnerMin[a] : afInnerMax[a];
      const float hi = afInnerMin[a] < afInnerMax[a] ? afInnerMax[a] : afInnerMin[a];
      out[a] = !bViewOk ? 0.0f : (p[a] > hi ? p[a] - hi : (p[a] < lo ? p[a] - lo : 0.0f));
    }
  };

  bool bFound = false, bPicked = false;
  int32_t iSelection = -1;
  float fPickStart = 0.0f, fPickTimeout = -1.0f;
  int32_t iPickKey = -1, iPickInterest = 0;
  float afPickPos[2] = {0.0f, 0.0f};
  float afBorderOffset[2] = {0.0f, 0.0f};
  float afTrackedPos[2] = {d.m_Target[0], d.m_Target[1]};
  float afTrackedOffset[2] = {0.0f, 0.0f};
  // Kept because the walk below refreshes m_TrackedInterest when it meets the tracked activity,
  // and the choice needs to know whether that level has changed.
  const int32_t iPrevInterest = d.m_TrackedInterest;

  // From the highest interest down. Once a level has supplied the candidates, lower levels are
  // visited just to find the activity now followed, and the walk ends when both are known.
  for (int32_t F = Interest::kInterest_Max; F >= Interest::kInterest_VeryLow; --F) {
    if (iSelection >= 0 && bFound) break;
    int32_t iCount = 0;
    const ActivityOwner* pOwners = pActivities->GetOwnersByInterest(F, Interest::kInterest_Max, iCount);
    if (iCount > 0 && pOwners == nullptr) {
      Report("pTrackableArray != 0");
      continue;
    }
    if (iCount == 0) continue;
    const bool bSelectionLevel = iSelection < 0;
    // The first level with any owner becomes the candidates' level, even if the crate filter then
    // turns all of its owners away.
    if (bSelectionLevel) iSelection = F;
    for (int32_t i = 0; i < iCount; ++i) {
      const ActivityOwner& owner = pOwners[i];
      if (!IsTrackableAllowed(owner)) continue;
      const float fStart = pActivities->GetStartTime(owner);
      const float fTimeout = pActivities->GetManualTimeout(owner);
      float afPos[2] = {0.0f, 0.0f};
      TrackableQuery query;
      if (ActivityMan::PeekOwner(owner, kPos2, query)) query.GetVector2(afPos[0], afPos[1]);
      float afOff[2];
      offsetOutside(afPos, afOff);
      const bool bInside = afOff[0] == 0.0f && afOff[1] == 0.0f;
      const int32_t iKey = owner.GetKey();
      // The activity being followed may have moved or changed its interest since the last tick, so
      // its level, its timeout and its position are taken afresh.
      if (iKey == d.m_TrackedKey) {
        d.m_TrackedInterest = F;
        d.m_TimeoutOverride = fTimeout;
        bFound = true;
        afTrackedPos[0] = afPos[0];
        afTrackedPos[1] = afPos[1];
        afTrackedOffset[0] = afOff[0];
        afTrackedOffset[1] = afOff[1];
      }
      if (!bSelectionLevel) continue;
      // Among equals in interest the one that started last wins; with the same start time the
      // first in the list stays.
      if (!bPicked || fStart > fPickStart) {
        bPicked = true;
        fPickStart = fStart;
        fPickTimeout = fTimeout;
        iPickKey = iKey;
        iPickInterest = F;
        afPickPos[0] = afPos[0];
        afPickPos[1] = afPos[1];
        if (!bInside) {
          afBorderOffset[0] = afOff[0];
          afBorderOffset[1] = afOff[1];
        }
      }
      // The look records.
      LookRecord* pRecord = nullptr;
      // An activity reuses the record that has its key, else takes the first free slot. With the
      // slots all in use by others it gets none until one of them ages out.
      for (LookRecord& r : d.m_Look)
        if (r.m_Key == iKey) pRecord = &r;
      if (pRecord == nullptr)
        for (LookRecord& r : d.m_Look)
          if (r.m_Key == -1) {
            pRecord = &r;
            break;
          }
      if (pRecord != nullptr) {
        pRecord->m_Key = iKey;
        pRecord->m_X = afPos[0];
        pRecord->m_Y = afPos[1];
        pRecord->m_Age = 0.0f;
        pRecord->m_Colour[0] = 0.0f;
        pRecord->m_Colour[1] = kLookGreen[F];
        pRecord->m_Colour[2] = kLookBlue[F];
        pRecord->m_Colour[3] = 1.0f;
      }
    }
  }

  // 7. Choosing.
  float afChosenPos[2] = {d.m_Target[0], d.m_Target[1]};
  float afChosenOffset[2] = {0.0f, 0.0f};
  // In rising order of preference: the old target if nothing is found, the followed activity where
  // it is now, and the candidate if the rules below allow a switch.
  if (bFound) {
    afChosenPos[0] = afTrackedPos[0];
    afChosenPos[1] = afTrackedPos[1];
    afChosenOffset[0] = afTrackedOffset[0];
    afChosenOffset[1] = afTrackedOffset[1];
  }
  // No decision is needed while the candidate is the activity already followed at an unchanged
  // interest.
  if (bPicked && !(iPickKey == d.m_TrackedKey && iPickInterest == iPrevInterest)) {
    // With the default times, equal interest takes over after more than 2 seconds, greater
    // interest after more than 0.5, and once the followed activity is gone one of equal or lower
    // interest after more than 1. A candidate of lower interest therefore cannot displace an
    // activity that is still there.
    const bool bSwitch = (iPickInterest == d.m_TrackedInterest && d.m_LookTimer > m_Tweaks.m_MinLookEqual) ||
                         (iPickInterest > d.m_TrackedInterest && d.m_LookTimer > m_Tweaks.m_MinLookGreater) ||
                         (!bFound && !(d.m_TrackedInterest < iPickInterest) &&
                          d.m_LookTimer > m_Tweaks.m_MinLookInactive);
    if (bSwitch) {
      // The look time restarts for a new activity, but not when the same one merely changed its
      // interest.
      if (iPickKey != d.m_TrackedKey) d.m_LookTimer = 0.0f;
      d.m_TrackedKey = iPickKey;
      d.m_TrackedInterest = iPickInterest;
      d.m_TimeoutOverride = fPickTimeout;
      afChosenPos[0] = afPickPos[0];
      afChosenPos[1] = afPickPos[1];
      afChosenOffset[0] = afBorderOffset[0];
      afChosenOffset[1] = afBorderOffset[1];
    }
  }
  d.m_BorderOffset[0] = afChosenOffset[0];
  d.m_BorderOffset[1] = afChosenOffset[1];

  // 8-12.
  d.m_BorderGoal[0] = d.m_Goal[0] + d.m_BorderOffset[0];
  d.m_BorderGoal[1] = d.m_Goal[1] + d.m_BorderOffset[1];
  const float afPrevTarget[2] = {d.m_Target[0], d.m_Target[1]};
  d.m_Target[0] = afChosenPos[0];
  d.m_Target[1] = afChosenPos[1];
  // The speed is in units per second, the limit in units per tick: 4000 allows about 67.
  const float fStepLen = d.m_MaxSpeed * kCamStep;
  float afBorderPoint[2];
  LimitStep(d.m_Goal, d.m_BorderGoal, m_Tweaks.m_LerpBorder, fStepLen, afBorderPoint);
  [[maybe_unused]] const bool bTargetMoved =
      Length2(d.m_Target[0] - afPrevTarget[0], d.m_Target[1] - afPrevTarget[1]) > 1.0f;
  // The smoothed point is stepped in place on every pass and in each mode, so it is also there for
  // the aiming case below, which pans by it without changing the mode.
  LimitStep(d.m_Smoothed, d.m_Target, m_Tweaks.m_LerpCentre, fStepLen, d.m_Smoothed);

  // 13. By mode.
  float afResult[2] = {d.m_Goal[0], d.m_Goal[1]};
  // Border mode follows just enough to keep the target inside the border. A target off the screen
  // turns it into centre mode, which pans until the target is near the middle and then returns to
  // border mode. Manual mode leaves the view alone until the player has been idle for long enough.
  switch (d.m_TrackingMode) {
    case kTrack_Centre: {
      // The target is clamped as the goal would be before the two are compared. Near the edge of
      // the world the goal cannot reach the target itself, and without this the dead zone would
      // not be entered.
      float afClamped[3] = {d.m_Target[0], d.m_Target[1], d.m_Goal[2]};
      ClampToBorders(afClamped);
      if (Length2(afClamped[0] - d.m_Goal[0], afClamped[1] - d.m_Goal[1]) <=
          m_Tweaks.m_CentreDeadZoneRadius * m_Tweaks.m_CentreDeadZoneRadius) {
        d.m_BorderGoal[0] = d.m_Smoothed[0];
        d.m_BorderGoal[1] = d.m_Smoothed[1];
        d.m_TrackingMode = kTrack_Border;
      }
      afResult[0] = d.m_Smoothed[0];
      afResult[1] = d.m_Smoothed[1];
      break;
    }
    case kTrack_Border:
      if (ProjectTarget(d.m_Target)) {
        afResult[0] = afBorderPoint[0];
        afResult[1] = afBorderPoint[1];
      } else if (d.m_AimingControl == 0) {
        // The pan starts at the present goal, so the view does not jump on the tick the mode
        // changes.
        d.m_Smoothed[0] = afResult[0] = d.m_Goal[0];
        d.m_Smoothed[1] = afResult[1] = d.m_Goal[1];
        d.m_TrackingMode = kTrack_Centre;
      } else {
        afResult[0] = d.m_Smoothed[0];
        afResult[1] = d.m_Smoothed[1];
      }
      break;
    case kTrack_Manual: {
      // The interest becomes an index into the timeout table, so a value outside it falls back to
      // kInterest_None.
      const int32_t iInterest = d.m_TrackedInterest >= 0 && d.m_TrackedInterest < kNumInterests
                                    ? d.m_TrackedInterest
                                    : Interest::kInterest_None;
      // A timeout supplied by the activity comes before the one in the tweaks; exactly -1 says
      // that there is none.
      const float fTimeout = d.m_TimeoutOverride == -1.0f ? m_Tweaks.m_ManualTimeout[iInterest] : d.m_TimeoutOverride;
      // Control goes back to tracking on request or after the timeout: by the border if the target
      // is on screen, else by a pan from where the player left the view.
      if (d.m_ForceTracking != 0 || d.m_IdleTime >= fTimeout) {
        if (ProjectTarget(d.m_Target)) {
          d.m_TrackingMode = kTrack_Border;
          afResult[0] = afBorderPoint[0];
          afResult[1] = afBorderPoint[1];
        } else {
          d.m_Smoothed[0] = afResult[0] = d.m_Goal[0];
          d.m_Smoothed[1] = afResult[1] = d.m_Goal[1];
          d.m_TrackingMode = kTrack_Centre;
        }
      }
      break;
    }
    default:
      Report("Unknown value for CameraMan::m_trackingMode! \n");
      break;
  }
  // 14. The player drives the camera.
  if ((d.m_ManualControl != 0 && d.m_AimingControl == 0) || d.m_StickControl != 0) {
    // Taking the goal itself as the result stops tracking from pulling against the player. The
    // stick takes over even while aiming, the mouse does not, because it then serves the aim.
    afResult[0] = d.m_Goal[0];
    afResult[1] = d.m_Goal[1];
    d.m_TrackingMode = kTrack_Manual;
    d.m_CrateFilter = 1;
  }
  // 15.
  if (Length2(afResult[0] - d.m_Goal[0], afResult[1] - d.m_Goal[1]) > 0.0001f) MoveTo(afResult);
  // 16.
  if (d.m_TrackingMode != kTrack_Manual) d.m_ForceTracking = 0;
  // A record lives on for five seconds after the walk last refreshed it, then its slot is free
  // again.
  for (LookRecord& r : d.m_Look) {
    if (r.m_Key == -1) continue;
    r.m_Age += kCamStep;
    if (r.m_Age >= 5.0f) r.m_Key = -1;
  }
}

// Takes a point from tracking or from centring on the creature and makes it the goal at the
// present distance. While a move runs or the mouse drives, the point is merely remembered as the
// last one applied and the view stays.
void CameraMan::MoveTo(const float afPoint[2]) {
  CameraLd& d = m_Ld;
  if (d.m_MoveMode == 2 || d.m_ManualControl != 0) {
    d.m_LastApplied[0] = afPoint[0];
    d.m_LastApplied[1] = afPoint[1];
    return;
  }
  // Points less than a unit from the last one taken are dropped, which lets tracking come to rest
  // instead of creeping on by fractions.
  if (CameraManLocal::Length2(afPoint[0] - d.m_LastApplied[0], afPoint[1] - d.m_LastApplied[1]) < 1.0f) return;
  d.m_LastApplied[0] = afPoint[0];
  d.m_LastApplied[1] = afPoint[1];
  float afGoal[3] = {afPoint[0], afPoint[1], d.m_Goal[2]};
  ClampToBorders(afGoal);
  SetGoal(afGoal);
  // The requested place follows the goal as it was really set, after clamping and rounding: the
  // next zoom multiplies m_Requested[2], and a stale value there would make it start from the
  // wrong distance.
  d.m_Requested[0] = d.m_Goal[0];
  d.m_Requested[1] = d.m_Goal[1];
  d.m_Requested[2] = d.m_Goal[2];
  // Ends any glide left from the player's last input, which would otherwise carry the view off the
  // point again.
  d.m_Velocity[0] = d.m_Velocity[1] = 0.0f;
}

void CameraMan::ClampToBorders(float afPoint[3]) const {
  using namespace CameraManLocal;
  // Narrows the borders by what the view shows around its middle. Rays through the corners of the
  // window are followed to the ground, and the point may go as near a border as its outermost ray
  // allows. Looking straight down from 1000 with a window from -0.5 to 0.5, the view reaches 500
  // to each side, so borders at -3000 and 3000 leave -2500 to 2500 for x.
  const CameraLd& d = m_Ld;
  float l = d.m_ViewWindow[0], r = d.m_ViewWindow[1], b = d.m_ViewWindow[2], t = d.m_ViewWindow[3];
  // An orthographic window is divided by the application's zoom before its corners are used; with
  // no application or a ratio of zero it is taken as it is.
  if (d.m_ViewOrthographic != 0) {
    const GameApp* pApp = GameApp::GetInstance();
    const float fRatio = pApp != nullptr ? pApp->GetZoomScale() * pApp->GetZoom() : 0.0f;
    const float fInv = fRatio != 0.0f ? 1.0f / fRatio : 1.0f;
    l *= fInv;
    r *= fInv;
    b *= fInv;
    t *= fInv;
  }
  const float z = afPoint[2];
  // The view direction, whose x is 0 because the look target lies straight ahead apart from the
  // offset in y. It is brought to length 1 below so that the window coordinates keep their scale.
  float Fy = m_Tweaks.m_TargetYOffset, Fz = -z;
  const float fLen2 = Fy * Fy + Fz * Fz;
  bool bRays = true;
  if (!(fLen2 != 0.0f) || !std::isfinite(fLen2)) {
    Report("x * x + y * y + z * z != 0.0f");
    // Without a direction there are no rays: the offsets stay 0 and the point is held to the bare
    // borders.
    bRays = false;
  } else {
    const float fInv = 1.0f / std::sqrt(fLen2);
    Fy *= fInv;
    Fz *= fInv;
  }
  // The ground offset of the corner ray through window point (u, w).
  auto offset = [&](float u, float w, float afO[2]) {
    afO[0] = afO[1] = 0.0f;
    if (!bRays) return;
    // The direction plus u steps to the right and w steps along the view's up vector, which is (0,
    // -Fz, Fy), at right angles to the direction.
    const float D[3] = {u, Fy - w * Fz, Fz + w * Fy};
    if (!(D[2] != 0.0f)) return;  // parallel to the plane: no offset
    // The ray starts at height z and meets the ground where z + s * D[2] is 0.
    const float s = -z / D[2];
    afO[0] = s * D[0];
    afO[1] = s * D[1];
  };
  float Olb[2], Olt[2], Orb[2], Ort[2];
  offset(l, -b, Olb);
  offset(l, -t, Olt);
  offset(r, -b, Orb);
  offset(r, -t, Ort);
  const float x0 = d.m_Borders[0], y0 = d.m_Borders[1], x1 = d.m_Borders[2], y1 = d.m_Borders[3];
  // The border itself takes part in each limit, so the range cannot grow beyond it. fmax and fmin
  // pass over a NaN operand, so a broken offset also falls back to the border.
  const float fMinX = std::fmax(x0, std::fmax(x0 - Olb[0], x0 - Olt[0]));
  const float fMaxX = std::fmin(x1, std::fmin(x1 - Orb[0], x1 - Ort[0]));
  const float fMaxY = std::fmin(y1, std::fmin(y1 - Olb[1], y1 - Orb[1]));
  const float fMinY = std::fmax(y0, std::fmax(y0 - Olt[1], y0 - Ort[1]));
  float x = ClampRange(afPoint[0], fMinX, fMaxX);
  float y = ClampRange(afPoint[1], fMinY, fMaxY);
  // In a cavern the view also stays inside the landscape's sides and top,
  // measured on the view the last tick placed (not the point being clamped).
  // From below the borders keep bounding it as in the open, so the water at
  // the bottom of the world stays in view.
  if (const LandscapeMan* pLand = LandscapeMan::GetInstance(); pLand != nullptr && pLand->IsCavern()) {
    const CameraView view = GetLogicalView();
    static constexpr float kN00[2] = {0.0f, 0.0f}, kN11[2] = {1.0f, 1.0f}, kNc[2] = {0.5f, 0.5f};
    float w00[2], w11[2], wc[2];
    if (CCoordinateTransformation::NormalisedToWorld(view, kN00, w00) &&
        CCoordinateTransformation::NormalisedToWorld(view, kN11, w11) &&
        CCoordinateTransformation::NormalisedToWorld(view, kNc, wc)) {
      float afBounds[4];  // left, top, right, bottom
      pLand->GetWorldBounds(afBounds);
      // The distances from the middle of the view to its edges keep those edges inside the
      // landscape: with the left side at 0 and 500 units visible to the left, x is at least 500.
      x = ClampRange(x, afBounds[0] + (wc[0] - w00[0]), afBounds[2] - (w11[0] - wc[0]));
      y = ClampRange(y, fMinY, afBounds[1] - (w11[1] - wc[1]));
    }
  }
  // Goals sit on whole units. A result that is not finite leaves the coordinate as it came in, and
  // SetGoal has refused such points before it gets this far.
  if (std::isfinite(x)) afPoint[0] = RoundGoal(x);
  if (std::isfinite(y)) afPoint[1] = RoundGoal(y);
  if (std::isfinite(afPoint[2])) afPoint[2] = RoundGoal(afPoint[2]);
}

// Apart from the zeroing in Initialize, this is the one place that writes m_Goal, so the clamp,
// the look target and the moved flag stay in step with it. New code that places the camera should
// come through here.
void CameraMan::SetGoal(const float afPoint[3]) {
  CameraLd& d = m_Ld;
  // Refused as a whole: a NaN in the goal would spread through the velocity, the borders and each
  // later tick.
  if (!std::isfinite(afPoint[0]) || !std::isfinite(afPoint[1]) || !std::isfinite(afPoint[2])) {
    CameraManLocal::Report("finite camera goal");
    return;
  }
  if (d.m_ViewOrthographic != 0)
    if (GameApp* pApp = GameApp::GetInstance(); pApp != nullptr && pApp->GetZoom() != 0.0f) {
      // Done before the clamp, which reads scale times zoom to size the window. For a distance of
      // 2000 and a zoom of 4 the scale becomes 500, and the product is the distance again.
      pApp->SetZoomScale(afPoint[2] / pApp->GetZoom());
      pApp->RefreshCameraZoom();
    }
  float p[3] = {afPoint[0], afPoint[1], afPoint[2]};
  ClampToBorders(p);
  d.m_Goal[0] = p[0];
  d.m_Goal[1] = p[1];
  d.m_Goal[2] = p[2];
  d.m_LookTarget[0] = p[0];
  d.m_LookTarget[1] = p[1] + m_Tweaks.m_TargetYOffset;
  d.m_LookTarget[2] = 0.0f;
  // Tells LogicUpdate to work out the tracking speed for the new distance and to flag the view as
  // changed.
  d.m_GoalMoved = 1;
}

// Starts a pan to the target by hand. The smoothed point begins at the goal, so the motion starts
// without a jump.
void CameraMan::CentreOnTarget() {
  m_Ld.m_Smoothed[0] = m_Ld.m_Goal[0];
  m_Ld.m_Smoothed[1] = m_Ld.m_Goal[1];
  m_Ld.m_TrackingMode = kTrack_Centre;
}

// Switches tracking back on if it was off and forgets the followed activity. With no key and a
// look time of 1000 seconds, any candidate meets one of the switch rules under the default times.
// While the mouse drives, the followed activity is kept.
void CameraMan::ResetTracking() {
  if (m_Ld.m_TrackingSelection == 2) m_Ld.m_TrackingSelection = 1;
  if (m_Ld.m_ManualControl != 0) return;
  m_Ld.m_LookTimer = 1000.0f;
  m_Ld.m_TrackedKey = -1;
  m_Ld.m_TimeoutOverride = -1.0f;
}

void CameraMan::GetBorders(float afMin[2], float afMax[2]) const {
  afMin[0] = m_Ld.m_Borders[0];
  afMin[1] = m_Ld.m_Borders[1];
  afMax[0] = m_Ld.m_Borders[2];
  afMax[1] = m_Ld.m_Borders[3];
}

bool CameraMan::GetLandscapeBounds(float afMin[2], float afMax[2]) const {
  // Until the world is set up the borders are the whole number line.
  using CameraManLocal::kMaxFloat;
  const float* b = m_Ld.m_Borders;
  // On false the outputs are left untouched, so callers have to test the result before they use
  // them.
  if (!(b[0] < b[2]) || !(b[1] < b[3]) || b[0] <= -kMaxFloat || b[2] >= kMaxFloat) return false;
  GetBorders(afMin, afMax);
  return true;
}

void CameraMan::GetGoalPosition(float afOut[3]) const {
  for (int i = 0; i < 3; ++i) afOut[i] = m_Ld.m_Goal[i];
}

void CameraMan::GetTargetPosition(float afOut[2]) const {
  afOut[0] = m_Ld.m_Target[0];
  afOut[1] = m_Ld.m_Target[1];
}

void CameraMan::GetShakeOffset(float afOut[3]) const {
  for (int i = 0; i < 3; ++i) afOut[i] = m_Ld.m_ShakeOffset[i];
}

// -- Input ----------------------------------------------------------------------

const char* const CameraMan::kInputNames[kNumInputs] = {
    "CameraTrackLeft",      "CameraTrackRight",      "CameraTrackUp",    "CameraTrackDown",  "CameraAxisX",
    "CameraAxisY",          "CameraLeft",            "CameraRight",      "CameraUp",         "CameraDown",
    "PointerPosNormalisedX", "PointerPosNormalisedY", "PointerDeltaX",    "PointerDeltaY",    "CameraZoomToggle",
    "CameraZoomIn",         "CameraZoomOut",         "CameraZoomInPad",  "CameraZoomOutPad", "SelectRight",
    "CameraCentre",         "AnyInput"};

namespace CameraManLocal {
// Listed in the order of the device indices; the defaults below and the device names in the log
// follow the same order.
constexpr const char* kDeviceNames[CameraMan::kNumDevices] = {"Mouse", "StickPC", "Keyboard"};
// What a device moves at without settings: world units per tick at full
// deflection (the mouse: per pointer unit), and the per-tick blends.
constexpr CameraMan::DeviceSettings kDeviceDefaults[CameraMan::kNumDevices] = {
    {2.0f, 1.0f, 1.0f}, {30.0f, 0.2f, 0.2f}, {30.0f, 0.2f, 0.2f}};
// Deflections up to this size are ignored. Beyond it the raw value is used without rescaling, so
// 0.21 arrives as 0.21.
constexpr float kStickDeadZone = 0.2f;
// The deflection from which the stick ramp rises; below it the ramp falls. A key counts as a full
// deflection of 1.
constexpr float kStickRampAxis = 0.5f;
// The stick ramp's span in seconds of logical time.
constexpr float kStickRampSpan = 1000.0f;

// True when a person at this machine has the turn: not a computer team's, and in a network game
// not another machine's. Without turn statistics the answer is no.
bool IsLocalHumanTurn() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr) return false;
  if (MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex())) return false;
  return !(MatchSpec::GetIsNetworkGame() && !NetGame::IsTurnRivalLocal());
}
}  // namespace CameraManLocal

// Enabling blocked input goes to state 1, so the next tick throws away values that piled up
// meanwhile. Input already enabled keeps its state.
void CameraMan::EnableInput(bool bEnable) {
  if (!bEnable)
    m_Ld.m_InputState = 0;
  else if (m_Ld.m_InputState != 1 && m_Ld.m_InputState != 2)
    m_Ld.m_InputState = 1;
}

void CameraMan::ResetInput() {
  CameraInput& in = m_Ld.m_Input;
  std::memcpy(in.m_Values, in.m_Defaults, sizeof(in.m_Values));
  std::memset(in.m_States, 0, sizeof(in.m_States));
  // A set bit lets its input through, so this opens all of them.
  std::memset(in.m_Filter, 0xFF, sizeof(in.m_Filter));
}

// Unlike ResetInput this sets the values to 0 and not to their defaults. It is used once a press
// has been acted on, so the same press cannot act again on the next tick.
void CameraMan::ConsumeAllInputs() {
  CameraInput& in = m_Ld.m_Input;
  std::memset(in.m_Values, 0, sizeof(in.m_Values));
  std::memset(in.m_States, 0, sizeof(in.m_States));
  std::memset(in.m_Filter, 0xFF, sizeof(in.m_Filter));
}

void CameraMan::RegisterInput() {
  using namespace CameraManLocal;
  // A registration that failed is tried again at the next call, one that worked is not repeated.
  if (!m_bInputRegistered) m_bInputRegistered = LogicalGuiInput::RegisterLink(kInputKey, 0, &CameraMan::OnInputEvent, this) == 0;
  if (m_bInputRegistered && !IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_CameraMan, kInputKey, 0);
}

void CameraMan::OnRemoved() {
  // The link's handler data is this manager: it must not outlive it.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterKey(CameraManLocal::kInputKey);
  // Keeps the destructor from unregistering the key a second time.
  m_bInputRegistered = false;
  BaseManager::OnRemoved();
}

int32_t CameraMan::MapChannel(int32_t iChannel) {
  // Built from the names at the first call and shared from then on. The position of a name in
  // kInputNames is the input's index, so the list and the kIn_ values have to change together.
  static GadgetChannelMap s_Channels(kInputNames, kNumInputs, true);
  const uint8_t u = s_Channels.Find(iChannel, "CameraMan", "Invalid Channel");
  return u == GadgetChannelMap::kUnmapped ? -1 : u;
}

// A callback without an object of its own: the manager comes back as the handler data that
// RegisterInput supplied.
bool CameraMan::OnInputEvent(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  if (auto* pCamera = static_cast<CameraMan*>(LogicalGuiInput::GetHandlerData(pItem)))
    pCamera->HandleInputEvent(LogicalGuiInput::Event(pEvent));
  // Other receivers of the chain above the camera still see the event.
  return false;
}

void CameraMan::HandleInputEvent(const LogicalGuiInput::Event& rEvent) {
  using namespace GadgetInputEvents;
  CameraInput& in = m_Ld.m_Input;
  if (rEvent.m_Kind == kClear) {
    // Keeps the low three bits of each state and leaves the values alone, where a reset puts
    // everything back to the defaults.
    for (uint8_t& s : in.m_States) s &= 0x07;
    return;
  }
  if (rEvent.m_Kind == kReset) {
    ResetInput();
    return;
  }
  // Relies on the value and state kinds lying side by side from kValue to kLeftNegative; anything
  // else is ignored.
  if (rEvent.m_Kind < kValue || rEvent.m_Kind > kLeftNegative) return;
  const int32_t i = MapChannel(rEvent.m_Channel);
  if (i < 0) return;
  // Values come from devices, the computer player and recorded replays: one
  // off the number line, or beyond any pointer's reach, would carry into the
  // camera's speed and goal, so it is held to what a device can send.
  constexpr float kMostInput = 65536.0f;
  const float fValue = rEvent.m_Value;
  // The finite test cannot be left to fmin and fmax: they pass over a NaN and would turn it into
  // the full 65536.
  in.m_Values[i] = std::isfinite(fValue) ? std::fmax(-kMostInput, std::fmin(kMostInput, fValue)) : 0.0f;
  ApplyState(in.m_States[i], rEvent.m_Kind);
}

float CameraMan::GetInputValue(int32_t iInput) const {
  const CameraInput& in = m_Ld.m_Input;
  if (iInput < 0 || iInput >= kNumInputs) {
    CameraManLocal::Report("(0 <= Input) && (Input < (sizeof(m_Values) / sizeof(m_Values[0])))");
    return 0.0f;
  }
  // One filter bit per input: input 13 is bit 5 of byte 1. An input that is filtered out reads 0.
  return (in.m_Filter[iInput >> 3] >> (iInput & 7)) & 1u ? in.m_Values[iInput] : 0.0f;
}

// Filtered in the same way as the values, so a closed input shows no press either.
uint8_t CameraMan::GetInputStateBits(int32_t iInput) const {
  const CameraInput& in = m_Ld.m_Input;
  if (iInput < 0 || iInput >= kNumInputs) {
    CameraManLocal::Report("(0 <= Input) && (Input < (sizeof(m_States) / sizeof(m_States[0])))");
    return 0;
  }
  return (in.m_Filter[iInput >> 3] >> (iInput & 7)) & 1u ? in.m_States[iInput] : 0;
}

bool CameraMan::IsInputDown(int32_t iInput) const { return (GetInputStateBits(iInput) & (kState_Down | kState_Held)) != 0; }

const CameraMan::DeviceSettings& CameraMan::GetDeviceSettings(int32_t iDevice) const {
  if (iDevice < 0 || iDevice >= kNumDevices) {
    CameraManLocal::Report("Input < size");
    // The result is a reference, so a bad index still has to name a real entry.
    return m_Devices[kDevice_Keyboard];
  }
  return m_Devices[iDevice];
}

// Reads the devices' speeds and blends and returns how many settings were refused. The speeds are
// set afresh before the sensitivity is multiplied in, so calling this again after an option change
// does not pile one factor on another.
uint32_t CameraMan::ReadInputSettings() {
  using namespace CameraManLocal;
  uint32_t uBad = 0;
  uint32_t uLevel = 4;
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance()) uLevel = pCache->GetOptions().m_PadCameraSensitivity;
  // A sensitivity outside the option names' two digits reads the default.
  if (uLevel > 99) uLevel = 4;
  // Builds the option's name from the level in two digits, as 04 for 4. A missing or unusable
  // factor becomes 1, which leaves the speed unchanged.
  auto Factor = [&uBad](const char* pszFormat, uint32_t u) {
    char szPath[48];
    std::snprintf(szPath, sizeof(szPath), pszFormat, u);
    float f = 1.0f;
    if (GameOptions::GetFloat(szPath, f) != S_OK) return 1.0f;
    if (!std::isfinite(f) || f <= 0.0f) {
      ++uBad;
      QebLogPrintf(nullptr, 0, "CameraMan: option %s = %g is not a positive number, 1 used\n", szPath, double(f));
      return 1.0f;
    }
    return f;
  };
  const float fPad = Factor("?PadCameraSensitivity%02u", uLevel);
  const float fMouse = Factor("?MouseCameraSensitivity%02u", uLevel);
  for (int32_t i = 0; i < kNumDevices; ++i) {
    const DeviceSettings& def = kDeviceDefaults[i];
    // A value out of range gives the default here, where Tweak takes the nearest bound. Zero is
    // refused as well, since the camera would not move with it.
    auto Setting = [&uBad, i](const char* pszName, float fDefault, float fMax) {
      float f = fDefault;
      if (GameOptions::GetCameraFloat("Input", nullptr, kDeviceNames[i], pszName, f) != S_OK) return fDefault;
      if (!std::isfinite(f) || f <= 0.0f || f > fMax) {
        ++uBad;
        QebLogPrintf(nullptr, 0, "CameraMan: tweak Input %s %s = %g is out of range, %g used\n", kDeviceNames[i],
                     pszName, double(f), double(fDefault));
        return fDefault;
      }
      return f;
    };
    m_Devices[i].m_MoveSpeed = Setting("MoveSpeed", def.m_MoveSpeed, 1e5f);
    // A blend above 1 would overshoot and grow each tick.
    m_Devices[i].m_AccelerationFactor = Setting("AccelerationFactor", def.m_AccelerationFactor, 1.0f);
    m_Devices[i].m_DecelerationFactor = Setting("DecelerationFactor", def.m_DecelerationFactor, 1.0f);
  }
  // Applied after all devices are read; the keyboard has no sensitivity factor and keeps its own
  // speed.
  m_Devices[kDevice_Stick].m_MoveSpeed *= fPad;
  m_Devices[kDevice_Mouse].m_MoveSpeed *= fMouse;
  QebPrintf("CameraMan: camera sensitivity %u: the stick moves the camera at %g, the mouse at %g\n", uLevel,
            double(m_Devices[kDevice_Stick].m_MoveSpeed), double(m_Devices[kDevice_Mouse].m_MoveSpeed));
  return uBad;
}

void CameraMan::StepStickRamp(bool bRising) {
  using namespace CameraManLocal;
  // Scales the stick's speed between an eighth and full. State 0 is slow, 1 rising, 2 full, -1
  // falling. On the tick a state is left by a change of direction the factor keeps its last value.
  CameraLd& d = m_Ld;
  // Logical time, not the real-time clock: the ramp then follows the input
  // alone, the same in a replay and on every peer.
  const float fNow = d.m_LogicalTime;
  // The clock moves on at each call. ProcessInput does not get here while input is blocked, so the
  // first span after a block covers the whole of it.
  const float fElapsed = fNow - d.m_StickClock;
  d.m_StickClock = fNow;
  // The ramp counts down towards full speed: 1000 gives 0.125, 500 gives 0.5625 and 0 gives 1.
  const float fRampFactor = (1.0f - d.m_StickRamp / kStickRampSpan) * 0.875f + 0.125f;
  if (!bRising) {
    switch (d.m_StickState) {
      case 2:
        d.m_StickRamp = 0.0f;
        d.m_StickState = -1;
        break;
      case 1:
        // Turning round in the middle keeps the ramp's value, so the speed goes on from where it
        // was instead of jumping to one of the ends.
        d.m_StickState = -1;
        break;
      case -1:
        d.m_StickFactor = fRampFactor;
        if (d.m_StickRamp < kStickRampSpan)
          d.m_StickRamp += fElapsed;
        else
          d.m_StickState = 0;
        break;
      default:
        d.m_StickFactor = 0.125f;
        break;
    }
    return;
  }
  switch (d.m_StickState) {
    case 0:
      d.m_StickState = 1;
      d.m_StickRamp = kStickRampSpan;
      break;
    case -1:
      d.m_StickState = 1;
      break;
    case 1:
      d.m_StickFactor = fRampFactor;
      if (d.m_StickRamp > 0.0f) {
        d.m_StickRamp -= fElapsed;
      } else {
        d.m_StickState = 2;
        d.m_StickFactor = 1.0f;
      }
      break;
    default:
      d.m_StickFactor = 1.0f;
      break;
  }
}

void CameraMan::ProcessInput() {
  using namespace CameraManLocal;
  // Gathers the wanted speed from keys, stick and pointer in that order, with the pointer
  // replacing the others when it drives, then blends it into the velocity and moves the goal. A
  // zoom is handled on the way as a timed move of its own.
  CameraLd& d = m_Ld;
  // 1. Blocked while the network turn flags 1-3 are set.
  const bool bBlocked = NetGame::TestTurnFlag(1) || NetGame::TestTurnFlag(2) || NetGame::TestTurnFlag(3);
  if (bBlocked) {
    d.m_InputState = 0;
  } else {
    if (d.m_InputState != 1 && d.m_InputState != 2) d.m_InputState = 1;
    // A move waits in mode 1 until input is open. StepMove has already had its turn on this tick,
    // so the move begins on the next one.
    if (d.m_MoveMode == 1) d.m_MoveMode = 2;
  }
  // 2.
  if (d.m_InputState == 0) {
    // Dropped first so that the mode tested below is the logic's and not that of the player's
    // zoom.
    DropPlayerMove();
    d.m_StoredPointerDelta[0] = d.m_StoredPointerDelta[1] = 0.0f;
    d.m_InputVelocity[0] = d.m_InputVelocity[1] = 0.0f;
    d.m_Velocity[0] = d.m_Velocity[1] = 0.0f;
    // A block ends a running move where it stands, together with the intro. One still waiting in
    // mode 1 is kept.
    if (d.m_MoveMode == 2) {
      d.m_MoveMode = 0;
      d.m_IntroActive = 0;
      ReleaseMoveAxes();
    }
    return;
  }
  // Values left from before the block are cleared on this tick, so old input does not throw the
  // camera.
  const bool bFirstTick = d.m_InputState == 1;
  const bool bIgnoring = d.m_IntroIgnore > 0.0f;
  const bool bWasDriven = d.m_ManualControl != 0 || d.m_StickControl != 0;
  // 3. Any key, or a zoom, skips the intro. The skip is logical, so it
  // comes from the replay's record of it in a playback; elsewhere it is
  // recorded (see DecideIntroSkip).
  if (!bIgnoring && d.m_IntroActive != 0) {
    const uint32_t uPressed = kState_Pressed | kState_HeldRepeat;
    const bool bAsked = (GetInputStateBits(kIn_AnyInput) & uPressed) != 0 || GetInputValue(kIn_ZoomIn) > 0.0f ||
                        GetInputValue(kIn_ZoomOut) > 0.0f || (GetInputStateBits(kIn_ZoomToggle) & uPressed) != 0;
    // Asked even when nothing is pressed, because in a playback the recording decides and not the
    // player.
    if (DecideIntroSkip(bAsked)) {
      QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the player skips the intro\n", LogicalTick());
      SkipIntro();
    } else if (bAsked) {
      // Where the skip cannot be carried, the intro's view becomes the
      // player's and the intro itself runs out as logic has it.
      HoldMoveAxes(true);
    }
  }
  // 4.
  if (bFirstTick) std::memset(d.m_Input.m_Values, 0, sizeof(d.m_Input.m_Values));
  // 5. Digital moves.
  float afDirection[2] = {0.0f, 0.0f};
  bool bDigital = false;
  const struct {
    int32_t iInput, iAxis;
    float fDir;
  } kDigital[4] = {{kIn_TrackLeft, 0, -1.0f}, {kIn_TrackRight, 0, 1.0f}, {kIn_TrackUp, 1, 1.0f}, {kIn_TrackDown, 1, -1.0f}};
  // Opposite keys cancel out in the direction but still count as digital input, which takes
  // control away from the mouse below.
  for (const auto& k : kDigital)
    if (IsInputDown(k.iInput)) {
      afDirection[k.iAxis] += k.fDir;
      d.m_InputDevice = kDevice_Keyboard;
      bDigital = true;
    }
  // 6. Stick axes, and their keys.
  float afAxis[2] = {0.0f, 0.0f};
  bool bStick = false;
  // Relies on kIn_AxisY coming directly after kIn_AxisX.
  for (int32_t a = 0; a < 2; ++a) {
    const float v = GetInputValue(kIn_AxisX + a);
    if (std::fabs(v) > kStickDeadZone) {
      afAxis[a] = v;
      d.m_InputDevice = kDevice_Stick;
      bStick = true;
    }
  }
  const struct {
    int32_t iNeg, iPos, iAxis;
  } kKeys[2] = {{kIn_Left, kIn_Right, 0}, {kIn_Down, kIn_Up, 1}};
  for (const auto& k : kKeys) {
    const bool bNeg = IsInputDown(k.iNeg), bPos = IsInputDown(k.iPos);
    // One key alone replaces the stick's value on its axis with a full deflection; both together
    // leave the axis as it was.
    if (bNeg != bPos) {
      afAxis[k.iAxis] = bPos ? 1.0f : -1.0f;
      d.m_InputDevice = kDevice_Keyboard;
      bStick = true;
    }
  }
  // 7.
  StepStickRamp(std::fabs(afAxis[0]) >= kStickRampAxis || std::fabs(afAxis[1]) >= kStickRampAxis);
  // 8.
  const float fStickSpeed = m_Devices[kDevice_Stick].m_MoveSpeed;
  const float fDeviceSpeed = GetDeviceSettings(d.m_InputDevice).m_MoveSpeed;
  float afWanted[2];
  // Units per tick at the close distance, before the scale for the zoom. A stick at 0.5 with speed
  // 30 and a factor of 1 asks for 15.
  for (int32_t a = 0; a < 2; ++a) afWanted[a] = fStickSpeed * afAxis[a] * d.m_StickFactor + fDeviceSpeed * afDirection[a];
  // 9.
  if (bDigital || bStick) d.m_ManualControl = 0;
  d.m_StickControl = bStick ? 1 : 0;
  // 10. The pointer.
  const float afDelta[2] = {GetInputValue(kIn_PointerDeltaX), GetInputValue(kIn_PointerDeltaY)};
  if (bFirstTick) {
    d.m_StoredPointerDelta[0] = afDelta[0];
    d.m_StoredPointerDelta[1] = afDelta[1];
  }
  const float afSmoothed[2] = {afDelta[0] * 0.19999999f + d.m_StoredPointerDelta[0] * 0.8f,
                               afDelta[1] * 0.19999999f + d.m_StoredPointerDelta[1] * 0.8f};
  d.m_PointerPos[0] = GetInputValue(kIn_PointerX);
  d.m_PointerPos[1] = GetInputValue(kIn_PointerY);
  // The pointer takes control at any movement, except while it is needed for aiming.
  if (d.m_AimingControl == 0 && (afSmoothed[0] != 0.0f || afSmoothed[1] != 0.0f)) {
    d.m_ManualControl = 1;
    d.m_InputDevice = kDevice_Mouse;
  }
  // 11.
  if (d.m_ManualControl != 0) {
    if ((NetGame::TestTurnFlag(0) || NetGame::TestTurnFlag(3)) && IsLocalHumanTurn()) {
      d.m_ManualControl = 0;
    } else {
      const float fMouse = m_Devices[kDevice_Mouse].m_MoveSpeed;
      afWanted[0] = fMouse * afSmoothed[0];
      // A positive pointer delta moves the view down, so the sign is turned for the world's y,
      // which grows upwards.
      afWanted[1] = fMouse * -afSmoothed[1];
      // Movement shorter than one unit still pushes the view on this tick but does not count as
      // driving, so the idle time can run on.
      if (Length2(afSmoothed[0], afSmoothed[1]) < 1.0f) d.m_ManualControl = 0;
    }
  }
  // 12. Centre on the current creature.
  const bool bCentreDown = IsInputDown(kIn_Centre);
  if (bCentreDown) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    Zarn* pCurrent = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
    if (pCurrent != nullptr && !(pStats != nullptr && pStats->IsInPlacement())) {
      const XVector3f pos = pCurrent->GetUnitPosition3();
      // Logged at the press alone; while the key is held, the centring itself repeats on each tick
      // and follows the creature.
      if (!m_bCentreWasDown)
        QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the camera centres on the current creature at (%.0f, %.0f)\n",
                     LogicalTick(), double(pos.x), double(pos.y));
      // Cleared so that MoveTo's test against the last applied point does not swallow a return to
      // a creature that has not moved since.
      d.m_LastApplied[0] = d.m_LastApplied[1] = 0.0f;
      const float afPoint[2] = {pos.x, pos.y};
      MoveTo(afPoint);
    }
  }
  m_bCentreWasDown = bCentreDown;
  // 13.
  if (ProcessZoomInput()) {
    // A zoom counts as driving the camera, which sets the idle time back and puts tracking into
    // manual mode.
    if (d.m_InputDevice == kDevice_Stick)
      d.m_StickControl = 1;
    else
      d.m_ManualControl = 1;
  }
  // 14. Every tick counts as having a drawn frame (see LogicUpdate).
  if (d.m_FramePending != 0) {
    const float fClose = d.m_CloseDistance;
    // Scales the speed with the distance so that the picture moves at a similar rate on screen. At
    // 2400 with a close distance of 1200 and a multiplier of 1 the scale is 2.
    const float fScale = fClose != 0.0f ? (d.m_Goal[2] / fClose - 1.0f) * m_Tweaks.m_TrackMultiplier + 1.0f : 1.0f;
    // Tweaks may set a close distance near 0 and make the scale overflow: a
    // speed off the number line leaves the camera where it is.
    for (int32_t a = 0; a < 2; ++a) {
      // On the first tick and while the intro holds input back, the wanted speed is 0 and the
      // velocity dies away through the blend.
      const float fWanted = (bFirstTick || bIgnoring) ? 0.0f : afWanted[a] * fScale;
      d.m_InputVelocity[a] = std::isfinite(fWanted) ? fWanted : 0.0f;
    }
    const DeviceSettings& dev = GetDeviceSettings(d.m_InputDevice);
    const float fBlend = Length2(d.m_InputVelocity[0], d.m_InputVelocity[1]) < Length2(d.m_Velocity[0], d.m_Velocity[1])
                             ? dev.m_DecelerationFactor
                             : dev.m_AccelerationFactor;
    // Approaches the wanted speed by a fixed share per tick. From rest with a blend of 0.2 and 30
    // wanted, the velocity is 6, then 10.8, then nearer still.
    for (int32_t a = 0; a < 2; ++a) d.m_Velocity[a] = fBlend * d.m_InputVelocity[a] + (1.0f - fBlend) * d.m_Velocity[a];
    // Under a hundredth of a unit per tick the velocity is set to 0; the blend alone would let it
    // shrink for a long time without getting there.
    if (Length2(d.m_Velocity[0], d.m_Velocity[1]) > 0.0001f) {
      float afGoal[3] = {d.m_Goal[0] + d.m_Velocity[0], d.m_Goal[1] + d.m_Velocity[1], d.m_Goal[2]};
      // A running move goes on for logic; the player holds its x and y (all
      // three during the intro).
      if (d.m_MoveMode == 2) HoldMoveAxes(d.m_IntroActive != 0);
      SetGoal(afGoal);
    } else {
      d.m_Velocity[0] = d.m_Velocity[1] = 0.0f;
    }
  }
  // 15. The pointer's world position, for people looking at the debug text.
  bool bDemo = false;
  GameOptions::GetBool("?DemoRezzed", bDemo);
  if (!bDemo)
    if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager())
      if (XOglDebugText* pText = pRender->GetTextOverlay(); pText != nullptr && pText->GetShape() != nullptr) {
        float afWorld[2] = {0.0f, 0.0f};
        CCoordinateTransformation::NormalisedToWorld(GetLogicalView(), d.m_PointerPos, afWorld);
        pText->Printf("Mouse World Coordinates : X ( %f ), Y ( %f )", double(afWorld[0]), double(afWorld[1]));
      }
  // The log says when the player takes the camera and lets it go.
  const bool bDriven = d.m_ManualControl != 0 || d.m_StickControl != 0;
  if (bDriven != bWasDriven) {
    static constexpr const char* kDevices[kNumDevices] = {"mouse", "stick", "keyboard"};
    const int32_t iDevice = d.m_InputDevice >= 0 && d.m_InputDevice < kNumDevices ? d.m_InputDevice : kDevice_Mouse;
    const uint32_t uTick = LogicalTick();
    if (bDriven)
      QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the player drives the camera by %s from (%.0f, %.0f, %.0f)\n",
                   uTick, kDevices[iDevice], double(d.m_Goal[0]), double(d.m_Goal[1]), double(d.m_Goal[2]));
    else
      QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the player lets the camera go at (%.0f, %.0f, %.0f)\n",
                   uTick, double(d.m_Goal[0]), double(d.m_Goal[1]), double(d.m_Goal[2]));
  }
  // 16.
  if (d.m_InputState == 1) d.m_InputState = 2;
}

// Returns true when the input started a zoom, which the caller counts as driving. The distance
// stays 0 when nothing is asked for, or when the view is already at the end it is being zoomed
// towards.
bool CameraMan::ProcessZoomInput() {
  CameraLd& d = m_Ld;
  if (d.m_IntroIgnore > 0.0f) return false;
  // 1.
  const bool bPad = GetInputValue(kIn_ZoomInPad) > 0.0f || GetInputValue(kIn_ZoomOutPad) > 0.0f;
  const float fFactor = bPad ? m_Tweaks.m_InputFactorPCPad : m_Tweaks.m_InputFactorPC;
  // Works from the distance last requested and not from the present one, so a held zoom adds up on
  // each tick although the animation lags behind.
  const float fTarget = d.m_Requested[2];
  float fDistance = 0.0f;
  bool bToggle = false;
  const float fIn = GetInputValue(kIn_ZoomIn), fOut = GetInputValue(kIn_ZoomOut);
  const bool bToggled = (GetInputStateBits(kIn_ZoomToggle) & (kState_Pressed | kState_HeldRepeat)) != 0;
  // A zoom during an intro that was not skipped (a network game's) ends its
  // view where the camera stands, and so does a zoom during any other move
  // logic runs: the move itself runs out as logic has it (its timing is in
  // every snapshot, and the zoom reaches no replay or peer), so the zoom
  // cannot take the move machinery from it.
  const bool bLogicsMove = (d.m_MoveMode == 1 || d.m_MoveMode == 2) && !m_bPlayerMove;
  if (d.m_IntroActive != 0 || bLogicsMove) {
    if (fIn > 0.0f || fOut > 0.0f || bToggled) {
      // Holds depth as well as x and y, so the view stays entirely still while the move runs out
      // its time.
      HoldMoveAxes(true);
      // The next zoom multiplies this distance, so it has to be the one the player is looking at.
      d.m_Requested[2] = d.m_Goal[2];
      if (fIn <= 0.0f && fOut <= 0.0f) ConsumeAllInputs();
    }
    return false;
  }
  // Zooming in divides and zooming out multiplies by the same factor, so equal steps cancel. With
  // 1.1 at full input, 2000 becomes about 1818 inwards or 2200 outwards; at half input the factor
  // is 1.05.
  if (fIn > 0.0f) {
    // 2.
    if (fTarget > d.m_CloseDistance) fDistance = fTarget / ((fFactor - 1.0f) * fIn + 1.0f);
  } else if (fOut > 0.0f) {
    // 3.
    if (fTarget < d.m_FarDistance) fDistance = ((fFactor - 1.0f) * fOut + 1.0f) * fTarget;
  } else if (bToggled) {
    // 4.
    fDistance = d.m_Goal[2] > m_Tweaks.m_ToggleThresholdDistance ? d.m_CloseDistance : d.m_FarDistance;
    bToggle = true;
    // The press is used up, or the next tick would toggle straight back.
    ConsumeAllInputs();
  }
  // 5.
  if (fDistance == 0.0f) return false;
  // The log names each new distance asked for (a held zoom asks for a new
  // one each tick only until it reaches close or far).
  if (ZoomDistance(kZoom_Given, fDistance) != d.m_Requested[2])
    QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the zoom %s asks for the distance %.0f from (%.0f, %.0f, %.0f)\n",
                 CameraManLocal::LogicalTick(), bToggle ? "toggle" : "input",
                 double(ZoomDistance(kZoom_Given, fDistance)), double(d.m_Goal[0]), double(d.m_Goal[1]),
                 double(d.m_Goal[2]));
  // The move the zoom starts is the player's: snapshots keep the logic's
  // (a zoom of the player's under way holds them already).
  const CameraFlowLd before = GetFlowData();
  // SetZoom starts its move through StartCameraMove, which first puts back the logic's fields and
  // then overwrites them. The logic's values are therefore copied before this call and the move is
  // marked as the player's after it; another order would lose them.
  SetZoom(fDistance);
  m_LogicMove = before;
  m_bPlayerMove = true;
  return true;
}

// -- Zoom -------------------------------------------------------------------------

float CameraMan::ZoomDistance(int32_t iZoomType, float fGiven) const {
  // Turns a zoom type into a distance. An unknown type is reported and gives the far distance; a
  // given distance is brought into the range from close to far.
  const float fClose = m_Ld.m_CloseDistance, fFar = m_Ld.m_FarDistance;
  switch (iZoomType) {
    case kZoom_Close:
      return fClose;
    case kZoom_Far:
      return fFar;
    case kZoom_Given:
      return fGiven < fClose ? fClose : (fGiven > fFar ? fFar : fGiven);
    case kZoom_DeathMatch:
      // A fraction of the way from close to far: 1200 and 4000 with 0.5 give 2600.
      return fClose + (fFar - fClose) * m_Tweaks.m_DeathMatchDistanceFactor;
    default:
      CameraManLocal::Report("unhandled ZoomTypeEnum value");
      return fFar;
  }
}

void CameraMan::SetZoom(float fDistance) {
  CameraLd& d = m_Ld;
  d.m_GoalMoved = 1;
  float afTo[3] = {d.m_Goal[0], d.m_Goal[1], ZoomDistance(kZoom_Given, fDistance)};
  // Clamped with the new distance, since a view from further away shows more and leaves less room
  // near the borders.
  ClampToBorders(afTo);
  for (int i = 0; i < 3; ++i) d.m_Requested[i] = afTo[i];
  StartCameraMove(d.m_Goal, afTo, m_Tweaks.m_AnimTime, 0.0f);
  // Switched off after the start, so the zoom moves depth alone. StepMove then takes x and y from
  // the goal, which lets the player pan while the zoom runs.
  d.m_Axes[0].m_Active = d.m_Axes[1].m_Active = 0;
}

// A zoom run by the logic: unlike the player's it is not set aside, and snapshots carry its
// timing.
void CameraMan::ZoomOut(float fDuration) {
  const float afTo[3] = {m_Ld.m_Goal[0], m_Ld.m_Goal[1], m_Ld.m_FarDistance};
  StartCameraMove(m_Ld.m_Goal, afTo, fDuration, 0.0f);
  m_Ld.m_Axes[0].m_Active = m_Ld.m_Axes[1].m_Active = 0;
}

void CameraMan::MoveToPoint(float fDuration, const float afPoint[2], int32_t iZoomType) {
  // Cleared first so that StartCameraMove does not carry the player's glide into the new move.
  // With kZoom_Given the present distance is kept.
  m_Ld.m_Velocity[0] = m_Ld.m_Velocity[1] = 0.0f;
  const float afTo[3] = {afPoint[0], afPoint[1], ZoomDistance(iZoomType, m_Ld.m_Goal[2])};
  StartCameraMove(m_Ld.m_Goal, afTo, fDuration, 0.0f);
}

void CameraMan::SetCloseDistance(float fDistance) {
  // The comparisons are negated so that NaN is refused as well. The close distance has to stay
  // below the far one, which the speed and zoom fraction divide by.
  if (!std::isfinite(fDistance) || !(fDistance > 0.0f) || !(fDistance < m_Ld.m_FarDistance)) {
    QebLogPrintf(nullptr, 0, "CameraMan: close distance %g refused (far distance %g)\n", double(fDistance), double(m_Ld.m_FarDistance));
    return;
  }
  m_Ld.m_CloseDistance = fDistance;
}

// -- Moves ------------------------------------------------------------------------

void CameraMan::StartCameraMove(const float afFrom[3], const float afTo[3], float fDuration, float fHold) {
  // A move logic starts is the logic's again (the zoom marks its own after),
  // and the view follows it.
  DropPlayerMove();
  ReleaseMoveAxes();
  CameraLd& d = m_Ld;
  const float dx = afTo[0] - afFrom[0], dy = afTo[1] - afFrom[1], dz = afTo[2] - afFrom[2];
  const bool bFinite = std::isfinite(fDuration) && std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz);
  if (!bFinite || !(fDuration > 0.0f)) {
    // A move that takes no time (or none that makes sense) is applied at once.
    if (bFinite) QebLogPrintf(nullptr, 0, "CameraMan: a camera move of duration %g is applied at once\n", double(fDuration));
  }
  // A move without time, or with a squared length under 0.1 (about a third of a unit), becomes a
  // jump. It also ends the intro, and no hold is applied to it.
  if (!bFinite || !(fDuration > 0.0f) || dx * dx + dy * dy + dz * dz < 0.1f) {
    if (!std::isfinite(afTo[0]) || !std::isfinite(afTo[1]) || !std::isfinite(afTo[2])) {
      CameraManLocal::Report("finite camera move");
      return;
    }
    SetGoal(afTo);
    for (int i = 0; i < 3; ++i) d.m_Requested[i] = afTo[i];
    d.m_GoalMoved = 1;
    d.m_IntroActive = 0;
    return;
  }
  for (int a = 0; a < 3; ++a) {
    MoveAxis& ax = d.m_Axes[a];
    float v = 0.0f;
    // A move that replaces a running one starts with the speed the old curve has at this moment,
    // its derivative v + 2Qt + 3Ct², so a repeated zoom flows on without a jerk.
    if (ax.m_Active != 0) {
      const float t = ax.m_Elapsed;
      v = ax.m_StartVelocity + 2.0f * ax.m_Quadratic * t + 3.0f * ax.m_Cubic * t * t;
    } else if (a < 2) {
      v = d.m_Velocity[a] * CameraManLocal::kCamStep;
    }
    const float s = afFrom[a], e = afTo[a], dd = fDuration;
    ax.m_Start = s;
    ax.m_StartVelocity = v;
    ax.m_End = e;
    ax.m_Duration = dd;
    // The two coefficients make the cubic reach the end point exactly at the duration with speed
    // 0. From 0 to 100 in 0.5 seconds at rest they are 1200 and -1600, and halfway at 0.25 the
    // position is 75 - 25 = 50.
    ax.m_Quadratic = -(2.0f * v * dd + 3.0f * (s - e)) / (dd * dd);
    ax.m_Cubic = (v * dd + 2.0f * (s - e)) / (dd * dd * dd);
    ax.m_Elapsed = 0.0f;
    ax.m_Current = s;
    ax.m_Active = 1;
  }
  // StepMove counts this down before it advances an axis, so the loading time is added in front of
  // the hold that was asked for.
  if (fHold > 0.0f) d.m_HoldTime = m_Tweaks.m_LoadingTransactionTime + fHold;
  // An idle camera gets a waiting move, which ProcessInput releases. One that is already running
  // stays in mode 2 and takes up the new curve at once.
  if (d.m_MoveMode != 1 && d.m_MoveMode != 2) d.m_MoveMode = 1;
  if (d.m_InputState != 1 && d.m_InputState != 2) d.m_InputState = 1;
}

// Asks for move mode, or with false ends a running move where it stands. A move still waiting in
// mode 1 is left alone by the second form.
void CameraMan::RequestCameraMove(bool bRequest) {
  DropPlayerMove();
  if (bRequest) {
    if (m_Ld.m_MoveMode != 1 && m_Ld.m_MoveMode != 2) m_Ld.m_MoveMode = 1;
  } else if (m_Ld.m_MoveMode == 2) {
    m_Ld.m_MoveMode = 0;
    m_Ld.m_IntroActive = 0;
    ReleaseMoveAxes();
  }
}

void CameraMan::HoldMoveAxes(bool bAll) {
  // A paused network intro is never the player's.
  if (bAll && m_Ld.m_IntroActive != 0 && m_Ld.m_IntroPaused != 0 && MatchSpec::GetIsNetworkGame()) return;
  // Remembered so that the log tells of the player taking over once and not on each tick of the
  // hold.
  const bool bWasHeld = m_abPlayerHolds[0] || m_abPlayerHolds[1] || m_abPlayerHolds[2];
  // Held axes go on counting their time in StepMove, so the logic's move ends when it would have
  // ended without the player. Depth is held just when all axes are asked for.
  for (int a = 0; a < 3; ++a)
    if (a < 2 || bAll) m_abPlayerHolds[a] = true;
  if (!bWasHeld && m_Ld.m_IntroActive != 0 && bAll)
    QebLogPrintf(nullptr, 0, "CameraMan: at tick %u the player takes the camera from the intro at (%.0f, %.0f, %.0f)\n",
                 CameraManLocal::LogicalTick(), double(m_Ld.m_Goal[0]), double(m_Ld.m_Goal[1]),
                 double(m_Ld.m_Goal[2]));
}

// Writes the mode, the hold and the timing of the axes. The curves' end points and coefficients
// are not part of the flow data and stay as they are.
void CameraMan::SetMoveFields(const CameraFlowLd& f) {
  CameraLd& d = m_Ld;
  d.m_MoveMode = f.m_MoveMode;
  d.m_HoldTime = f.m_HoldTime;
  for (int a = 0; a < 3; ++a) {
    d.m_Axes[a].m_Active = f.m_AxisActive[a];
    d.m_Axes[a].m_Elapsed = f.m_AxisElapsed[a];
    d.m_Axes[a].m_Duration = f.m_AxisDuration[a];
  }
}

// Puts the logic's move fields back in place of the player's zoom. It has to run before the logic
// changes or saves those fields, and does nothing when no zoom of the player's holds them.
void CameraMan::DropPlayerMove() {
  if (!m_bPlayerMove) return;
  m_bPlayerMove = false;
  SetMoveFields(m_LogicMove);
}

// Gives the view back to the move on all three axes.
void CameraMan::ReleaseMoveAxes() {
  for (bool& b : m_abPlayerHolds) b = false;
}

void CameraMan::StepMove() {
  using namespace CameraManLocal;
  CameraLd& d = m_Ld;
  // A move in mode 1 is still waiting for ProcessInput to release it.
  if (d.m_MoveMode != 2) return;
  if (!(d.m_FramePending != 0 || d.m_IntroActive != 0) || d.m_IntroPaused != 0) return;
  // The whole move waits until the hold has run out; no axis advances on these ticks.
  if (d.m_HoldTime > 0.0f) {
    d.m_HoldTime -= kCamStep;
    return;
  }
  bool bAny = false;
  float afPoint[3];
  for (int a = 0; a < 3; ++a) {
    MoveAxis& ax = d.m_Axes[a];
    if (ax.m_Active != 0) {
      ax.m_Elapsed += kCamStep;
      if (ax.m_Elapsed < 0.0f) ax.m_Elapsed = 0.0f;
      // The end point is taken as stored, not from the cubic, so rounding in the powers cannot
      // leave the view beside it.
      if (ax.m_Elapsed >= ax.m_Duration) {
        ax.m_Elapsed = ax.m_Duration;
        ax.m_Current = ax.m_End;
        ax.m_Active = 0;
      } else {
        const float t = ax.m_Elapsed;
        ax.m_Current = ax.m_Start + ax.m_StartVelocity * t + ax.m_Quadratic * t * t + ax.m_Cubic * t * t * t;
        bAny = true;
      }
      // An axis the player holds runs its time; the view stays the player's.
      afPoint[a] = m_abPlayerHolds[a] ? d.m_Goal[a] : ax.m_Current;
    } else {
      // A switched-off axis stays where the goal is.
      afPoint[a] = d.m_Goal[a];
    }
  }
  // While at least one axis runs the view follows the curves. The tick on which the last axis ends
  // falls through to the end of the move.
  if (bAny) {
    ClampToBorders(afPoint);
    SetGoal(afPoint);
    return;
  }
  // At the end the requested place and the tracking target are set to where the view stopped, so a
  // zoom or tracking goes on from there. With a second leg pending, its move starts instead and
  // the intro stays active.
  if (d.m_SecondLegPending == 0) {
    ReleaseMoveAxes();
    SetGoal(afPoint);
    for (int i = 0; i < 3; ++i) d.m_Requested[i] = afPoint[i];
    d.m_MoveMode = 0;
    d.m_IntroActive = 0;
    d.m_Target[0] = afPoint[0];
    d.m_Target[1] = afPoint[1];
  } else {
    // Cleared before the start, or the second leg would begin again when it ends.
    d.m_SecondLegPending = 0;
    StartCameraMove(d.m_SecondStart, d.m_SecondEnd, d.m_SecondDuration, 0.0f);
  }
}

// -- Water rise -------------------------------------------------------------------

void CameraMan::GetWaterFrame(float fWaterLevel, float afOut[3]) const {
  // Works out a view centred on the world's width with the water line in the middle. The clamp
  // then lifts it as far as the bottom border demands.
  const CameraLd& d = m_Ld;
  float afMin[2], afMax[2];
  if (!GetLandscapeBounds(afMin, afMax)) {
    // No world set up: straight above the goal, as far as the zoom goes.
    afOut[0] = d.m_Goal[0];
    afOut[1] = fWaterLevel;
    afOut[2] = d.m_FarDistance;
    ClampToBorders(afOut);
    return;
  }
  const float fViewWidth = d.m_ViewWindow[1] - d.m_ViewWindow[0];
  // A window of width w shows w times the distance, so a world 6000 wide and a window of 1.2 ask
  // for 5000. ZoomDistance then limits this to the far distance, 4000 by default.
  const float fFit = fViewWidth > 0.0f ? (afMax[0] - afMin[0]) / fViewWidth : d.m_FarDistance;
  afOut[0] = (afMin[0] + afMax[0]) * 0.5f;
  afOut[1] = fWaterLevel;
  afOut[2] = ZoomDistance(kZoom_Given, fFit);
  ClampToBorders(afOut);
}

// Only asks for the water view; WatchWater acts on it at a later step. The watch is 0 when off, 1
// when asked for and 2 once the view has moved. A repeated call keeps the first place to return
// to.
void CameraMan::ShowWaterRise() {
  CameraLd& d = m_Ld;
  if (d.m_WaterWatch != 0) return;
  d.m_WaterWatch = 1;
  d.m_WaterReturn[0] = d.m_Target[0];
  d.m_WaterReturn[1] = d.m_Target[1];
  d.m_WaterReturn[2] = d.m_Goal[2];
}

void CameraMan::WatchWater() {
  CameraLd& d = m_Ld;
  const BackgroundMan* pBackground = BackgroundMan::GetInstance();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // The watch ends by itself when the water stops rising, or when either manager it reads from is
  // gone.
  if (pBackground == nullptr || pStats == nullptr || !pBackground->IsWaterRising()) {
    EndWaterRise();
    return;
  }
  float afFrame[3];
  GetWaterFrame(pStats->GetWaterLevel(false), afFrame);
  if (d.m_WaterWatch == 1) {
    // The view swings out to the water once; then it follows the line.
    d.m_WaterWatch = 2;
    d.m_Velocity[0] = d.m_Velocity[1] = 0.0f;
    StartCameraMove(d.m_Goal, afFrame, m_Tweaks.m_AnimTime, 0.0f);
    return;
  }
  // The player's drag or stick holds the view where the player puts it.
  if (d.m_ManualControl != 0 || d.m_StickControl != 0) return;
  // After the first move the view is set directly as the line climbs. Comparing first avoids
  // flagging a change on ticks where the rounded view is still the same.
  if (CameraManLocal::Length2(afFrame[0] - d.m_Goal[0], afFrame[1] - d.m_Goal[1]) > 0.0001f ||
      afFrame[2] != d.m_Goal[2]) {
    SetGoal(afFrame);
    // The requested and last applied places are kept in step, so that a zoom or tracking that
    // takes over starts from the view on screen.
    for (int i = 0; i < 3; ++i) d.m_Requested[i] = d.m_Goal[i];
    d.m_LastApplied[0] = d.m_Goal[0];
    d.m_LastApplied[1] = d.m_Goal[1];
  }
}

void CameraMan::EndWaterRise() {
  CameraLd& d = m_Ld;
  const bool bFramed = d.m_WaterWatch == 2;
  d.m_WaterWatch = 0;
  // In state 1 the view had not yet gone to the water, so there is nothing to come back from.
  if (!bFramed) return;
  // Back to what the camera followed: the target it had, at its distance;
  // tracking then takes the activity up again from the middle of the view.
  float afTo[3] = {d.m_WaterReturn[0], d.m_WaterReturn[1], ZoomDistance(kZoom_Given, d.m_WaterReturn[2])};
  ClampToBorders(afTo);
  d.m_Velocity[0] = d.m_Velocity[1] = 0.0f;
  StartCameraMove(d.m_Goal, afTo, m_Tweaks.m_AnimTime, 0.0f);
  // Prepares tracking for when the move back has ended: it pans from the returned place, and the
  // long look time lets it take up an activity at once.
  d.m_TrackingMode = kTrack_Centre;
  d.m_Smoothed[0] = afTo[0];
  d.m_Smoothed[1] = afTo[1];
  d.m_LookTimer = 1000.0f;
}

// -- Shake ------------------------------------------------------------------------

void CameraMan::StartShake(float fMagnitudeX, float fMagnitudeY, float fFrequencyX, float fFrequencyY,
                           float fDuration, float fFadeDuration) {
  // Replaces any shake under way and starts it from time 0. Phase 0 is no shake, 1 full strength,
  // 2 fading out; the kick in depth is not touched.
  ShakeState& s = m_Ld.m_Shake;
  s.m_Phase = 1;
  s.m_Magnitude[0] = fMagnitudeX;
  s.m_Magnitude[1] = fMagnitudeY;
  s.m_Frequency[0] = fFrequencyX;
  s.m_Frequency[1] = fFrequencyY;
  s.m_Duration = fDuration;
  s.m_FadeDuration = fFadeDuration;
  s.m_ShakeTime = 0.0f;
  s.m_FadeTime = 0.0f;
}

void CameraMan::StartDefaultShake() {
  StartShake(m_Tweaks.m_ShakeMagnitude[0], m_Tweaks.m_ShakeMagnitude[1], m_Tweaks.m_ShakeFrequency[0],
             m_Tweaks.m_ShakeFrequency[1], m_Tweaks.m_ShakeDuration, m_Tweaks.m_FadeDuration);
}

void CameraMan::StopShake() {
  // Acts on a shake at full strength alone, so a second call does not start the fade over again.
  if (m_Ld.m_Shake.m_Phase == 1) {
    m_Ld.m_Shake.m_Phase = 2;
    m_Ld.m_Shake.m_FadeTime = 0.0f;
  }
}

float CameraMan::Noise(float fTime, float fAmplitude, float fFrequency) {
  // A repeatable pseudo-random number for a whole step, from about -1 to 1. It depends on the
  // index alone, so the same shake comes out in a replay and on each peer. The arithmetic is
  // unsigned because it relies on wrapping, which a signed int does not allow.
  auto n = [](int32_t i) {
    const uint32_t u = static_cast<uint32_t>(i);
    const uint32_t h = (u << 13) ^ u;
    const uint32_t m = (h * (h * h * 15731u + 789221u) - 771171059u) & 0x7fffffffu;
    return 1.0f - static_cast<float>(m) * 9.3132257e-10f;
  };
  const float x = std::fabs(fTime) * fFrequency;
  // A negative frequency (from a restored block or tweak data) makes x
  // negative: both ends of the int range are guarded.
  if (!std::isfinite(x) || std::fabs(x) >= 2147483520.0f) return 0.0f;
  // Within the guard above the cast is defined and i + 1 cannot overflow.
  const int32_t i = static_cast<int32_t>(x);
  const float f = x - static_cast<float>(i);
  auto polyCos = [](float a) { return a * a * (0.03705f * a * a - 0.4967f) + 1.0f; };
  // The polynomial approximates the cosine well up to a quarter turn, so the second half uses
  // cos(a) = -cos(pi - a). The weight w below then runs smoothly from 0 to 1 between two steps,
  // without corners in the motion.
  const float c = f < 0.5f ? polyCos(XMath::kPi * f) : -polyCos(XMath::kPi * (1.0f - f));
  const float w = (1.0f - c) * 0.5f;
  return ((1.0f - w) * n(i) + w * n(i + 1)) * fAmplitude;
}

void CameraMan::StepShake() {
  using namespace CameraManLocal;
  CameraLd& d = m_Ld;
  ShakeState& s = d.m_Shake;
  float afAmp[2] = {s.m_Magnitude[0], s.m_Magnitude[1]};
  if (s.m_Phase == 1) {
    s.m_ShakeTime += kCamStep;
    // On the tick the time runs out the amplitude is still full; the fade begins with the next
    // one.
    if (s.m_ShakeTime >= s.m_Duration) {
      s.m_Phase = 2;
      s.m_FadeTime = 0.0f;
    }
  } else if (s.m_Phase == 2) {
    // The shake's own time runs on during the fade, so the wave continues and merely gets smaller.
    s.m_ShakeTime += kCamStep;
    s.m_FadeTime += kCamStep;
    // Falls in a straight line: a quarter second into a fade of half a second the factor is 0.5.
    // Without a fade time the shake ends at once.
    const float fFade = s.m_FadeDuration > 0.0f ? 1.0f - s.m_FadeTime / s.m_FadeDuration : 0.0f;
    afAmp[0] *= fFade;
    afAmp[1] *= fFade;
    if (s.m_FadeTime >= s.m_FadeDuration) {
      s.m_Phase = 0;
      afAmp[0] = afAmp[1] = 0.0f;
    }
  }
  if (s.m_Phase != 0) {
    float afOffset[2];
    for (int a = 0; a < 2; ++a) {
      // A regular swing with noise on top; each is as large as the amplitude at most, so together
      // they can reach about twice the magnitude.
      s.m_Cos[a] = XMath::Cos(s.m_ShakeTime * 0.47746482f * s.m_Frequency[a]) * afAmp[a];
      afOffset[a] = Noise(s.m_ShakeTime, afAmp[a], s.m_Frequency[a]) + s.m_Cos[a];
    }
    float afPoint[3] = {d.m_Goal[0] + afOffset[0], d.m_Goal[1] + afOffset[1], d.m_Goal[2]};
    // The shaken point is clamped, not the offset, so a shake at the edge of the world does not
    // show what lies beyond the borders. Clamping also rounds to whole units, so swings under half
    // a unit disappear.
    ClampToBorders(afPoint);
    d.m_ShakeOffset[0] = afPoint[0] - d.m_Goal[0];
    d.m_ShakeOffset[1] = afPoint[1] - d.m_Goal[1];
    if (!std::isfinite(d.m_ShakeOffset[0]) || !std::isfinite(d.m_ShakeOffset[1]))
      d.m_ShakeOffset[0] = d.m_ShakeOffset[1] = 0.0f;
  } else {
    d.m_ShakeOffset[0] = d.m_ShakeOffset[1] = 0.0f;
  }
  d.m_ShakeOffset[2] = 0.0f;
  if (s.m_ZKick > 0.0f) {
    // The kick loses 4/60 of itself per tick, so 30 becomes 28, and after a second about 1.6
    // percent is left. The offset is negative, which brings the view nearer to the plane.
    s.m_ZKick = s.m_ZKick - s.m_ZKick * 4.0f * kCamStep;
    d.m_ShakeOffset[2] = -s.m_ZKick;
  }
}

// -- Intro ------------------------------------------------------------------------

void CameraMan::SetIntroCameraAnimation(float fStartX, float fStartY, int32_t iStartZoom, float fHold, float fEndX,
                                        float fEndY, int32_t iEndZoom, float fDuration, float fEndDistance,
                                        bool bStartPaused) {
  // Starts the intro: jumps to the start view, then sets up a timed move to the end view. Both
  // zoom types are turned into distances with the same fEndDistance, which counts where a type is
  // kZoom_Given.
  DropPlayerMove();
  CameraLd& d = m_Ld;
  const float fEndZ = ZoomDistance(iEndZoom, fEndDistance);
  const float fStartZ = ZoomDistance(iStartZoom, fEndDistance);
  if (d.m_MoveMode != 1 && d.m_MoveMode != 2) d.m_MoveMode = 1;
  d.m_IntroActive = 1;
  d.m_IntroDuration = fDuration;
  d.m_IntroEndTime = -1.0f;
  TraceMarker("CameraMan::SetIntroCameraAnimation(bStartPaused)", bStartPaused ? 1 : 0, 0);
  // A paused intro keeps its start view, as StepMove does nothing until ResumeIntroCam.
  d.m_IntroPaused = bStartPaused ? 1 : 0;
  d.m_SecondLegPending = 0;
  const float afStart[3] = {fStartX, fStartY, fStartZ};
  SetGoal(afStart);
  // Tracking's target is set to the end of the move, so the two agree when the intro hands over.
  d.m_Target[0] = fEndX;
  d.m_Target[1] = fEndY;
  const float afEnd[3] = {fEndX, fEndY, fEndZ};
  // Starts from the goal and not from the raw start point, because SetGoal may have clamped it.
  StartCameraMove(d.m_Goal, afEnd, fDuration, fHold);
  // A move short enough to be applied at once ends the intro there; one that
  // runs keeps it until the move ends.
  if (d.m_MoveMode == 0) d.m_IntroActive = 0;
}

void CameraMan::ResumeIntroCam() {
  // A second call does nothing; otherwise it would push the end time back.
  if (m_Ld.m_IntroPaused == 0) return;
  TraceMarker("CameraMan::ResumeIntroCam_WasPaused", 0, 0);
  m_Ld.m_IntroPaused = 0;
  // Counted from the time of the last tick: resumed at 12 seconds with a duration of 5, the intro
  // ends at 17.
  m_Ld.m_IntroEndTime = m_Ld.m_LogicalTime + m_Ld.m_IntroDuration;
}

bool CameraMan::IsIntroCamActive() const {
  if (!(MatchSpec::GetIsNetworkGame())) return m_Ld.m_IntroActive != 0;
  // In a network game the answer comes from the pause flag and the logical time rather than from
  // the view: a paused intro is active, and one that was resumed stays active up to and including
  // its end time. Until an end time is known the flag decides, as in a local game.
  if (m_Ld.m_IntroPaused != 0) return true;
  if (m_Ld.m_IntroEndTime == -1.0f) return m_Ld.m_IntroActive != 0;
  return m_Ld.m_IntroEndTime >= m_Ld.m_LogicalTime;
}

// Decides whether the logic skips the intro, given what the player asks for now. A network game
// says no, a playback follows its recording, an idle replay manager says no; otherwise a request
// is recorded and granted. Without a replay manager it is granted and nothing is recorded.
bool CameraMan::DecideIntroSkip(bool bAsked) {
  // A network game's input frame does not carry the skip: peers would not
  // see it, so the intro runs its time there.
  if (MatchSpec::GetIsNetworkGame()) return false;
  ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
  // A playback skips where the recording did, whatever is pressed now.
  if (pReplay != nullptr && pReplay->GetMode() == ReplayFileMan::eMode::kPlayback) return pReplay->TakeIntroSkip();
  // Until the round runs the replay has not decided whether it records: a
  // skip then could be missing from the recording.
  if (!bAsked || (pReplay != nullptr && pReplay->GetMode() == ReplayFileMan::eMode::kIdle)) return false;
  if (pReplay != nullptr) pReplay->RecordIntroSkip();
  return true;
}

void CameraMan::SkipIntro() {
  // A paused intro in a network game cannot be skipped.
  if (MatchSpec::GetIsNetworkGame() && m_Ld.m_IntroPaused != 0) return;
  DropPlayerMove();
  // Stops the axes where they are and leaves the move mode alone. The next StepMove finds no
  // running axis, once any hold is over, and finishes the move in the usual way.
  for (MoveAxis& ax : m_Ld.m_Axes) ax.m_Active = 0;
  m_Ld.m_IntroActive = 0;
  m_Ld.m_IntroPaused = 0;
}

// -- World --------------------------------------------------------------------

void CameraMan::SetUpWorld() {
  // The order matters: the view window first, then the close distance, then the borders, since
  // SetBorders works out the background's distance from the window.
  CameraLd& d = m_Ld;
  GameApp* pApp = GameApp::GetInstance();
  // The projection logic converts with: the application's, or the default
  // perspective window without one (a headless round).
  if (pApp != nullptr) {
    const GameApp::Projection& proj = pApp->GetPerspective();
    // A projection with no width or height is passed over and the window set earlier stays,
    // because later code divides by its size.
    if (proj.fRight > proj.fLeft && proj.fTop > proj.fBottom) {
      d.m_ViewWindow[0] = proj.fLeft;
      d.m_ViewWindow[1] = proj.fRight;
      d.m_ViewWindow[2] = proj.fBottom;
      d.m_ViewWindow[3] = proj.fTop;
      d.m_ViewOrthographic = 0;
    }
  }
  // At the close distance the view shows its width of landscape pixels.
  if (const LegacyLandscape* pLegacy = LegacyLandscape::PeekInstance(); pLegacy != nullptr) {
    const float fTan = std::tan(GameApp::kFrustumHalfWidth);
    // Goes through the setter's checks, so a landscape scale that gives a distance beyond the far
    // one leaves the close distance as it was.
    SetCloseDistance(GameApp::kViewWidth * pLegacy->GetScaleX() * 0.5f / fTan);
  }
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  // In the order side, top, bottom; an option that is missing leaves its 0.
  float afOverscan[3] = {0.0f, 0.0f, 0.0f};
  GameOptions::GetFloat("Camera.Overscan.Side", afOverscan[0]);
  GameOptions::GetFloat("Camera.Overscan.Top", afOverscan[1]);
  GameOptions::GetFloat("Camera.Overscan.Bottom", afOverscan[2]);
  const XVector2f marginMin = MatchSpec::GetCameraMarginMin(), marginMax = MatchSpec::GetCameraMarginMax();
  // Overscan and margins both push the borders outwards: a left side at 0 with an overscan of 200
  // and a margin of 50 gives -250.
  const float afMin[2] = {world.left - afOverscan[0] - marginMin.x, world.bottom - afOverscan[2] - marginMin.y};
  const float afMax[2] = {world.right + afOverscan[0] + marginMax.x, world.top + afOverscan[1] + marginMax.y};
  SetBorders(afMin, afMax);
}

void CameraMan::SetBorders(const float afMin[2], const float afMax[2]) {
  CameraLd& d = m_Ld;
  float afSize[2] = {1.0f, 1.0f};
  GameOptions::GetVector2("Camera.MaxLandscapeSize", afSize);
  const float fW = d.m_ViewWindow[1] - d.m_ViewWindow[0], fH = d.m_ViewWindow[3] - d.m_ViewWindow[2];
  const float fBx = fW != 0.0f ? afSize[0] / fW : 0.0f, fBy = fH != 0.0f ? afSize[1] / fH : 0.0f;
  // The larger of the two distances, so that the landscape fits both ways: 6000 by 2400 in a
  // window of 1.2 by 0.6 needs 5000 and 4000, and 5000 is taken.
  d.m_BackgroundDistance = fBx > fBy ? fBx : fBy;
  d.m_Borders[0] = afMin[0];
  d.m_Borders[1] = afMin[1];
  d.m_Borders[2] = afMax[0];
  d.m_Borders[3] = afMax[1];
}

// Puts motion, input, tracking and shake back to rest, and leaves the goal, the borders, the view
// window and the zoom distances as they are. The player's zoom is dropped first, so that the
// fields being reset are the logic's.
void CameraMan::ResetCamera() {
  DropPlayerMove();
  CameraLd& d = m_Ld;
  d.m_GoalMoved = d.m_ManualControl = d.m_RefreshNeeded = 0;
  d.m_IdleTime = 0.0f;
  d.m_InputState = 2;
  d.m_Requested[0] = d.m_Requested[1] = 0.0f;
  d.m_Requested[2] = d.m_FarDistance;
  for (int i = 0; i < 2; ++i)
    d.m_LastApplied[i] = d.m_Target[i] = d.m_BorderGoal[i] = d.m_BorderOffset[i] = d.m_Smoothed[i] =
        d.m_Velocity[i] = d.m_InputVelocity[i] = 0.0f;
  for (MoveAxis& ax : d.m_Axes)
    ax.m_StartVelocity = ax.m_Duration = ax.m_Cubic = ax.m_Quadratic = ax.m_Elapsed = ax.m_Current = 0.0f;
  // Ends a running move; one that waits in mode 1 is kept.
  if (d.m_MoveMode == 2) d.m_MoveMode = 0;
  d.m_IntroActive = 0;
  d.m_IntroEndTime = -1.0f;
  d.m_IntroPaused = 0;
  d.m_FramePending = 1;
  d.m_StickRamp = d.m_StickClock = 0.0f;
  d.m_StickState = 0;
  d.m_StickFactor = 1.0f;
  d.m_TrackedInterest = Interest::kInterest_None;
  d.m_TrackingMode = kTrack_Border;
  d.m_TrackingSelection = 1;
  d.m_LookTimer = 1000.0f;
  d.m_TrackedKey = -1;
  d.m_TimeoutOverride = -1.0f;
  d.m_IntroIgnore = 0.0f;
  d.m_ForceTracking = 0;
  d.m_WaterWatch = 0;
  ReleaseMoveAxes();
  ResetShakeFromTweaks();
}

// The shake and the modes, which both replay save areas hold.
void CameraMan::CopyModesTo(ReplayArea& area) const {
  area.m_Shake = m_Ld.m_Shake;
  area.m_MoveMode = m_Ld.m_MoveMode;
  area.m_TrackingMode = m_Ld.m_TrackingMode;
  area.m_TrackingSelection = m_Ld.m_TrackingSelection;
}

void CameraMan::CopyModesFrom(const ReplayArea& area) {
  m_Ld.m_Shake = area.m_Shake;
  m_Ld.m_MoveMode = area.m_MoveMode;
  m_Ld.m_TrackingMode = area.m_TrackingMode;
  m_Ld.m_TrackingSelection = area.m_TrackingSelection;
}

// Fills area 0 with the shake, the modes and the move. The player's zoom is dropped beforehand, so
// that the area holds the logic's move.
void CameraMan::SaveReplayState() {
  DropPlayerMove();
  CopyModesTo(m_Replay[0]);
  for (int i = 0; i < 3; ++i) m_Replay[0].m_Axes[i] = m_Ld.m_Axes[i];
  m_Replay[0].m_HoldTime = m_Ld.m_HoldTime;
}

void CameraMan::RestoreReplayState() {
  DropPlayerMove();
  // The shake and modes in use are put into area 1 before area 0 replaces them; RestoreReplayShake
  // brings them back from there. The two calls therefore belong in this order.
  CopyModesTo(m_Replay[1]);
  CopyModesFrom(m_Replay[0]);
  for (int i = 0; i < 3; ++i) m_Ld.m_Axes[i] = m_Replay[0].m_Axes[i];
  m_Ld.m_HoldTime = m_Replay[0].m_HoldTime;
}

// Brings back just the shake and the modes; the axes and the hold time stay as RestoreReplayState
// left them.
void CameraMan::RestoreReplayShake() {
  DropPlayerMove();
  CopyModesFrom(m_Replay[1]);
}

// -- Graphics -----------------------------------------------------------------------

float CameraMan::GraphicalUpdate(float) {
  // Applied every frame: with several ticks per frame a change flagged by an
  // earlier tick must still reach the drawn camera. Nothing here writes the
  // logical block.
  const CameraLd& d = m_Ld;
  float afPos[3], afLook[3];
  for (int i = 0; i < 3; ++i) {
    afPos[i] = d.m_Goal[i] + d.m_ShakeOffset[i];
    afLook[i] = d.m_LookTarget[i] + d.m_ShakeOffset[i];
  }
  // At rest the view sits on whole units, so a still picture does not
  // shimmer; while the player drives it, it moves smoothly.
  if (CameraManLocal::Length2(d.m_InputVelocity[0], d.m_InputVelocity[1]) < 1e-9f)
    for (float& f : afPos) f = std::trunc(f);
  // A camera on or below the plane is not applied at all, which also covers the time before a
  // first goal is set. The negated test catches NaN too.
  if (!(afPos[2] > 0.0f)) return 0.0f;
  // Used for the listener when there is no scene camera to ask.
  XVector3f up{0.0f, 1.0f, 0.0f};
  if (GameApp* pApp = GameApp::GetInstance()) {
    if (IXCamera* pCamera = pApp->GetCamera()) {
      pCamera->SetPosition(XVector3f{afPos[0], afPos[1], afPos[2]});
      pCamera->SetLookAt(XVector3f{afLook[0], afLook[1], afLook[2]});
      up = pCamera->GetUpVector();
    }
    // The GUI camera keeps its x and y and takes the scene camera's depth.
    if (IXCamera* pGui = pApp->GetLayerCamera(GameApp::kCamera_GuiBG)) {
      // Both are read before either is written, so that setting the position cannot disturb the
      // look target being kept.
      const XVector3f guiPos = pGui->GetPosition(), guiLook = pGui->GetLookAt();
      pGui->SetPosition(XVector3f{guiPos.x, guiPos.y, afPos[2]});
      pGui->SetLookAt(XVector3f{guiLook.x, guiLook.y, afLook[2]});
    }
    // The background is seen from between the close distance and the
    // distance at which the whole landscape fits, as far as the zoom goes.
    if (BackgroundMan::GetInstance() != nullptr)
      if (IXCamera* pBackground = pApp->GetLayerCamera(GameApp::kCamera_GameBG)) {
        const float fSpan = d.m_FarDistance - d.m_CloseDistance;
        const float fFraction = fSpan != 0.0f ? (afPos[2] - d.m_CloseDistance) / fSpan : 0.0f;
        // Stretches the zoom's range onto the background's own: with close 1200, far 4000 and a
        // background distance of 3000, a view at 2600 is halfway and the background is seen from
        // 2100.
        const float fZ = d.m_CloseDistance + (d.m_BackgroundDistance - d.m_CloseDistance) * fFraction;
        pBackground->SetPosition(XVector3f{afPos[0], afPos[1], fZ});
        pBackground->SetLookAt(XVector3f{afLook[0], afLook[1], afLook[2]});
      }
  }
  // Sounds in space are heard from just above the look target, facing along
  // the view (also when nothing is drawn).
  const XVector3f facing{afLook[0] - afPos[0], afLook[1] - afPos[1], afLook[2] - afPos[2]};
  if (IXAudioManager* pAudio = QebGetAudioManager())
    if (IXListener* pListener = pAudio->GetListener()) {
      pListener->SetPosition(XVector3f{afLook[0], afLook[1], afLook[2] + 1.0f});
      // A view with no direction keeps the orientation the listener had: a
      // normalised zero vector would hand the mixer NaN.
      if (facing.x * facing.x + facing.y * facing.y + facing.z * facing.z != 0.0f)
        pListener->SetOrientation(facing, up);
      else
        CameraManLocal::Report("x * x + y * y + z * z != 0.0f");
    }
  if (PadInteractionMan* pPad = PadInteractionMan::GetInstance(); pPad != nullptr && d.m_CloseDistance != 0.0f)
    pPad->SetViewScale(afPos[2], d.m_CloseDistance);
  return 0.0f;
}
