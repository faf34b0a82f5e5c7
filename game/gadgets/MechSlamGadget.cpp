/*
 * Runs a held, then dropped or immediate, melee slam as a state machine that takes one switch pass
 * per update. Select reads the two hold times and arms Ready; a permitted fire press books the
 * deployment and starts the hold. On the ground the hold leads straight to the slam, in the air to
 * a forced fall that ends in the slam or in the sea. The states share m_Timer, an absolute time in
 * the params' clock, and m_SlamDue, which keeps the punch to one per slam. The logical block is
 * saved ahead of PunchGadget's and restored after checks on both.
 */
#include "game/gadgets/MechSlamGadget.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"

static const GUID CLSID_MechSlamGadget = {0xF25B0E9B, 0x0602, 0x426B, {0x91, 0x2D, 0xB1, 0x29, 0xF7, 0xCA, 0xC2, 0x5B}};
static const QebClassInfo s_MechSlamGadgetInfo = {"MechSlamGadget", 0, sizeof(MechSlamGadget), &CLSID_MechSlamGadget,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MechSlamGadget::c_class(&s_MechSlamGadgetInfo, &PunchGadget::c_class, &QebCreateTracked<MechSlamGadget>,
                                     kCategoryEntity, nullptr);

namespace MechSlamGadgetLocal {
// The owner is told of the slam this long before the hold ends on the
// ground, and this close above the land while dropping.
constexpr float kSoonOnGround = 0.15f;
constexpr float kSoonAboveLand = 100.0f;
constexpr float kSurfaceSearch = 10000.0f;
}  // namespace MechSlamGadgetLocal

// Clearing the whole struct also gives the three padding bytes a defined value, and 0 is
// kSlam_Ready.
MechSlamGadget::MechSlamGadget() { std::memset(&m_SlamLd, 0, sizeof(m_SlamLd)); }

void MechSlamGadget::Select(GadgetParams* pParams) {
  PunchGadget::Select(pParams);
  ReadTweakValue("DropHoldTime", m_fDropHoldTime);
  ReadTweakValue("PunchHoldTime", m_fPunchHoldTime);
  // A thinking player does not wait for the holds.
  if (IsInSimulation()) m_fDropHoldTime = m_fPunchHoldTime = 0.0f;
  m_SlamLd.m_SlamDue = 0;
  m_SlamLd.m_State = kSlam_Ready;
  // The charge's screen effects are loaded when a slam is deployed.
  LoadScreenEffects(nullptr);
}

void MechSlamGadget::Deselect(GadgetParams* pParams) {
  // The range covers Holding, Dropping and Slamming, so a slam cut short by deselection still
  // reports completion. It relies on the order of the SlamState enumerators.
  if (m_SlamLd.m_State >= kSlam_Holding && m_SlamLd.m_State <= kSlam_Slamming) {
    OnCompletion();
    m_SlamLd.m_State = kSlam_Done;
  }
  PunchGadget::Deselect(pParams);
}

void MechSlamGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  SlamData& d = m_SlamLd;
  const float t = rParams.m_Time;
  const GadgetBoolSet& o = rParams.m_OwnerFlags;
  // Both ways into the slam, from the hold and from the fall, share this step. It only arms the
  // punch; the punch itself is thrown by the Slamming case on the next update.
  const auto slamOnGround = [&] {
    d.m_SlamDue = 1;
    d.m_State = kSlam_Slamming;
    d.m_Timer = t + m_fPunchHoldTime;
  };
  switch (d.m_State) {
    case kSlam_Ready:
      if (!o.Get(GadgetParams::kOwner_FirePermitted) || (GetInputState(kInput_Fire) & 0xA0) == 0) break;
      // The press is consumed before CanDeploy is asked, so a refused press is used up.
      m_Ld.m_Input.Consume(kInput_Fire);
      if (!CanDeploy(rParams)) break;
      // Booking happens at the start of the hold, so a drop that ends in the sea has already been
      // booked.
      BookDeployment();
      {
        const XVector2f c = GetTargetCentreFor(rParams);
        SetupExplosionDesc(c.x, c.y, true);
      }
      d.m_Timer = t + m_fDropHoldTime;
      rParams.m_RequestFlags.Set(6, true);
      rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
      d.m_State = kSlam_Holding;
      // The charge's screen effects (up to five), when the gadget names any.
      if (!IsInSimulation() && m_pPostProcessDatum != nullptr &&
          m_pPostProcessDatum->FindChild("ChargeEffect1") != nullptr) {
        LoadScreenEffects("ChargeEffect");
        StartScreenEffects();
      }
      break;
    case kSlam_Holding:
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
      rParams.m_InputFlags.Set(17, false);
      rParams.m_StateFlags.Set(7, false);
      // With a hold of 1.0 begun at time 10, m_Timer is 11 and a standing owner gets the request
      // from about 10.85 on.
      if (o.Get(GadgetParams::kOwner_OnGround) && d.m_Timer <= t + MechSlamGadgetLocal::kSoonOnGround)
        rParams.m_RequestFlags.Set(kRequest_SlamSoon, true);
      if (t >= d.m_Timer) {
        rParams.m_StateFlags.Set(7, true);
        if (o.Get(GadgetParams::kOwner_OnGround)) {
          slamOnGround();
        } else {
          rParams.m_RequestFlags.Set(6, true);
          rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
          XVector2f force{0.0f, 0.0f};
          ReadTweakVector("SlamDropForce", force);
          const int32_t iFacing = rParams.m_Input.m_Facing;
          rParams.m_RequestFlags.Set(5, true);
          // The tweak force is written for facing 1: an x of 50 goes out as 50 there, as -50 for
          // facing 0 and as 0 for other facings. The y part is the same for each.
          rParams.m_OutForceX = iFacing == 0 ? -force.x : (iFacing == 1 ? force.x : 0.0f);
          rParams.m_OutForceY = force.y;
          rParams.m_InputFlags.Set(7, false);
          rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
          d.m_State = kSlam_Dropping;
        }
      }
      break;
    case kSlam_Dropping: {
      rParams.m_InputFlags.Set(17, false);
      if (o.Get(GadgetParams::kOwner_InSea)) {
        // The sea takes the mech: no slam.
        d.m_State = kSlam_Completing;
      } else if (!o.Get(GadgetParams::kOwner_Falling) && !o.Get(GadgetParams::kOwner_Jumping) &&
                 o.Get(GadgetParams::kOwner_OnGround)) {
        // Landing needs the ground flag with both Falling and Jumping clear. This state has no
        // time limit; it lasts until landing, the sea or deselection.
        slamOnGround();
      }
      // Close above the land the owner is told the slam is coming.
      if (WS_System* pWorld = WS_System::PeekInstance()) {
        // The params' y runs opposite to the world's, so -m_PosY minus the search length looks
        // straight down. A negative distance is taken as no land found.
        const float fX = rParams.m_PosX, fY = -rParams.m_PosY;
        const float fDist = pWorld->GetCollisionManager().FindFirstSolidOnLine(
            fX, fY, fX, fY - MechSlamGadgetLocal::kSurfaceSearch);
        if (fDist >= 0.0f && fDist < MechSlamGadgetLocal::kSoonAboveLand)
          rParams.m_RequestFlags.Set(kRequest_SlamSoon, true);
      }
      break;
    }
    case kSlam_Slamming:
      // The punch comes before the timer test, so it is thrown even when the punch hold is zero.
      if (d.m_SlamDue != 0) {
        if (!IsInSimulation()) LoadPostProcessEffects();
        Punch(rParams, true);
        d.m_SlamDue = 0;
      }
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
      if (t >= d.m_Timer) d.m_State = kSlam_Completing;
      break;
    case kSlam_Completing:
      OnCompletion();
      d.m_State = kSlam_Done;
      break;
    case kSlam_Done:
      break;
    default:
      Report(__LINE__, "0 && \"Invalid MechSlamGadget state\"");
      break;
  }
  // This is the state after the switch: the update that ends a hold on the ground puts out
  // kSlam_Slamming, not kSlam_Holding.
  rParams.m_OutIndex = d.m_State;
}

// ---- logical data ----

bool MechSlamGadget::IsValidData(const SlamData& d) {
  // A NaN timer would make each "t >= m_Timer" test false and leave the hold without an end, so
  // the timer must be finite.
  return d.m_State >= kSlam_Ready && d.m_State < kSlam_Max && std::isfinite(d.m_Timer) && d.m_SlamDue <= 1;
}

FLOW_DATA_DEFINE_CHAIN(MechSlamGadget, PunchGadget, m_SlamLd)
FLOW_DATA_DEFINE_NAMES(MechSlamGadget, PunchGadget, m_SlamLd)

uint32_t MechSlamGadget::RestoreData(const uint8_t* pIn) {
  // The bytes are copied into a local struct first, since pIn carries no promise of alignment and
  // m_SlamLd must stay untouched if a check fails.
  SlamData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !PunchGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "MechSlamGadget", &m_SlamLd, pIn, kOwnDataSize);
  return kOwnDataSize + PunchGadget::RestoreData(pIn + kOwnDataSize);
}
