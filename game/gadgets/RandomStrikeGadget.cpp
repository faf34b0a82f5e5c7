/*
 * Runs a meteor strike: on a fire press it plans the paths of a batch of real meteors and of some
 * purely visual ones, then releases both over time. UpdateGadget dispatches on the state, and
 * Advance moves it from Waiting to Striking, then to Reset and back to Waiting, or to Finishing
 * and Done. Random numbers come from a stock kept in the logical block m_StrikeLd, which
 * LogicUpdate tops up and StartStrike spends in bulk. Meshes, sound, effect names and the link
 * flag live outside that block. In a simulation the same plan runs without camera, turn clock,
 * meshes or particles.
 */
#include "game/gadgets/RandomStrikeGadget.h"

#include "game/gadgets/StrikeSupport.h"
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

#include "game/ai/AISimulationManager.h"
#include "game/audio/BaseSound.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_RandomStrikeGadget = {
    0xC5C89A3E, 0x504C, 0x4A0E, {0xBA, 0xA4, 0x84, 0xDF, 0x02, 0x2D, 0x15, 0xC6}};

static const QebClassInfo s_RandomStrikeGadgetInfo = {"RandomStrikeGadget", 0, sizeof(RandomStrikeGadget),
                                                      &CLSID_RandomStrikeGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass RandomStrikeGadget::c_class(&s_RandomStrikeGadgetInfo, &BaseGadget::c_class,
                                         &QebCreateTracked<RandomStrikeGadget>, kCategoryEntity, nullptr);

namespace RandomStrikeGadgetLocal {
const char* const kInputNames[2] = {"ZarnFireWeapon", "ZarnAltFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 2);
const char* const kLinkName = "RandomStrikeGadget";
constexpr float kTick = 1.0f / 60.0f;
// Parking coordinate for a fake meteor that is not in flight. It is also written to
// m_FakePosition, so it has to be finite or IsValidData would refuse the block.
constexpr float kGone = 10000.0f;
constexpr int32_t kFakeLayer = 4;
constexpr int32_t kSteamLayer = 17;
constexpr int32_t kExplosionLayer = 16;
// The strike's world: its bounds (y up), width and start height.
struct StrikeWorld {
  CollisionRect r;
  float w;
  float h;
};
// The start height is an absolute y, not a distance above the bottom. With bounds from -1000 to
// 1000 across and from -200 to 600 up, w is 2000 and h is 800 * 2 + 240 = 1840.
StrikeWorld World() {
  const CollisionRect r = DestructibleEntity::GetWorldBounds();
  return {r, r.right - r.left, (r.top - r.bottom) * 2.0f + 240.0f};
}
}  // namespace RandomStrikeGadgetLocal

// Zeroing the block as raw bytes also fixes any padding, which matters because GetChecksumText
// runs over the block's bytes. It marks each random number as spent too, so the stock is empty
// until the first refill. The input is cleared afterwards, since the memset would wipe whatever
// Clear sets.
RandomStrikeGadget::RandomStrikeGadget() {
  std::memset(&m_StrikeLd, 0, sizeof(m_StrikeLd));
  m_StrikeLd.m_Input.Clear();
}

// Covers a gadget destroyed without OnRemoved. The link holds a raw pointer to this object, so it
// must not outlive it.
RandomStrikeGadget::~RandomStrikeGadget() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(RandomStrikeGadgetLocal::kLinkName, m_StrikeLd.m_GuiKey);
}

void RandomStrikeGadget::Initialize() {
  BaseGadget::Initialize();
  RandomStrikeData& d = m_StrikeLd;
  // One strike gadget per manager: its link has the gadget's number.
  d.m_GuiKey = m_Ld.m_InputLinkKey;
  // The flag keeps a second Initialize from registering twice, and a result of 0 counts as
  // success. The handler receives this pointer back in OnStrikeGuiInput.
  if (!IsInSimulation() && !m_bLinkRegistered)
    m_bLinkRegistered = LogicalGuiInput::RegisterLink(RandomStrikeGadgetLocal::kLinkName, d.m_GuiKey,
                                                            &RandomStrikeGadget::OnStrikeGuiInput, this) == 0;
  if (!IsInSimulation()) {
    // Meshes from an earlier Initialize are kept. A failed creation ends the loop and leaves the
    // remaining slots null, as they are in a simulation, so code that uses a mesh has to test it
    // first.
    for (BaseMesh*& pMesh : m_apFakeMeshes) {
      if (pMesh != nullptr) continue;
      pMesh = StrikeSupport::CreateChildMesh(this, "RandomStrikeGadget fake meteor", nullptr);
      if (pMesh == nullptr) break;
      // The fake meteors are looks only: no snapshot holds them.
      pMesh->DisableLogicalData();
    }
  }
  for (int32_t& s : d.m_FakeState) s = kFake_Waiting;
  if (m_pRumbleSound != nullptr) Report(__LINE__, "m_pRumbleSFX == 0");
  m_pRumbleSound = BaseSound::Create("", this).Get();
  d.m_State = kState_Waiting;
  d.m_FakeCount = 0;
  d.m_ReplayMark = 0;
}

// The flag is dropped after unregistering so that the destructor does not unregister the same link
// again.
void RandomStrikeGadget::OnRemoved() {
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(RandomStrikeGadgetLocal::kLinkName, m_StrikeLd.m_GuiKey);
  m_bLinkRegistered = false;
  BaseGadget::OnRemoved();
}

// Reads the tweaks afresh on each selection. Numbers go into the logical block and travel with a
// snapshot; the effect, sound and mesh names are plain members and do not.
void RandomStrikeGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  RandomStrikeData& d = m_StrikeLd;
  ReadTweakText("RumbleSound", m_strRumbleSound);
  if (m_pRumbleSound != nullptr) {
    m_pRumbleSound->SetSoundID(m_strRumbleSound.c_str());
    m_pRumbleSound->SetPosition(XVector2f{0.0f, 0.0f});
  }
  Tweaks& t = d.m_Tweaks;
  // A missing tweak leaves the old value. Values beyond the signed range are capped so the cast
  // cannot turn them negative: 3000000000 becomes 2147483647, which ResetMeteors later cuts to
  // kMaxMeteors.
  const auto readInt = [this](const char* pszName, int32_t& iOut) {
    uint32_t u = 0;
    if (ReadTweakUInt(pszName, u)) iOut = u > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(u);
  };
  ReadTweakValue("LaunchDelay", t.m_LaunchDelay);
  readInt("NumMeteors", t.m_NumMeteors);
  readInt("NumRandomMeteors", t.m_NumRandomMeteors);
  readInt("NumFakeMeteors", t.m_NumFakeMeteors);
  ReadTweakValue("MinDelay", t.m_MinDelay);
  ReadTweakValue("MaxDelay", t.m_MaxDelay);
  ReadTweakValue("MinFakeMeteorDelay", t.m_MinFakeDelay);
  ReadTweakValue("MaxFakeMeteorDelay", t.m_MaxFakeDelay);
  ReadTweakValue("InitialSpeed", t.m_InitialSpeed);
  ReadTweakValue("FakeMeteorTimeToImpact", t.m_FakeTimeToImpact);
  ReadTweakValue("FakeMeteorWaterLevelOffset", t.m_FakeWaterLevelOffset);
  ReadTweakValue("ResetDelay", t.m_ResetDelay);
  ReadTweakText("SteamEffect", m_strSteamEffect);
  ReadTweakText("FakeMeteorExplosion", m_strFakeExplosion);
  ReadTweakText("FakeMeteorMeshName", m_strFakeMesh);
  ReadTweakValue("EventWaveSize", t.m_EventWaveSize);
  ReadTweakValue("EventWaveSpeed", t.m_EventWaveSpeed);
  // Drops input gathered before the selection, so an old press cannot start a strike in the next
  // update.
  d.m_Input.Clear();
  SetState(kState_Waiting);
  if (!IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, RandomStrikeGadgetLocal::kLinkName, d.m_GuiKey);
  if (pParams != nullptr) UpdateOwnerPose(*pParams);
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
}

void RandomStrikeGadget::Deselect(GadgetParams* pParams) {
  // The held activity goes before the base forgets its handle.
  ReleaseActivity();
  // Taken before the state is set back to Waiting below; the camera step needs to know whether a
  // strike was under way.
  const int32_t iState = GetState();
  BaseGadget::Deselect(pParams);
  if (m_pRumbleSound != nullptr) m_pRumbleSound->Stop(1);
  if (!IsInSimulation()) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) {
      pCamera->StopShake();
      // A strike cut short gives the camera back its tracking too.
      if (iState >= kState_Striking && iState <= kState_Finishing) RestoreTracking(pCamera);
    }
  }
  ClearFakeMeshes(true);
  // ClearFakeMeshes touches the meshes and not the states, so the states are closed here. The next
  // strike sets the ones it uses back to Waiting.
  for (int32_t& s : m_StrikeLd.m_FakeState) s = kFake_Done;
  SetState(kState_Waiting);
  if (!IsInSimulation()) {
    StrikeSupport::SetTurnClock(true);
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, RandomStrikeGadgetLocal::kLinkName,
                                          m_StrikeLd.m_GuiKey);
  }
}

// Flag and interest are reset while the activity is still held, and the removal comes last.
// Without an activity the call does nothing, so it can be repeated on each tick.
void RandomStrikeGadget::ReleaseActivity() {
  if (!HasActivity()) return;
  SetActivityFlag(0);
  SetActivityInterest(Interest::kInterest_None);
  RemoveActivity();
}

// Undoes the selection 2 made by StartStrike. If something else has changed the selection
// meanwhile, that choice stays.
void RandomStrikeGadget::RestoreTracking(CameraMan* pCamera) {
  if (pCamera->GetTrackingSelection() == 2) pCamera->SetTrackingSelection(1);
}

// Parks and hides the fake meshes. Deselect also suspends them; the calls at the end of a strike
// do not, and the next SetUpFakeMeteor suspends them before use.
void RandomStrikeGadget::ClearFakeMeshes(bool bSuspend) {
  for (BaseMesh* pMesh : m_apFakeMeshes) {
    if (pMesh == nullptr) continue;
    pMesh->SetPosition(RandomStrikeGadgetLocal::kGone, RandomStrikeGadgetLocal::kGone, RandomStrikeGadgetLocal::kGone);
    pMesh->SetVisible(false);
    pMesh->RecreateMeshInstance();
    if (bSuspend) pMesh->Suspend();
  }
}

void RandomStrikeGadget::PreRestoreSnapshot() {
  BaseGadget::PreRestoreSnapshot();
  // The hint is not part of the snapshot. The restored stock may have ready numbers before the old
  // position, and RandomFloat would never look at them.
  m_uFirstReadyHint = 0;
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) return;
  for (BaseMesh* pMesh : m_apFakeMeshes) StrikeSupport::HideAndReset(pMesh);
}

// ---- random stock ----

float RandomStrikeGadget::RandomFloat() {
  // The first ready number in order; the numbers are spent from the front,
  // so the search goes on from where the last one was found.
  for (uint32_t i = m_uFirstReadyHint; i < kNumRandoms; ++i) {
    // Draws come from the stock in the logical block and not from a generator, so the same block
    // gives the same strike. The order of draws is therefore part of the result: adding or
    // removing one shifts all that follow until the next refill.
    RandLatch& r = m_StrikeLd.m_Randoms[i];
    if (r.m_Ready == 0) continue;
    r.m_Ready = 0;
    m_uFirstReadyHint = i + 1;
    return r.m_Value;
  }
  // With the hint at the end, further calls come straight here and return 0 until a refill resets
  // it. Callers go on with that 0: RandomIndex picks index 0 and a delay becomes its minimum.
  m_uFirstReadyHint = kNumRandoms;
  Report(__LINE__, "No numbers left!!!");
  return 0.0f;
}

// Scales a draw to 0..n-1. For n = 5 a draw of 0.5 gives 2 and 0.99 gives 4; a draw of 1.0 would
// give 5 and is held at 4. An n of 0 returns 0 but still spends a number.
uint32_t RandomStrikeGadget::RandomIndex(uint32_t n) {
  const uint32_t u = static_cast<uint32_t>(static_cast<float>(n) * RandomFloat());
  return u < n ? u : (n > 0 ? n - 1 : 0);
}

// Numbers are spent from the front, so the spent ones form a run at the start and the short form
// can stop at the first ready one: after 30 draws it renews entries 0 to 29 and stops at 30. With
// bAll the whole stock is walked, which also fills gaps further on.
void RandomStrikeGadget::RefillRandoms(bool bAll) {
  m_uFirstReadyHint = 0;
  for (RandLatch& r : m_StrikeLd.m_Randoms) {
    if (r.m_Ready != 0) {
      if (bAll) continue;
      break;
    }
    XRandomLatch latch;
    latch.Update();
    r.m_Value = latch.Take();
    r.m_Ready = 1;
  }
}

// Mixes the order by swaps alone, so each entry still occurs once and no meteor is launched twice
// or left out. It costs two draws per entry.
void RandomStrikeGadget::Shuffle(int32_t* pOrder, uint32_t uCount) {
  // Fewer than two places cannot swap; the second place is drawn among the
  // others, so every draw ends.
  if (uCount < 2) return;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint32_t a = RandomIndex(uCount);
    // The offset lies between 1 and uCount - 1, so b differs from a. With four places, a = 3 and a
    // second draw of 1, b is (3 + 1 + 1) % 4 = 1.
    const uint32_t b = (a + 1u + RandomIndex(uCount - 1u)) % uCount;
    const int32_t iSwap = pOrder[a];
    pOrder[a] = pOrder[b];
    pOrder[b] = iSwap;
  }
}

// ---- the strike ----

void RandomStrikeGadget::Advance(float fTime) {
  // Performs the step out of the current state; whether it is time for it is for the caller to
  // check. StartStrike and EndStrike set the new state themselves. Done has no step and would be
  // reported.
  switch (GetState()) {
    case kState_Waiting:
      StartStrike(fTime);
      break;
    case kState_Striking:
      EndStrike(fTime);
      break;
    case kState_Reset:
      SetState(kState_Waiting);
      break;
    case kState_Finishing:
      SetState(kState_Done);
      break;
    default:
      Report(__LINE__, "Unknown RandomStrike State!");
      break;
  }
}

// Bounds the count to 0..kMaxMeteors, then resets all slots and not just those in use, because
// IsValidData checks all of them. The order starts as 0, 1, 2 and so on, so shuffling the first
// m_MeteorCount entries keeps them below that count.
void RandomStrikeGadget::ResetMeteors() {
  RandomStrikeData& d = m_StrikeLd;
  const int32_t iCount = d.m_Tweaks.m_NumMeteors;
  d.m_MeteorCount = iCount < 0 ? 0u : (iCount > static_cast<int32_t>(kMaxMeteors) ? kMaxMeteors : static_cast<uint32_t>(iCount));
  for (uint32_t i = 0; i < kMaxMeteors; ++i) {
    d.m_Start[i][0] = d.m_Start[i][1] = d.m_Velocity[i][0] = d.m_Velocity[i][1] = 0.0f;
    d.m_LaunchOrder[i] = static_cast<int32_t>(i);
  }
}

// Aims from the start point at a random spot on the world's bottom edge within the slice. For
// bounds from -1000 to 1000, slice 0 ends between -1000 and -334, slice 2 between 334 and 1000,
// and slice 1 between -660 and 660. The middle range is thus twice as wide, overlaps both others
// and is centred on x = 0. An invalid slice or a zero distance gives zero velocity.
void RandomStrikeGadget::GetAimedVelocity(const float afStart[2], int32_t iSlice, float afOut[2]) {
  const RandomStrikeGadgetLocal::StrikeWorld world = RandomStrikeGadgetLocal::World();
  float fEndX = 0.0f;
  switch (iSlice) {
    case 0:
      fEndX = world.r.left + RandomFloat() * (world.w * 0.333f);
      break;
    case 1:
      fEndX = (RandomFloat() - 0.5f) * (world.w * 0.66f);
      break;
    case 2:
      fEndX = world.r.right - RandomFloat() * (world.w * 0.333f);
      break;
    default:
      Report(__LINE__, "InvalidReleaseSlice!!");
      afOut[0] = afOut[1] = 0.0f;
      return;
  }
  const float dx = fEndX - afStart[0], dy = world.r.bottom - afStart[1];
  const float fLength = std::sqrt(dx * dx + dy * dy);
  if (fLength == 0.0f) {
    Report(__LINE__, "x * x + y * y != 0.0f");
    afOut[0] = afOut[1] = 0.0f;
    return;
  }
  // Direction times speed: dx = 300 and dy = -400 have length 500, so a speed of 100 gives (60,
  // -80).
  afOut[0] = dx / fLength * m_StrikeLd.m_Tweaks.m_InitialSpeed;
  afOut[1] = dy / fLength * m_StrikeLd.m_Tweaks.m_InitialSpeed;
}

void RandomStrikeGadget::StartStrike(float fTime) {
  RandomStrikeData& d = m_StrikeLd;
  const Tweaks& t = d.m_Tweaks;
  if (!IsInSimulation()) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) {
      pCamera->StartDefaultShake();
      const float afOrigin[2] = {0.0f, 0.0f};
      pCamera->MoveToPoint(1.0f, afOrigin, 1);
      // The camera holds that view instead of following activities.
      pCamera->SetTrackingSelection(2);
    }
  }
  // The count must be known and the stock full before planning, since everything below draws
  // within one call and no refill comes in between. Ten meteors and five fakes take 20 draws for
  // paths, 20 for the launch shuffle, 5 for fake end points and 10 for the fake shuffle, plus one
  // for each entry of both delay arrays. A change that raises these numbers has to fit
  // kNumRandoms.
  ResetMeteors();
  RefillRandoms(true);
  d.m_Launched = 0;
  // Real and fake meteors share the first delay and then run on separate clocks.
  d.m_NextTime = d.m_NextFakeTime = fTime + t.m_LaunchDelay;
  // The random meteors take the last slots: with 10 meteors of which 4 are random, slots 0 to 5
  // are aimed and 6 to 9 random. Capping at the meteor count keeps the unsigned subtraction below
  // from wrapping; a larger tweak makes them all random.
  const uint32_t uRandom =
      t.m_NumRandomMeteors < 0 ? 0u : std::min(static_cast<uint32_t>(t.m_NumRandomMeteors), d.m_MeteorCount);
  const RandomStrikeGadgetLocal::StrikeWorld world = RandomStrikeGadgetLocal::World();
  // The aimed meteors cycle through the left, middle and right thirds.
  for (uint32_t j = 0; j < d.m_MeteorCount - uRandom; ++j) {
    const int32_t iSlice = static_cast<int32_t>(j % 3u);
    // Starts above the same third it is aimed at. For a world from -900 to 900, slice 1 and a draw
    // of 0.5 give 300 + 600 - 900 = 0.
    d.m_Start[j][0] = RandomFloat() * world.w / 3.0f + static_cast<float>(iSlice) * world.w / 3.0f + world.r.left;
    d.m_Start[j][1] = world.h;
    GetAimedVelocity(d.m_Start[j], iSlice, d.m_Velocity[j]);
  }
  for (uint32_t j = d.m_MeteorCount - uRandom; j < d.m_MeteorCount; ++j) {
    // Start and end are drawn independently across the full width around x = 0, so these may cross
    // the whole world.
    d.m_Start[j][0] = (RandomFloat() - 0.5f) * world.w;
    d.m_Start[j][1] = world.h;
    const float dx = (RandomFloat() - 0.5f) * world.w - d.m_Start[j][0];
    const float dy = world.r.bottom - world.h;
    const float fLength = std::sqrt(dx * dx + dy * dy);
    if (fLength == 0.0f) Report(__LINE__, "x * x + y * y != 0.0f");
    d.m_Velocity[j][0] = fLength != 0.0f ? dx / fLength * t.m_InitialSpeed : 0.0f;
    d.m_Velocity[j][1] = fLength != 0.0f ? dy / fLength * t.m_InitialSpeed : 0.0f;
  }
  // Without this the aimed meteors would fall in a steady left, middle, right pattern, with the
  // random ones last.
  Shuffle(d.m_LaunchOrder, d.m_MeteorCount);
  for (float& f : d.m_Delays) f = RandomFloat() * (t.m_MaxDelay - t.m_MinDelay) + t.m_MinDelay;
  SetState(kState_Striking);
  // A simulation has no sounds to play.
  if (!IsInSimulation()) {
    if (m_pRumbleSound == nullptr)
      Report(__LINE__, "m_pRumbleSFX != 0");
    else
      m_pRumbleSound->Play(0);
  }
  OnDeployed();
  TallyDeployment();
  const int32_t iFakes = t.m_NumFakeMeteors;
  d.m_FakeCount = iFakes < 0 ? 0u : std::min(static_cast<uint32_t>(iFakes), kMaxMeteors);
  // LogicUpdate sees this mark, clears it and records the strike for the replay once.
  d.m_ReplayMark = 1;
  SetUpFakeMeteors();
  // The turn clock stands still while the meteors fall.
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
}

void RandomStrikeGadget::SetUpFakeMeteors() {
  RandomStrikeData& d = m_StrikeLd;
  for (uint32_t n = 0; n < d.m_FakeCount; ++n) {
    SetUpFakeMeteor(n);
    // The mesh may be null, but the logical plan is made regardless, so a simulation spends the
    // same draws.
    if (BaseMesh* pMesh = m_apFakeMeshes[n]) {
      pMesh->SetResourceName(m_strFakeMesh.c_str());
      pMesh->SetLayer("FWDP_Transparent:WS_RenderGeometry_GameFG");
      pMesh->SetRotation(0.0f, 0.0f, 0.0f);
    }
    d.m_FakeOrder[n] = static_cast<int32_t>(n);
  }
  Shuffle(d.m_FakeOrder, d.m_FakeCount);
  const Tweaks& t = d.m_Tweaks;
  for (float& f : d.m_FakeDelays) f = RandomFloat() * (t.m_MaxFakeDelay - t.m_MinFakeDelay) + t.m_MinFakeDelay;
}

void RandomStrikeGadget::SetUpFakeMeteor(uint32_t n) {
  RandomStrikeData& d = m_StrikeLd;
  const RandomStrikeGadgetLocal::StrikeWorld world = RandomStrikeGadgetLocal::World();
  // Spreads the start points by the cosine of evenly spaced angles. With four fakes the angles are
  // -pi, -pi/2, 0 and pi/2, so x is -w, 0, w and 0, which can lie well outside the bounds. The
  // divisor is not zero here, because the caller's loop does not run for a count of 0.
  const float fPhase = (static_cast<float>(n) / static_cast<float>(d.m_FakeCount) - 0.5f) * 6.2831855f;
  d.m_FakeStart[n][0] = XMath::Cos(fPhase) * world.w;
  d.m_FakeStart[n][1] = world.h;
  d.m_FakeEnd[n][0] = (RandomFloat() - 0.5f) * world.w;
  d.m_FakeEnd[n][1] = world.r.bottom;
  d.m_FakePosition[n][0] = d.m_FakeStart[n][0];
  d.m_FakePosition[n][1] = d.m_FakeStart[n][1];
  d.m_FakeState[n] = kFake_Waiting;
  if (BaseMesh* pMesh = m_apFakeMeshes[n]) {
    pMesh->SetPosition(d.m_FakeStart[n][0], d.m_FakeStart[n][1], 0.0f);
    pMesh->SetVisible(false);
    pMesh->Suspend();
  }
}

void RandomStrikeGadget::UpdateStriking(GadgetParams& rParams) {
  RandomStrikeData& d = m_StrikeLd;
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
  const float fTime = rParams.m_Time;
  if (fTime >= d.m_NextTime) {
    // At most one real meteor leaves per tick. Once all are out, the delay set by the last launch
    // still runs before Advance ends the strike; fakes still in flight are not waited for. With no
    // meteors the strike ends after the launch delay.
    if (d.m_Launched < d.m_MeteorCount) {
      const uint32_t uKind = GetPayloadID();
      PayloadMan* pPayloads = PayloadMan::GetInstance();
      if (uKind >= static_cast<uint32_t>(BasePayload::kPayload_Max)) {
        Report(__LINE__, "RandomStrikeGadget with no payload?!");
        return;
      }
      // Without a free payload of the kind the launch waits for the next tick.
      if (pPayloads == nullptr || pPayloads->HasFreePayload(static_cast<int32_t>(uKind)) || IsInSimulation()) {
        const int32_t n = d.m_LaunchOrder[d.m_Launched];
        // The plan is y up and the drop takes y down, so both y values change sign: start (100,
        // 1440) with velocity (60, -80) is passed as 100, -1440, 60, 80.
        const float afPosVel[4] = {d.m_Start[n][0], -d.m_Start[n][1], d.m_Velocity[n][0], -d.m_Velocity[n][1]};
        PayloadDrop drop(static_cast<int32_t>(uKind), afPosVel, GetSimulationID());
        drop.m_OwnerZarn = GetOwnerZarnIndex();
        drop.m_OwnerTeam = GetTeamIndex();
        drop.m_SpawnTime = fTime;
        // Without a manager nothing is spawned, yet the launch is still counted, so the strike
        // reaches its end.
        if (pPayloads != nullptr) pPayloads->SpawnPayload(drop);
        // Real delays go by launch position, whereas the fake delays below go by the fake's own
        // number.
        d.m_NextTime = fTime + d.m_Delays[d.m_Launched];
        ++d.m_Launched;
      }
    } else {
      Advance(fTime);
    }
  }
  // Advance may just have ended the strike and cleared the fakes; none may be launched or moved
  // after that.
  if (GetState() != kState_Striking) return;
  if (fTime >= d.m_NextFakeTime && d.m_FakeCount != 0) {
    // Launches the first fake still waiting in shuffled order, one per tick at most. When none is
    // left the scan finds nothing and the time stays as it is.
    for (uint32_t i = 0; i < d.m_FakeCount; ++i) {
      const int32_t n = d.m_FakeOrder[i];
      if (d.m_FakeState[n] != kFake_Waiting) continue;
      d.m_FakeState[n] = kFake_Flying;
      d.m_FakeLaunchTime[n] = fTime;
      if (BaseMesh* pMesh = m_apFakeMeshes[n]) {
        pMesh->SetVisible(true);
        pMesh->Resume();
      }
      d.m_NextFakeTime = fTime + d.m_FakeDelays[n];
      break;
    }
  }
  for (uint32_t i = 0; i < d.m_FakeCount; ++i) {
    const int32_t n = d.m_FakeOrder[i];
    if (d.m_FakeState[n] == kFake_Flying) UpdateFakeMeteor(rParams, static_cast<uint32_t>(n));
  }
}

// Computes the position from the launch time instead of adding up steps, so it follows from the
// logical data alone. With an impact time of 4, one second after launch t is 0.25, and a path from
// (800, 1440) to (0, -160) is at (600, 1040). t is not capped, so past 1 the meteor continues
// along its line until the water test below ends it.
void RandomStrikeGadget::UpdateFakeMeteor(GadgetParams& rParams, uint32_t n) {
  RandomStrikeData& d = m_StrikeLd;
  const float fImpact = d.m_Tweaks.m_FakeTimeToImpact;
  const float t = fImpact != 0.0f ? (rParams.m_Time - d.m_FakeLaunchTime[n]) / fImpact : 0.0f;
  const float dx = d.m_FakeEnd[n][0] - d.m_FakeStart[n][0], dy = d.m_FakeEnd[n][1] - d.m_FakeStart[n][1];
  const float x = d.m_FakeStart[n][0] + dx * t, y = d.m_FakeStart[n][1] + dy * t;
  if (BaseMesh* pMesh = m_apFakeMeshes[n]) {
    const float fLength = std::sqrt(dx * dx + dy * dy);
    float a = 0.0f;
    if (fLength == 0.0f) {
      Report(__LINE__, "x * x + y * y != 0.0f");
    } else {
      // Zero points straight down and the sign follows the sideways motion. dx = -600 and dy =
      // -800 give acos(0.8), about 0.64, made negative because the meteor moves left; dx = 600
      // keeps it positive.
      a = XMath::Acos(-dy / fLength);
      if (-dx / fLength > 0.0f) a = -a;
    }
    pMesh->SetScale(2.5f, 2.5f, 2.5f);
    pMesh->SetPosition(x, y, 40.0f);
    pMesh->SetRotation(0.0f, 0.0f, a);
  }
  // Stored even without a mesh, so the logical data is the same in a simulation.
  d.m_FakePosition[n][0] = x;
  d.m_FakePosition[n][1] = y;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Without turn stats the world's bottom edge stands in for the water level. With water at -100
  // and an offset of 50 the meteor flies on until y is below -150.
  const float fWater = pStats != nullptr ? pStats->GetWaterLevel(false) : DestructibleEntity::GetWorldBounds().bottom;
  if (y >= fWater - d.m_Tweaks.m_FakeWaterLevelOffset) return;
  // Below the water line the meteor vanishes in steam.
  if (!IsInSimulation()) {
    const float afAt[2] = {x, y};
    const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      if (!m_strSteamEffect.empty())
        pEffects->SpawnTransientParticle(m_strSteamEffect.c_str(), RandomStrikeGadgetLocal::kSteamLayer, afAt, afColour);
      if (!m_strFakeExplosion.empty())
        pEffects->SpawnTransientParticle(m_strFakeExplosion.c_str(), RandomStrikeGadgetLocal::kExplosionLayer, afAt,
                                         afColour);
    }
  }
  d.m_FakePosition[n][0] = d.m_FakePosition[n][1] = RandomStrikeGadgetLocal::kGone;
  d.m_FakeState[n] = kFake_Done;
  if (BaseMesh* pMesh = m_apFakeMeshes[n]) {
    pMesh->SetRotation(0.0f, 0.0f, 0.0f);
    pMesh->SetVisible(false);
    pMesh->RecreateMeshInstance();
    pMesh->Suspend();
  }
}

// Reuses m_NextTime as the end of the pause: a strike ending at 30 with a reset delay of 2 waits
// until 32. CanDeployAgain decides whether that pause leads back to Waiting or on to completion.
void RandomStrikeGadget::EndStrike(float fTime) {
  RandomStrikeData& d = m_StrikeLd;
  d.m_NextTime = d.m_NextFakeTime = fTime + d.m_Tweaks.m_ResetDelay;
  SetState(CanDeployAgain() ? kState_Reset : kState_Finishing);
  ClearFakeMeshes(false);
  for (int32_t& s : d.m_FakeState) s = kFake_Done;
  if (m_pRumbleSound != nullptr)
    m_pRumbleSound->Stop(1);
  else if (!IsInSimulation())
    Report(__LINE__, "m_pRumbleSFX != 0");
}

void RandomStrikeGadget::UpdateFinish(GadgetParams& rParams) {
  RandomStrikeData& d = m_StrikeLd;
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
  if (!(rParams.m_Time > d.m_NextTime)) return;
  d.m_Input.Clear();
  if (!IsInSimulation()) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->StopShake();
  }
  // Moves the state to Done first; UpdateGadget then no longer comes here, so OnCompletion runs
  // once per finished strike.
  Advance(rParams.m_Time);
  OnCompletion();
  if (!IsInSimulation())
    if (CameraMan* pCamera = CameraMan::GetInstance()) RestoreTracking(pCamera);
  if (m_pRumbleSound != nullptr) m_pRumbleSound->Stop(1);
  ClearFakeMeshes(false);
}

void RandomStrikeGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  RandomStrikeData& d = m_StrikeLd;
  if (!IsInSimulation()) {
    // The strike's camera activity lives while the meteors fall.
    if (GetState() == kState_Striking) {
      // Interest and flag are set again on each striking tick, while the activity itself is
      // created when none is held.
      if (!HasActivity()) CreateActivity();
      SetActivityInterest(Interest::kInterest_NotInteresting);
      SetActivityFlag(1);
    } else {
      ReleaseActivity();
    }
  }
  switch (GetState()) {
    case kState_Waiting: {
      if (!CanDeploy(rParams) || !rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround)) return;
      // A chained sub-gadget listens to the second input slot and a gadget on its own to the
      // first. Either bit of the mask is enough to start the strike.
      const int32_t iInput = IsChainedSubGadget() ? 1 : 0;
      if ((d.m_Input.GetState(iInput) & 0xA0) != 0) Advance(rParams.m_Time);
      return;
    }
    case kState_Striking:
      UpdateStriking(rParams);
      break;
    case kState_Reset:
      if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
      if (rParams.m_Time >= d.m_NextTime) Advance(rParams.m_Time);
      break;
    case kState_Finishing:
      UpdateFinish(rParams);
      break;
    case kState_Done:
      return;
    default:
      Report(__LINE__, "Unknown Strike State!");
      return;
  }
  // Reached from Striking, Reset and Finishing. Waiting and Done return earlier, so the tick that
  // starts the strike does not come here either.
  StrikeSupport::HoldOwner(rParams);
}

float RandomStrikeGadget::LogicUpdate(float fLogicalTime) {
  BaseGadget::LogicUpdate(fLogicalTime);
  // A simulation renews its stock just during its main update; at other times it lives on the
  // numbers it has.
  if (!IsInSimulation() || AISimulationManager::IsInMainUpdateNow()) RefillRandoms(false);
  if (m_StrikeLd.m_ReplayMark != 0) {
    m_StrikeLd.m_ReplayMark = 0;
    if (!IsInSimulation()) {
      if (ReplayMan* pReplay = ReplayMan::GetInstance())
        pReplay->AddEvent(ReplaySeg::kType_RandomStrike, 0.0f, 0.0f, 0, 0);
    }
  }
  return RandomStrikeGadgetLocal::kTick;
}

void RandomStrikeGadget::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_StrikeLd.m_Input.OnEvent(rEvent, RandomStrikeGadgetLocal::g_ChannelMap, "RandomStrikeGadget",
                             "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

// Static because the link takes a plain function; the handler data is the pointer given at
// registration. The event is merely recorded here, and UpdateGadget acts on it later.
bool RandomStrikeGadget::OnStrikeGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<RandomStrikeGadget*>(pData)->OnGuiInput(rEvent);
  return false;
}

// ---- logical data ----

bool RandomStrikeGadget::IsValidData(const RandomStrikeData& d) {
  if (d.m_State < 0 || d.m_State >= kNumStates) return false;
  // These counts bound array accesses, so a bad one would read outside the arrays. m_Launched may
  // equal m_MeteorCount: that is the state after the last launch.
  if (d.m_MeteorCount > kMaxMeteors || d.m_Launched > d.m_MeteorCount || d.m_FakeCount > kMaxMeteors) return false;
  if (d.m_ReplayMark > 1) return false;
  for (uint32_t i = 0; i < kMaxMeteors; ++i) {
    // Order entries are used as indices. Slots beyond the current counts are checked as well, and
    // the zeros or start values they hold pass.
    if (d.m_LaunchOrder[i] < 0 || d.m_LaunchOrder[i] >= static_cast<int32_t>(kMaxMeteors)) return false;
    if (d.m_FakeOrder[i] < 0 || d.m_FakeOrder[i] >= static_cast<int32_t>(kMaxMeteors)) return false;
    if (d.m_FakeState[i] < kFake_Waiting || d.m_FakeState[i] > kFake_Done) return false;
    const float kFloats[] = {d.m_Start[i][0],        d.m_Start[i][1],        d.m_Velocity[i][0],
                             d.m_Velocity[i][1],     d.m_Delays[i],          d.m_FakeStart[i][0],
                             d.m_FakeStart[i][1],    d.m_FakeEnd[i][0],      d.m_FakeEnd[i][1],
                             d.m_FakePosition[i][0], d.m_FakePosition[i][1], d.m_FakeLaunchTime[i],
                             d.m_FakeDelays[i]};
    for (float f : kFloats)
      if (!std::isfinite(f)) return false;
  }
  for (uint32_t i = 0; i < 2; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  for (const RandLatch& r : d.m_Randoms)
    if (r.m_Ready > 1 || !std::isfinite(r.m_Value)) return false;
  // The integer counts are not tested here because StartStrike and ResetMeteors bound them on use.
  // A new float in the block needs its place in one of these lists.
  const Tweaks& t = d.m_Tweaks;
  const float kTweaks[] = {t.m_LaunchDelay, t.m_MinDelay,         t.m_MaxDelay,
                           t.m_MinFakeDelay, t.m_MaxFakeDelay,    t.m_InitialSpeed,
                           t.m_FakeTimeToImpact, t.m_FakeWaterLevelOffset, t.m_ResetDelay,
                           t.m_EventWaveSize, t.m_EventWaveSpeed, d.m_NextTime, d.m_NextFakeTime};
  for (float f : kTweaks)
    if (!std::isfinite(f)) return false;
  return true;
}

bool RandomStrikeGadget::IsValidChain(const uint8_t* pIn) {
  // The block is large: check it in place of a copy on the stack.
  auto pOwn = std::make_unique<RandomStrikeData>();
  // Copied out because the incoming bytes need not be aligned for the struct. The input must hold
  // this class's block followed directly by the base block; no length is passed to check that.
  std::memcpy(pOwn.get(), pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(*pOwn) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(RandomStrikeGadget, BaseGadget, m_StrikeLd)

uint32_t RandomStrikeGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "RandomStrikeGadget", &m_StrikeLd, pIn, kOwnDataSize);
  // The hint lies outside the restored block and would otherwise skip ready numbers at the front
  // of the new stock.
  m_uFirstReadyHint = 0;
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

// Offsets count through the chained blocks, so the part beyond this class's block is handed on
// reduced by its size.
std::string RandomStrikeGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "RandomStrikeGadget";
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

// The text for this block comes before the base's, in the same order as the data itself.
void RandomStrikeGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_StrikeLd, kOwnDataSize) + strBase;
}
