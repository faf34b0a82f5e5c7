/*
 * Lets the player aim, turn and place a beam through a four-step state machine: Start, Targeting,
 * Finish, Done. UpdateGadget runs the current step; while targeting, the beam's corners are
 * rebuilt and tested before the target helper is asked for a confirmed choice, and an accepted
 * choice goes to PlaceGirder. State that is saved, restored and checksummed lives in m_GirderLd,
 * while the preview record belongs to the destruction manager. Game steps merely raise sound
 * flags, which LogicUpdate plays, and GraphicalUpdate keeps the preview on the cursor. Select must
 * come first, since it reads the tuning and switches the placement checks on.
 */
#include "game/gadgets/GirderGadget.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/effects/EffectsMan.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetKindData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_GirderGadget = {
    0xF1E7A73A, 0xF738, 0x4271, {0x91, 0x9E, 0x79, 0xC2, 0x53, 0x37, 0x26, 0x1A}};

static const QebClassInfo s_GirderGadgetInfo = {
    "GirderGadget", 0, sizeof(GirderGadget), &CLSID_GirderGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass GirderGadget::c_class(&s_GirderGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<GirderGadget>,
                                   kCategoryEntity, nullptr);

namespace GirderGadgetLocal {
// The order must match the Input enum in the class, because UpdateTargeting looks channels up by
// kInput_ values and not by name.
const char* const kInputNames[GirderGadget::kNumGirderInputs] = {"GirderRotateLeft", "GirderRotateRight",
                                                                 "FuseNext", "ZarnFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, GirderGadget::kNumGirderInputs);
const char* const kLinkName = "GirderGadget";
const char* const kRejectSound = "Zarns/HUD/Crafting_Reject";
constexpr int32_t kPlacedInterest = 9;
constexpr uint8_t kPressedBits = 0xA0;
constexpr float kPi = 3.14159265358979323846f;

struct GirderVec {
  float x, y;
};
struct GirderSeg {
  GirderVec a, b;
};
// Whether two segments cross with both parameters within 0..1; parallel
// segments never count.
bool GirderSegmentsCross(const GirderSeg& s, const GirderSeg& t) {
  // Solves s.a + u*r = t.a + v*q. For s from (0,0) to (2,0) and t from (1,-1) to (1,1), det is 4
  // and u and v are both 0.5, so they cross.
  const float rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
  const float qx = t.b.x - t.a.x, qy = t.b.y - t.a.y;
  const float det = rx * qy - ry * qx;
  if (det == 0.0f) return false;
  const float dx = t.a.x - s.a.x, dy = t.a.y - s.a.y;
  const float u = (dx * qy - dy * qx) / det;
  const float v = (dx * ry - dy * rx) / det;
  return u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f;
}
// The segment crosses one of the box's four edges (a segment wholly inside
// crosses none).
bool GirderSegmentHitsBox(const GirderSeg& s, const CollisionRect& r) {
  const GirderSeg edges[4] = {{{r.left, r.bottom}, {r.left, r.top}},
                              {{r.right, r.bottom}, {r.right, r.top}},
                              {{r.left, r.bottom}, {r.right, r.bottom}},
                              {{r.left, r.top}, {r.right, r.top}}};
  for (const GirderSeg& e : edges)
    if (GirderSegmentsCross(s, e)) return true;
  return false;
}
// Borders count as inside, so a point on the edge shared by two cells belongs to both of them.
bool GirderContains(const CollisionRect& r, float x, float y) {
  return x >= r.left && x <= r.right && y >= r.bottom && y <= r.top;
}
// Cuts a rectangle into quadrants while it holds collision, down to depth
// 0, where it is kept.
void GirderCollectCells(const CollisionRect& r, int32_t iDepth, CollisionRect* pOut, int32_t& rCount) {
  // Empty quadrants are dropped here with all their children, so a beam over open air costs one
  // query. Starting at depth 3 there can be 4 * 4 * 4 = 64 leaves, which is exactly kMaxCells;
  // raising kCollectDepth without kMaxCells would drop cells without notice.
  if (!LandscapeCollisionMask::AnySolidIn(r)) return;
  if (iDepth <= 0) {
    if (rCount < GirderGadget::kMaxCells) pOut[rCount++] = r;
    return;
  }
  const float mx = (r.left + r.right) * 0.5f, my = (r.top + r.bottom) * 0.5f;
  // The initialiser order is left, top, right, bottom, with top the larger y.
  GirderCollectCells({r.left, r.top, mx, my}, iDepth - 1, pOut, rCount);
  GirderCollectCells({mx, r.top, r.right, my}, iDepth - 1, pOut, rCount);
  GirderCollectCells({r.left, my, mx, r.bottom}, iDepth - 1, pOut, rCount);
  GirderCollectCells({mx, my, r.right, r.bottom}, iDepth - 1, pOut, rCount);
}
// The girders the world holds: the baked ones (a preview is not a girder).
uint32_t GirderBakedCount(const WS_DestructionManager& dm) {
  // Counting stops at the first empty slot, so this relies on the manager filling its slots from 0
  // without gaps. Live previews in between are passed over.
  uint32_t n = 0;
  for (uint32_t i = 0; i < WS_DestructionManager::kMaxGirders; ++i) {
    const WS_DMGirder* g = dm.GetGirder(i);
    if (g == nullptr) break;
    if (g->desc.state == WS_DMGirderDesc::kStateBaked) ++n;
  }
  return n;
}
// Gives null while there is no world system; callers check for it and then go without the girder
// limit, the preview or the bake.
WS_DestructionManager* GirderWorld() {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr ? &pWorld->GetDestructionManager() : nullptr;
}
}  // namespace GirderGadgetLocal

GirderGadget::GirderGadget() {
  // Zeroing the whole block also gives the pad bytes a known value, which matters because the
  // block is handed to the checksum by address and size. Clear comes afterwards so that what it
  // writes is not wiped.
  std::memset(&m_GirderLd, 0, sizeof(m_GirderLd));
  m_GirderLd.m_Input.Clear();
  m_GirderLd.m_PreviewEnabled = 1;
  // One step and a maximum of two already meet the index rules in IsValidData, so the block can be
  // checked before the first Select.
  m_GirderLd.m_AngleIndex = m_GirderLd.m_AngleSteps = 1;
  m_GirderLd.m_AngleIndexMax = 2;
  m_GirderLd.m_Type = kGirder_Normal;
}

GirderGadget::~GirderGadget() {
  // The link holds a plain pointer to this gadget, so it must be gone before the object is.
  // OnRemoved clears the flag when it has already done this.
  if (m_bLinkRegistered)
    LogicalGuiInput::UnregisterLink(GirderGadgetLocal::kLinkName, m_GirderLd.m_InputLinkKey);
}

void GirderGadget::OnRemoved() {
  RemovePreview();
  if (m_bLinkRegistered) {
    LogicalGuiInput::UnregisterLink(GirderGadgetLocal::kLinkName, m_GirderLd.m_InputLinkKey);
    m_bLinkRegistered = false;
  }
  BaseGadget::OnRemoved();
}

void GirderGadget::Initialize() {
  BaseGadget::Initialize();
  m_GirderLd.m_State = kGirderState_Start;
  // One girder gadget per manager: its link has the gadget's number.
  m_GirderLd.m_InputLinkKey = m_Ld.m_InputLinkKey;
  // The flag keeps a second Initialize from registering twice. A simulated gadget takes no GUI
  // input and so has no link.
  if (!IsInSimulation() && !m_bLinkRegistered) {
    LogicalGuiInput::RegisterLink(GirderGadgetLocal::kLinkName, m_GirderLd.m_InputLinkKey,
                                        &GirderGadget::OnGirderGuiInput, this);
    m_bLinkRegistered = true;
  }
}

// Starts a fresh placement: state, tuning, angle and preview flags are set anew, so the same
// gadget can place another beam after an earlier one.
void GirderGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  GirderData& d = m_GirderLd;
  d.m_State = kGirderState_Start;
  // TestPlacement compares this with zero alone; while it is zero, the bounds, water, object and
  // land tests are skipped.
  d.m_ChecksEnabled = kChecksEnabled;
  std::string strType;
  ReadTweakText("Type", strType);
  const int32_t iNamed =
      strType == "Normal" ? kGirder_Normal : (strType == "Wide" ? kGirder_Wide : kGirderMax);
  int32_t iType = iNamed;
  // Only "Normal" and "Wide" name a kind of beam; anything else is
  // reported and falls back to the normal beam, so that no beam of an
  // unknown type reaches the world or the wire.
  if (iType != kGirder_Normal && iType != kGirder_Wide) {
    Report(__LINE__, "m_Ld.m_Type != XGirderGeomSet::GirderTypeEnum::kGirderMax");
    iType = kGirder_Normal;
  }
  d.m_Type = iType;
  ReadTweakText("RotateSound", m_strRotateSound);
  ReadTweakValue("Height", d.m_HalfHeight);
  ReadTweakValue("Width", d.m_HalfLength);
  ReadTweakValue("AltWidth", d.m_AltHalfLength);
  uint32_t uAngles = d.m_AngleSteps;
  ReadTweakUInt("Angles", uAngles);
  // No steps would make the angle step a division by zero: one step at least.
  if (uAngles == 0) uAngles = 1;
  // The upper limit is the same 360 that IsValidData accepts, so a block written after Select
  // passes that check when it is restored.
  if (uAngles > 360) uAngles = 360;
  d.m_AngleSteps = uAngles;
  // The index runs through the half turn twice, first with the normal length and then with the
  // alternative one. With 8 angles, 1 to 8 are normal and 9 to 16 alternative.
  d.m_AngleIndexMax = 2 * uAngles;
  ReadTweakValue("PlacementRadius", d.m_PlacementRadius);
  ReadTweakValue("CameraMoveDelayAfterPlace", m_fCameraMoveDelayAfterPlace);
  d.m_PreviewEnabled = 1;
  m_bPlaced = false;
  m_pPreview = nullptr;
  if (pParams != nullptr) ClearMoveFlags(*pParams, false);
  // Indices start at 1, not 0, so the beam begins one step round: with 8 angles that is 22.5
  // degrees.
  d.m_AngleIndex = 1;
  d.m_CurrentHalfLength = d.m_HalfLength;
  // Initialize merely registers the link; here it joins the gadget node, and Deselect takes it off
  // again.
  if (!IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, GirderGadgetLocal::kLinkName,
                                     d.m_InputLinkKey);
}

void GirderGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  // Without this, GraphicalUpdate could make a new preview after RemovePreview has taken the old
  // one away.
  m_GirderLd.m_PreviewEnabled = 0;
  // With a release time of zero, the wait in UpdateGadget no longer holds the camera activity
  // back.
  m_GirderLd.m_CameraReleaseTime = 0.0f;
  RemovePreview();
  EndTargeting();
  if (!IsInSimulation()) {
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, GirderGadgetLocal::kLinkName,
                                          m_GirderLd.m_InputLinkKey);
  }
  if (pParams != nullptr) ClearMoveFlags(*pParams, true);
}

void GirderGadget::CancelHelpers() {
  BaseGadget::CancelHelpers();
  EndTargeting();
}

void GirderGadget::OnTurnEnding() {
  // A gadget that is already Done has ended its targeting, so the pose and the turn statistics are
  // not touched a second time.
  if (m_GirderLd.m_State != kGirderState_Done) EndTargeting();
}

// Goes straight to Done from whatever state the gadget is in, without placing a beam. Cancelling,
// deselecting, damage and the end of the turn all come through here.
void GirderGadget::EndTargeting() {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  ResetOwnerPose();
  if (!IsInSimulation()) {
    BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (pStats != nullptr && pStats->IsEquipInUse()) pStats->SetEquipInUse(false);
  }
  m_GirderLd.m_State = kGirderState_Done;
}

// Moves one state on, in the order of the enum. Calling it in Done, or with a value outside the
// enum, is reported and leaves the state as it was.
void GirderGadget::AdvanceState(float) {
  int32_t& s = m_GirderLd.m_State;
  if (s >= kGirderState_Start && s < kGirderState_Done)
    ++s;
  else
    Report(__LINE__, "Unknown Girder State!");
}

// Writes bSet into the three move flags, so in spite of its name it sets them when given true.
void GirderGadget::ClearMoveFlags(GadgetParams& rParams, bool bSet) {
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, bSet);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, bSet);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, bSet);
}

void GirderGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  GirderData& d = m_GirderLd;
  // Comes before the switch so that an owner in the sea finishes in this same tick. No beam
  // results, because PlaceGirder is called from UpdateTargeting alone.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) d.m_State = kGirderState_Finish;
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  switch (d.m_State) {
    case kGirderState_Start:
      UpdateStart(rParams);
      break;
    case kGirderState_Targeting:
      UpdateTargeting(rParams);
      break;
    case kGirderState_Finish:
      UpdateFinish(rParams);
      if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
      // UpdateFinish sets the move flags and this clears them again, so the order decides what the
      // flags hold when the tick ends.
      ClearMoveFlags(rParams, false);
      break;
    case kGirderState_Done:
      ResetOwnerPose();
      break;
    default:
      Report(__LINE__, "Unknown Girder State!");
      break;
  }
  // Once the camera may leave the beam, and the player has acted, the
  // activity goes.
  if (!IsInSimulation() && m_GirderLd.m_State == kGirderState_Done &&
      rParams.m_Time > m_GirderLd.m_CameraReleaseTime) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (pStats != nullptr && pStats->HasPlayerActed() && HasActivity()) RemoveActivity();
  }
}

void GirderGadget::UpdateStart(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  // The gadget stays in Start and tries again next tick until the helper is set up.
  if (m_pTargetHelper == nullptr || !m_pTargetHelper->IsSetUp()) return;
  // The helper asks m_Callback whether a target is valid, and the callback answers with the stored
  // result of the last TestPlacement.
  m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), false);
  AdvanceState(rParams.m_Time);
  ClearMoveFlags(rParams, false);
}

void GirderGadget::UpdateTargeting(GadgetParams& rParams) {
  using namespace GirderGadgetLocal;
  GirderData& d = m_GirderLd;
  TargetHelper* pHelper = m_pTargetHelper;
  if (pHelper == nullptr) return;
  if (pHelper->IsCancelled()) Deselect(&rParams);
  const float fTargetX = pHelper->GetTargetX(), fTargetY = pHelper->GetTargetY();
  d.m_PlaceX = fTargetX;
  // The place position holds y negated; PlaceGirder negates it back where it needs the world
  // value.
  d.m_PlaceY = -fTargetY;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // With a second or less on the turn clock, or once damage was taken this turn, the placement is
  // given up.
  if ((pStats != nullptr && pStats->GetTurnTime() <= 1.0f) || IsDamageTakenThisTurn()) {
    EndTargeting();
    return;
  }
  // Rotation: right (or "FuseNext") steps the index down, left steps it up,
  // each wrapping round.
  const bool bRight = (d.m_Input.GetState(kInput_RotateRight) & kPressedBits) != 0 ||
                      (d.m_Input.GetState(kInput_FuseNext) & kPressedBits) != 0;
  // Right wins when both directions are pressed, so one tick turns the beam by one step at most.
  const bool bLeft = !bRight && (d.m_Input.GetState(kInput_RotateLeft) & kPressedBits) != 0;
  if (bRight) {
    // With 8 angles the index runs from 1 to 16: right from 1 goes to 16, and left from 16 goes
    // back to 1.
    d.m_AngleIndex = d.m_AngleIndex <= 1 ? d.m_AngleIndexMax : d.m_AngleIndex - 1;
    // Consuming the input keeps one press from turning the beam again on the next tick.
    d.m_Input.Consume(kInput_RotateRight);
    d.m_Input.Consume(kInput_FuseNext);
  } else if (bLeft) {
    d.m_AngleIndex = d.m_AngleIndex >= d.m_AngleIndexMax ? 1 : d.m_AngleIndex + 1;
    d.m_Input.Consume(kInput_RotateLeft);
  }
  if (bRight || bLeft) {
    d.m_RotateSoundPending = 1;
    d.m_SoundX = fTargetX;
    d.m_SoundY = fTargetY;
  }
  // The order is fixed: TestPlacement reads the corners made here, and its result must be stored
  // before the helper's UpdateTargeting, which may ask for it through the callback.
  UpdateGeometry(fTargetX, fTargetY);
  d.m_PlacementValid = TestPlacement(fTargetX, fTargetY) ? 1 : 0;
  UpdateOwnerPose(rParams);
  // A gadget chained under another may deploy in the air; otherwise the owner has to stand on the
  // ground.
  const bool bDeployable =
      CanDeploy(rParams) && (IsChainedSubGadget() || rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround));
  if (bDeployable) {
    // The helper is updated first, whatever the validity, so its selection keeps running over a
    // bad spot. With the operands swapped it would get no update there.
    if (pHelper->UpdateTargeting() && d.m_PlacementValid != 0) {
      if (pHelper->IsCancelled()) {
        EndTargeting();
      } else {
        // The watcher hears of the deployment before the base's own report.
        if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
        OnDeployed();
        TallyDeployment();
        // Moving on to Finish before placing means the next tick runs UpdateFinish and cannot
        // place a second beam.
        AdvanceState(rParams.m_Time);
        PlaceGirder(rParams);
        if (!IsInSimulation())
          if (StatsMan* pStatsMan = StatsMan::GetInstance()) pStatsMan->AddGirderPlaced(1);
      }
    } else if (pHelper->IsInvalidSelection()) {
      d.m_RejectSoundPending = 1;
    }
  }
  pHelper->UpdateHudCursor();
  ClearMoveFlags(rParams, false);
}

// Turns the angle index into an angle, a half length and four corners. TestPlacement, MakeDesc and
// the preview use what is stored here, so it must run after each change of index or target.
void GirderGadget::UpdateGeometry(float fX, float fY) {
  GirderData& d = m_GirderLd;
  const uint32_t n = d.m_AngleSteps != 0 ? d.m_AngleSteps : 1;
  const float fStep = GirderGadgetLocal::kPi / static_cast<float>(n);
  float a = 0.0f, L = 0.0f;
  // With 8 steps, index 10 gives (10 - 8) * 22.5 = 45 degrees at the alternative length, while
  // index 2 gives the same angle at the normal one.
  if (d.m_AngleIndex > n) {
    a = static_cast<float>(d.m_AngleIndex - n) * fStep;
    L = d.m_AltHalfLength;
    // The type follows the length because MakeDesc sends it as the texture index. The other branch
    // turns it back, so the beam can be rotated through both halves again and again.
    if (d.m_Type == kGirder_Normal) d.m_Type = kGirder_NormalAlt;
    if (d.m_Type == kGirder_Wide) d.m_Type = kGirder_WideAlt;
  } else {
    a = static_cast<float>(d.m_AngleIndex) * fStep;
    L = d.m_HalfLength;
    if (d.m_Type == kGirder_NormalAlt) d.m_Type = kGirder_Normal;
    if (d.m_Type == kGirder_WideAlt) d.m_Type = kGirder_Wide;
  }
  const float H = d.m_HalfHeight;
  const float s = XMath::Sin(a), c = XMath::Cos(a);
  // Corners go round the beam: 0 to 1 is the long side of 2 * L, and 0 to 3 the short side of 2 *
  // H. At 90 degrees corner 0 is (x - H, y - L) and corner 1 is (x - H, y + L). TestPlacement
  // depends on this order.
  const float corners[4][2] = {{fX - s * H - c * L, fY + c * H - s * L},
                               {fX - s * H + c * L, fY + c * H + s * L},
                               {fX + s * H + c * L, fY - c * H + s * L},
                               {fX + s * H - c * L, fY - c * H - s * L}};
  std::memcpy(d.m_Corners, corners, sizeof(corners));
  d.m_CurrentHalfLength = L;
  d.m_Angle = a * 180.0f / GirderGadgetLocal::kPi;
}

// Runs the cheap refusals first and the land sampling last. It uses the centre for the distance
// test alone; everything else reads m_Corners, so UpdateGeometry must have run for the same
// position.
bool GirderGadget::TestPlacement(float fX, float fY) {
  using namespace GirderGadgetLocal;
  const GirderData& d = m_GirderLd;
  if (const WS_DestructionManager* pDM = GirderWorld();
      pDM != nullptr && GirderBakedCount(*pDM) >= kMaxGirders)
    return false;
  if (MatchSpec::IsAlive() && MatchSpec::GetGirderRestriction()) {
    if (const ZarnTracker* pTracker = ZarnTracker::GetInstance()) {
      const CollisionVec2 z = pTracker->GetCurrentZarnPosition();
      const float dx = z.x - fX, dy = z.y - fY;
      // Squares are compared to save a root. A beam centred exactly on the radius is still
      // allowed.
      if (dx * dx + dy * dy > d.m_PlacementRadius * d.m_PlacementRadius) return false;
    }
  }
  if (d.m_ChecksEnabled == 0) return true;
  const GirderVec c0{d.m_Corners[0][0], d.m_Corners[0][1]};
  const GirderVec c1{d.m_Corners[1][0], d.m_Corners[1][1]};
  const GirderVec c2{d.m_Corners[2][0], d.m_Corners[2][1]};
  const GirderVec c3{d.m_Corners[3][0], d.m_Corners[3][1]};
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Without turn statistics the level lies far below any world, so the water refuses nothing.
  const float fWater = pStats != nullptr ? pStats->GetWaterLevel(false) : -1.0e30f;
  for (const GirderVec& q : {c0, c1, c2, c3}) {
    if (!GirderContains(world, q.x, q.y)) return false;
    if (fWater > q.y) return false;
  }
  // Objects: the beam's long edge swept across its width, unit by unit,
  // against each nearby object's box.
  const float fLA = XMath::Sqrt((c3.x - c0.x) * (c3.x - c0.x) + (c3.y - c0.y) * (c3.y - c0.y));
  const float fLB = XMath::Sqrt((c1.x - c0.x) * (c1.x - c0.x) + (c1.y - c0.y) * (c1.y - c0.y));
  const GirderVec A =
      fLA > 0.0f ? GirderVec{(c3.x - c0.x) / fLA, (c3.y - c0.y) / fLA} : GirderVec{0.0f, 0.0f};
  const GirderVec B =
      fLB > 0.0f ? GirderVec{(c1.x - c0.x) / fLB, (c1.y - c0.y) / fLB} : GirderVec{0.0f, 0.0f};
  const GirderVec C{(c0.x + c1.x + c2.x + c3.x) * 0.25f, (c0.y + c1.y + c2.y + c3.y) * 0.25f};
  // The squared diagonal of the beam. Objects whose box centre is at least that far from the
  // beam's centre are skipped before the costly sweep.
  const float fD2 = (c2.x - c0.x) * (c2.x - c0.x) + (c2.y - c0.y) * (c2.y - c0.y);
  if (PhysicsMan* pPhysics = GetOwnerPhysicsMan()) {
    const uint32_t uCount = pPhysics->GetNumEntities();
    for (uint32_t i = 0; i < uCount; ++i) {
      PhysicsEntity* e = pPhysics->PeekEntity(i);
      if (e == nullptr || e->getTaskType() == TaskType_Land) continue;
      CollisionRect box;
      if (!GadgetEntityScan::GetWorldRect(e, box)) continue;
      const float px = (box.left + box.right) * 0.5f, py = (box.top + box.bottom) * 0.5f;
      if ((px - C.x) * (px - C.x) + (py - C.y) * (py - C.y) >= fD2) continue;
      // The end is included: a thickness of 10 gives 11 lines, the last one on the far long edge.
      for (float j = 0.0f; j <= fLA; j += 1.0f) {
        const GirderSeg seg{{c0.x + j * A.x, c0.y + j * A.y}, {c1.x + j * A.x, c1.y + j * A.y}};
        if (GirderSegmentHitsBox(seg, box)) return false;
      }
    }
  }
  // Land: only the cells of the bounding box that hold collision are
  // sampled, at unit steps along both axes of the beam.
  CollisionRect bounds{c0.x, c0.y, c0.x, c0.y};
  for (const GirderVec& q : {c1, c2, c3}) {
    bounds.left = q.x < bounds.left ? q.x : bounds.left;
    bounds.right = q.x > bounds.right ? q.x : bounds.right;
    bounds.bottom = q.y < bounds.bottom ? q.y : bounds.bottom;
    bounds.top = q.y > bounds.top ? q.y : bounds.top;
  }
  CollisionRect cells[kMaxCells];
  int32_t iCells = 0;
  GirderCollectCells(bounds, kCollectDepth, cells, iCells);
  // No collision anywhere in the bounding box means there is no land to meet, so the sampling is
  // skipped.
  if (iCells == 0) return true;
  CollisionRect rowCells[kMaxCells];
  for (float j = 0.0f; j < fLA; j += 1.0f) {
    const GirderVec S{c0.x + j * A.x, c0.y + j * A.y};
    const GirderSeg row{S, {S.x + fLB * B.x, S.y + fLB * B.y}};
    int32_t iRow = 0;
    // Narrows the cells to those this row crosses. The start point is tested too, because a row
    // lying wholly inside a cell crosses none of its edges.
    for (int32_t k = 0; k < iCells; ++k)
      if (GirderSegmentHitsBox(row, cells[k]) || GirderContains(cells[k], S.x, S.y))
        rowCells[iRow++] = cells[k];
    if (iRow == 0) continue;
    for (float i = 0.0f; i < fLB; i += 1.0f) {
      const float qx = S.x + i * B.x, qy = S.y + i * B.y;
      for (int32_t k = 0; k < iRow; ++k) {
        if (!GirderContains(rowCells[k], qx, qy)) continue;
        if (LandscapeCollisionMask::IsSolidAtWorld(std::floor(qx), std::floor(qy))) return false;
        // The mask is asked by world position, not by cell, so one containing cell is enough and
        // further ones would repeat the same query.
        break;
      }
    }
  }
  return true;
}

// Describes the beam from the stored angle, length, type and validity; the caller gives the
// position alone. Width and height are half extents.
WS_DMGirderDesc GirderGadget::MakeDesc(float fX, float fY, bool bPreview) const {
  const GirderData& d = m_GirderLd;
  WS_DMGirderDesc desc;
  std::memset(&desc, 0, sizeof(desc));
  desc.x = fX;
  desc.y = fY;
  desc.z = 0.0f;
  desc.width = d.m_CurrentHalfLength;
  desc.height = d.m_HalfHeight;
  const bool bValid = d.m_PlacementValid != 0;
  // An invalid spot gives full red and a valid one none, which is how the preview shows whether
  // the beam may be placed here.
  desc.r = bValid ? 0.0f : 1.0f;
  desc.a = 1.0f;
  desc.angle = d.m_Angle;
  desc.textureIndex = d.m_Type;
  // The state separates a preview from a real beam: GirderBakedCount counts baked records and
  // leaves live ones out of the limit.
  desc.state = bPreview ? WS_DMGirderDesc::kStateLive : WS_DMGirderDesc::kStateBaked;
  return desc;
}

// Called once the choice is confirmed and valid. It starts the pose, camera, particle and sound,
// then bakes the beam unless the network layer takes it over.
void GirderGadget::PlaceGirder(GadgetParams& rParams) {
  GirderData& d = m_GirderLd;
  StartOwnerFirePose();
  // The camera looks at the new beam for a while (it does not hold the turn).
  if (!IsInSimulation()) CreateActivity();
  SetTrackPosition(d.m_PlaceX, -d.m_PlaceY);
  SetActivityInterest(GirderGadgetLocal::kPlacedInterest);
  const float afAt[2] = {d.m_PlaceX, d.m_PlaceY};
  if (!IsInSimulation()) {
    std::string strEffect;
    if (ReadTweakText("PlaceGirderPFX", strEffect) && !strEffect.empty())
      if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
        const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        pEffects->SpawnTransientParticle(strEffect.c_str(), 16, afAt, afColour);
      }
  }
  d.m_PlaceSoundPending = 1;
  d.m_SoundX = d.m_PlaceX;
  d.m_SoundY = d.m_PlaceY;
  ClearMoveFlags(rParams, true);
  // The beam goes where the preview shows it: the cursor in world
  // coordinates. The preview record is made here when no drawn frame has
  // made one, so that a run without rendering bakes the same girder.
  const float fX = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetX() : d.m_PlaceX;
  const float fY = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetY() : -d.m_PlaceY;
  const WS_DMGirderDesc desc = MakeDesc(fX, fY, false);
  // When OnGirderPlaced returns true, the local bake is skipped.
  if (!IsInSimulation() && !NetGame::OnGirderPlaced(rParams.m_Time, &desc)) {
    if (WS_DestructionManager* pDM = GirderGadgetLocal::GirderWorld()) {
      if (m_pPreview == nullptr) m_pPreview = pDM->Add(rParams.m_Time, MakeDesc(fX, fY, true));
      if (m_pPreview != nullptr) pDM->BakeGirder(rParams.m_Time, desc);
    }
  }
  // Keeps GraphicalUpdate from making a new preview until the next Select. With the pointer also
  // dropped, the RemovePreview of a later Deselect has nothing to take out of the world.
  m_bPlaced = true;
  m_pPreview = nullptr;
  // Placed at 12.0 with a delay of 0.5, the camera activity may go once the time has passed 12.5.
  d.m_CameraReleaseTime = rParams.m_Time + m_fCameraMoveDelayAfterPlace;
}

// Lasts a single tick, because AdvanceState moves on to Done, so completion is not reported again
// from there.
void GirderGadget::UpdateFinish(GadgetParams& rParams) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  OnCompletion();
  AdvanceState(rParams.m_Time);
  ClearMoveFlags(rParams, true);
}

void GirderGadget::RemovePreview() {
  if (m_pPreview == nullptr) return;
  // The manager owns the record. If the world is already gone, the pointer is simply forgotten.
  if (WS_DestructionManager* pDM = GirderGadgetLocal::GirderWorld()) pDM->RemoveGirder(m_pPreview);
  m_pPreview = nullptr;
}

float GirderGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  if (IsInSimulation()) return fDelay;
  GirderData& d = m_GirderLd;
  // Placing and turning share this one position, so the later write counts when both sounds are
  // pending.
  const XVector2f at{d.m_SoundX, d.m_SoundY};
  if (d.m_PlaceSoundPending != 0) {
    std::string strSound;
    if (ReadTweakText("PlaceGirderSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), at);
    // Cleared even when no sound is named, or the tweak would be read again on each update.
    d.m_PlaceSoundPending = 0;
  }
  if (d.m_RotateSoundPending != 0) {
    if (!m_strRotateSound.empty()) SoundMan::PlaySoundAt(m_strRotateSound.c_str(), at);
    d.m_RotateSoundPending = 0;
  }
  if (d.m_RejectSoundPending != 0) {
    SoundMan::PlaySound(GirderGadgetLocal::kRejectSound);
    d.m_RejectSoundPending = 0;
  }
  return fDelay;
}

float GirderGadget::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = BaseGadget::GraphicalUpdate(fGraphicalTime);
  if (!IsSelected() || m_pTargetHelper == nullptr || IsInSimulation()) return fDelay;
  if (m_pPreview != nullptr) {
    const WS_DMGirderDesc desc = MakeDesc(m_pTargetHelper->GetTargetX(), m_pTargetHelper->GetTargetY(), true);
    // The whole description is replaced each drawn frame, so position, angle, length and colour
    // follow the cursor together.
    m_pPreview->desc = desc;
  } else if (!m_bPlaced && m_GirderLd.m_PreviewEnabled != 0) {
    if (WS_DestructionManager* pDM = GirderGadgetLocal::GirderWorld()) {
      // The new record starts at the origin, unturned; the next drawn frame takes the branch above
      // and moves it to the cursor.
      WS_DMGirderDesc desc = MakeDesc(0.0f, 0.0f, true);
      desc.width = m_GirderLd.m_HalfLength;
      desc.angle = 0.0f;
      const TaskMan* pTasks = TaskMan::GetInstance();
      m_pPreview = pDM->Add(pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f, desc);
    }
  }
  return fDelay;
}

void GirderGadget::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_GirderLd.m_Input.OnEvent(rEvent, GirderGadgetLocal::g_ChannelMap, "GirderGadget",
                             "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

bool GirderGadget::OnGirderGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  // The handler is static, so the gadget comes back through the pointer that Initialize gave to
  // RegisterLink.
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<GirderGadget*>(pData)->OnGuiInput(rEvent);
  return false;
}

bool GirderGadget::IsValidData(const GirderData& d) {
  for (int32_t i = 0; i < kNumGirderInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  const float afFloats[] = {d.m_PlaceX,     d.m_PlaceY,          d.m_HalfHeight,
                            d.m_HalfLength, d.m_AltHalfLength,   d.m_CurrentHalfLength,
                            d.m_Angle,      d.m_PlacementRadius, d.m_CameraReleaseTime,
                            d.m_SoundX,     d.m_SoundY};
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  for (const auto& c : d.m_Corners)
    if (!std::isfinite(c[0]) || !std::isfinite(c[1])) return false;
  // These limits protect the arithmetic and lookups that use the block: the step count is a
  // divisor and the index must stay within twice that count. With 8 steps the maximum must be 16
  // and the index 1 to 16.
  return d.m_State >= kGirderState_Start && d.m_State <= kGirderState_Done && d.m_AngleSteps >= 1 &&
         d.m_AngleSteps <= 360 && d.m_AngleIndexMax == 2 * d.m_AngleSteps && d.m_AngleIndex >= 1 &&
         d.m_AngleIndex <= d.m_AngleIndexMax && d.m_Type >= kGirder_Normal && d.m_Type < kGirderMax &&
         d.m_PreviewEnabled <= 1 && d.m_PlacementValid <= 1 && d.m_PlaceSoundPending <= 1 &&
         d.m_RotateSoundPending <= 1 && d.m_RejectSoundPending <= 1;
}

FLOW_DATA_DEFINE_CHAIN(GirderGadget, BaseGadget, m_GirderLd)

uint32_t GirderGadget::RestoreData(const uint8_t* pIn) {
  return GadgetKindData::Restore(this, "GirderGadget", m_GirderLd, &GirderGadget::IsValidData, pIn);
}

std::string GirderGadget::GetDataMemberName(uint32_t uOffset) {
  return GadgetKindData::MemberName(this, "GirderGadget", kOwnDataSize, uOffset);
}

void GirderGadget::GetChecksumText(std::string& strOut) {
  // Only m_GirderLd is passed as this class's own part; the preview pointer, the rotate sound and
  // the camera delay lie outside it.
  strOut = GadgetKindData::ChecksumText(this, &m_GirderLd, kOwnDataSize);
}
