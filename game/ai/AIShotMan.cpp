/*
 * Prepares the shots a computer player tries out: it collects enemy targets, picks the node a shot
 * leaves from and works out facing, aim, power and fuse time before a simulation plays the shot.
 * The AIShot record carries the result from step to step: ChooseLaunchNode writes node, position
 * and facing, the aiming methods derive angle, muzzle offset and power from those, and
 * PlacePhantomForShot then sets up the simulated shooter to match. BuildTargets has to run before
 * the target queries, which read the table of positions it took. Random choices draw on one shared
 * AI stream, and the scoring weights come from a record per CPU level that is filled at
 * construction.
 */
#include "game/ai/AIShotMan.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "game/ai/AICpuCharacterFile.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AIShotTestJob.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnState.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/MobileVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XVector2.h"

namespace AIShotManLocal {

// Callers carry on after a report and supply their own fallback value, so a report never stands in
// for a range or null check.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("AIShotMan", iLine, pszExpression); }

// The live vehicle a node was reached in, or null on foot.
BaseVehicle* VehicleOfNode(const AINode* pNode) {
  const VehicleMan* p = VehicleMan::GetInstance();
  return p != nullptr && pNode != nullptr && pNode->m_VehicleIndex >= 0 ? p->GetVehicle(pNode->m_VehicleIndex)
                                                                        : nullptr;
}

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// A value of the equipment's "Gadget" block; false when absent.
bool GadgetFloat(int32_t iEquip, const char* pszPath, float& fOut) {
  // fOut is written on success alone, so a caller may preload it with a default and ignore the
  // result. A negative code from ToNumber counts as failure, and an infinite or NaN number is
  // treated like an absent one.
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  if (pDatum == nullptr) return false;
  const QebScript::Datum* pGadget = pDatum->FindChild("Gadget");
  if (pGadget == nullptr) return false;
  float f = 0.0f;
  if (QebScript::ToNumber(pGadget, (std::string("?") + pszPath).c_str(), f) < 0 || !std::isfinite(f))
    return false;
  fOut = f;
  return true;
}

// A value of the equipment's own block.
bool EquipFloat(int32_t iEquip, const char* pszKey, float& fOut) {
  // Follows the same contract as GadgetFloat, but reads the equipment's own block instead of its
  // "Gadget" child: on failure fOut keeps what the caller put there.
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  float f = 0.0f;
  if (pDatum == nullptr || QebScript::ToNumber(pDatum, (std::string("?") + pszKey).c_str(), f) < 0 ||
      !std::isfinite(f))
    return false;
  fOut = f;
  return true;
}

}  // namespace AIShotManLocal

// Clears the tables first, then loads the weights, and creates the jobs last, because each job is
// handed this planner. The instance pointer is set at once, so a second planner takes over from
// the first.
AIShotMan::AIShotMan(bool bLoadFile, uint32_t uNumJobs) {
  c_pTheInstance = this;
  for (AIShotScore& s : m_CPUScore) s.Clear();
  // Nothing is read yet, and the third and fourth values start at 1 because they are multipliers:
  // equipment without those keys is left unscaled.
  for (EquipScoring& e : m_EquipScoring) e = EquipScoring{false, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  for (Target& t : m_Targets) t = Target{nullptr, 0.0f, 0.0f};
  for (AIShot& s : m_GoodShots) s.Reset();
  for (int32_t& i : m_CandidateList) i = 0;
  m_BestSacrificialShot.Reset();
  m_BestBadShot.Reset();
  m_LastChosenShot.Reset();
  m_KeptShot.Reset();
  m_KeptSimData.Reset();
  // What Load returns lasts only until the end of this statement, so the weights are copied into
  // m_CPUScore and no pointer into the tree may be kept.
  if (bLoadFile) LoadShotScoreTweaks(QebScript::Datum::Load(kCpuCharacterPath).Get());
  bool bDebugCrafting = false;
  if (GameOptions::GetBool("AIDebugCrafting", bDebugCrafting) == S_OK) m_bDebugCrafting = bDebugCrafting;
  // Zero jobs is reported and raised to one, so the array has at least one job to work with.
  if (uNumJobs == 0) {
    AIShotManLocal::Report(__LINE__, "kMaxShotJobs > 0");
    uNumJobs = 1;
  }
  m_NumJobs = uNumJobs;
  m_pJobs = new AIShotTestJob*[uNumJobs];
  for (uint32_t i = 0; i < uNumJobs; ++i) m_pJobs[i] = new AIShotTestJob(this);
}

namespace AIShotManLocal {

// Gives one job per shot simulation. The count is taken once, at construction, so the simulation
// manager has to exist by then; without it the planner gets a single job.
uint32_t ShotJobCount() {
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  const uint32_t n = pSims != nullptr ? pSims->GetNumSimulations(AISimMode::kShot) : 0;
  return n > 0 ? n : 1;
}

}  // namespace AIShotManLocal

AIShotMan::AIShotMan() : AIShotMan(true, AIShotManLocal::ShotJobCount()) {}

AIShotMan::~AIShotMan() {
  for (uint32_t i = 0; i < m_NumJobs; ++i) delete m_pJobs[i];
  delete[] m_pJobs;
  // The pointer is cleared only if it still names this planner, so destroying an older one does
  // not unregister its successor.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The whole effect is one line sent to the given logger; with a null logger nothing happens.
void AIShotMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  if (pfnLog == nullptr) return;
  pfnLog(
      "AIShotMan: least form, a shot whose payload kind has no payload class (the kinds the payload pools' "
      "start-up line names) flies as a point under gravity and wind that explodes on land, on a creature or "
      "at its fuse (an animal walks on along the land), hurting the creatures in range");
}

void AIShotMan::LoadShotScoreTweaks(const QebScript::Datum* pRoot) {
  using namespace AIShotManLocal;
  // A tree that fails the check leaves all weights as they were, which right after construction
  // means cleared.
  if (!AICpuCharacterFile::CheckFile(pRoot, "AIShotMan")) return;
  const QebScript::Datum* pFallback = AICpuCharacterFile::GetFallback(pRoot);
  for (uint32_t level = 0; level < kNumCPULevels; ++level) {
    const QebScript::Datum* pBlock = AICpuCharacterFile::GetBlock(pRoot, level);
    AIShotScore& rec = m_CPUScore[level];
    // The key table drives the loading: each entry pairs a name with the offset of its field in
    // the record, and a level's own block is read together with the shared fallback block. A
    // weight is loaded only if it has an entry in kKeys.
    for (const AIShotScore::Key& key : AIShotScore::kKeys)
      rec.Slot(key.uOffset) = AICpuCharacterFile::ReadKey(pBlock, pFallback, key.pszName);
  }
}

uint32_t AIShotMan::GetCurrentCPULevel() const { return AICpuCharacterFile::GetCurrentLevel(); }

// The level indexes the array directly and so has to be below kNumCPULevels; GetCPUScore, by
// contrast, maps a level out of range to 2.
const AIShotScore& AIShotMan::CurrentTweaks() const { return m_CPUScore[GetCurrentCPULevel()]; }

namespace AIShotManLocal {

// The AI random stream's owner; reported when there is none.
AIInfluenceMap* RandomStream() {
  AIInfluenceMap* pMap = AIInfluenceMap::GetInstance();
  if (pMap == nullptr) Report(__LINE__, "AIInfluenceMap::GetInstance() != nullptr");
  return pMap;
}

}  // namespace AIShotManLocal

// Each draw advances a stream that other AI code shares, so adding, dropping or reordering draws
// changes what later callers get. Without the stream the result is 0, which makes callers take the
// first entry of their list.
uint32_t AIShotMan::RandomInt() {
  AIInfluenceMap* pMap = AIShotManLocal::RandomStream();
  return pMap != nullptr ? pMap->GetRandomInt() : 0u;
}

float AIShotMan::RandomFloat() {
  AIInfluenceMap* pMap = AIShotManLocal::RandomStream();
  return pMap != nullptr ? pMap->GetRandomFloat() : 0.0f;
}

// Without a landscape the answer is false.
bool AIShotMan::IsCavern() const {
  // The landscape's own verdict, as every other cavern rule reads it.
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  return pLand != nullptr && pLand->IsCavern();
}

// --- targets ---

bool AIShotMan::BuildTargets(Zarn* pZarn) {
  // Rebuilds the table from nothing and returns whether it holds an enemy. Positions are copied
  // here and do not follow creatures that move later, and the table does not own the creatures it
  // points to. The count is reset before the early exits, so a failed call leaves an empty table
  // rather than the previous one.
  m_NumTargets = 0;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pZarns == nullptr || pZarn == nullptr) return false;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t n = pZarns->GetNumZarns();
  for (int32_t i = 0; i < n; ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr) continue;
    const int32_t iTeam = p->GetTeamIndex();
    // A creature with a negative team index skips this test and is judged by the remaining ones.
    if (pTeams != nullptr && iTeam >= 0 && pTeams->IsTeamOut(static_cast<uint32_t>(iTeam))) continue;
    if (!p->IsInPlay(false, false) || p->IsOutOfPlay() || p->GetHealth() <= 0) continue;
    if (p->GetState() == ZarnState_Drowning) continue;
    if (!AIMan::AreEntitiesEnemies(pZarn, p)) continue;
    // Once the table is full, further enemies are dropped in creature order, not by distance.
    if (m_NumTargets >= kMaxTargets) continue;
    const CollisionVec2 at = p->GetPosition();
    m_Targets[m_NumTargets++] = Target{p, at.x, at.y};
  }
  return m_NumTargets != 0;
}

// An invalid id is reported and yields the origin, which a caller cannot tell from a real target
// at 0, 0; ids must therefore be below GetNumTargets.
void AIShotMan::GetTargetPosition(uint32_t uTargetId, float& x, float& y) const {
  if (uTargetId >= m_NumTargets) {
    AIShotManLocal::Report(__LINE__, "AIShotMan::GetTargetPosition() - Invalid Target Id!");
    x = y = 0.0f;
    return;
  }
  x = m_Targets[uTargetId].m_X;
  y = m_Targets[uTargetId].m_Y;
}

float AIShotMan::GetTargetWidth(uint32_t uTargetId) const {
  if (uTargetId >= m_NumTargets) {
    AIShotManLocal::Report(__LINE__, "AIShotMan::GetTargetWidth() - Invalid Target ID!");
    return 0.0f;
  }
  Zarn* p = m_Targets[uTargetId].m_pZarn;
  if (p == nullptr) return 0.0f;
  // A creature in a vehicle is as wide as the vehicle's body.
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle =
      p->GetVehicleIndex() != -1 && pVehicles != nullptr ? pVehicles->GetVehicle(p->GetVehicleIndex()) : nullptr;
  // Part 0 is taken as the body. If the vehicle or that part cannot be found, the creature's own
  // width is used.
  if (VehiclePart* pBody = pVehicle != nullptr ? pVehicle->GetPart(0) : nullptr; pBody != nullptr)
    return pBody->GetCollisionSize().x;
  return p->GetCollisionSize().x;
}

Zarn* AIShotMan::GetTargetZarn(uint32_t uTargetId) const {
  return uTargetId < m_NumTargets ? m_Targets[uTargetId].m_pZarn : nullptr;
}

// Returns -1 for an invalid id as well as for an empty entry, without a report.
int32_t AIShotMan::GetTargetZarnIndex(uint32_t uTargetId) const {
  Zarn* p = GetTargetZarn(uTargetId);
  return p != nullptr ? p->GetZarnIndex() : -1;
}

// Scans the whole table and keeps the closest target within fMaxDist, the limit included; on a tie
// the earlier entry wins. When nothing is in range fDist stays FLT_MAX, unlike FindVisibleTarget,
// which leaves 0.
bool AIShotMan::FindNearestTarget(float x, float y, float& fDist, float fMaxDist) const {
  fDist = FLT_MAX;
  bool bFound = false;
  for (uint32_t i = 0; i < m_NumTargets; ++i) {
    const float d = std::sqrt((m_Targets[i].m_X - x) * (m_Targets[i].m_X - x) +
                              (m_Targets[i].m_Y - y) * (m_Targets[i].m_Y - y));
    if (d <= fMaxDist && d < fDist) {
      fDist = d;
      bFound = true;
    }
  }
  return bFound;
}

bool AIShotMan::FindVisibleTarget(float x, float y, float& fDist, float fMaxDist) const {
  fDist = 0.0f;
  // Stops at the first match in table order, so fDist is not necessarily the shortest distance.
  // With visible targets at 300 and then 100 units, the answer is 300.
  for (uint32_t i = 0; i < m_NumTargets; ++i) {
    const float dx = m_Targets[i].m_X - x, dy = m_Targets[i].m_Y - y;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d > fMaxDist) continue;
    // A target on the point itself needs no line.
    CollisionVec2 end{m_Targets[i].m_X, m_Targets[i].m_Y};
    if (d > 0.0f && LandscapeMan::ClipRayToLand(CollisionVec2{x, y}, end)) continue;
    fDist = d;
    return true;
  }
  return false;
}

// --- launch preparation ---

bool AIShotMan::CanMoveBeforeShot(int32_t iEquip) {
  // Strikes, the rope and the teleporter are used from where the creature
  // stands.
  switch (static_cast<int32_t>(EquipEnum::GetGadgetType(iEquip))) {
    case GadgetMan::kGadget_BombDrop:
    case GadgetMan::kGadget_NinjaRope:
    case GadgetMan::kGadget_Teleport:
    case GadgetMan::kGadget_LaserStrike:
      return false;
    default:
      break;
  }
  // For other equipment the live creature whose turn it is decides, not a simulation's phantom.
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  return CanZarnWalk(pZarn);
}

// Walking is allowed unless the match set-up says otherwise: a missing creature, a missing match
// spec or a negative team or unit index all give true.
bool AIShotMan::CanZarnWalk(Zarn* pZarn) {
  if (pZarn == nullptr) return true;
  const int32_t iTeam = pZarn->GetTeamIndex(), iUnit = pZarn->GetIndexInTeam();
  if (!MatchSpec::IsAlive() || iTeam < 0 || iUnit < 0) return true;
  return MatchSpec::GetZarnCanWalk(static_cast<uint32_t>(iTeam), static_cast<uint32_t>(iUnit));
}

// Picks or checks the launch node, then settles position, vehicle angle and facing. Passing -1 as
// iNode asks for a random qualifying node; any other value is tested against the same rules. With
// bFaceTarget set, fTargetPos has to be filled beforehand. uLaunchStartNode is -1 after every
// failure, but position and facing may already have been overwritten.
bool AIShotMan::ChooseLaunchNode(int32_t, AIShot& shot, int32_t iNode, int32_t iFacing) {
  shot.uFacing = iFacing;
  shot.iLandingNode = shot.iSpareNode = shot.uLaunchStartNode = -1;
  shot.fTravelDistance = 0.0f;
  if (m_pNodes == nullptr || m_pNodes->GetNumNodes() == 0) return false;
  const int32_t iEquip = shot.EquipID;
  const bool bNeedsVehicle = EquipIsVehicleWeapon(iEquip) || EquipIsStaticGun(iEquip);
  const bool bAnyPlace = EquipEnum::IsTurnControl(iEquip);
  const bool bSingleNode = !CanMoveBeforeShot(iEquip);
  const bool bHeli = iEquip == EquipEnum::kEquip_HelicopterGun;
  auto qualifies = [&](int32_t i) {
    const AINode* p = m_pNodes->GetNode(i);
    if (p == nullptr || !m_pNodes->CanFireFromNode(i, iEquip) || m_pNodes->GetLandingNodeFor(i) == -1) return false;
    // Flight nodes and the helicopter gun belong together: the gun fires from no other kind of
    // node, and other equipment never fires from one.
    if (AINodeMan::IsFlightKind(p->m_Kind) != bHeli) return false;
    // A mounted weapon fires from a node in the vehicle that carries it.
    if (bNeedsVehicle) {
      BaseVehicle* pVehicle = AIShotManLocal::VehicleOfNode(p);
      return pVehicle != nullptr && pVehicle->GetVehicleWeapon() == iEquip;
    }
    // Equipment that needs no vehicle fires from nodes reached on foot, except turn-control
    // equipment, which may be used from inside a vehicle too.
    return bAnyPlace || p->m_VehicleIndex == -1;
  };
  if (iNode == -1) {
    const int32_t n = static_cast<int32_t>(m_pNodes->GetNumNodes());
    // The array holds kMaxNodes entries and is filled without a bounds test, so it relies on the
    // node planner never reporting more nodes than that.
    int32_t aValid[AINodeMan::kMaxNodes];
    int32_t nValid = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (!qualifies(i)) continue;
      aValid[nValid++] = i;
      // Equipment that cannot move first takes the lowest qualifying node; with a single entry in
      // the list no random number is drawn.
      if (bSingleNode) break;
    }
    if (nValid == 0) return false;
    iNode = nValid == 1 ? aValid[0] : aValid[RandomInt() % static_cast<uint32_t>(nValid)];
  }
  if (!qualifies(iNode)) return false;
  // The helicopter gun fires on a flight that ends at a landing node.
  const int32_t iLanding = bHeli ? m_pNodes->GetLandingNodeFor(iNode) : -1;
  if (bHeli && iLanding == -1) return false;
  const AINode* pNode = m_pNodes->GetNode(iNode);
  shot.fLaunchPos[0] = pNode->m_X;
  shot.fLaunchPos[1] = pNode->m_Y;
  // The helicopter's gun aims from a level mount whatever the tilt.
  shot.fVehicleAngle = bHeli ? 0.0f : pNode->m_VehicleAngle;
  // Away from the ground the facing comes from the node's own move and the caller's choice is
  // replaced.
  if (!AINodeMan::IsGroundKind(pNode->m_Kind)) {
    shot.bIsFixedDirection = 1;
    shot.uFacing = pNode->m_Facing;
  } else if (BaseVehicle* pVehicle = AIShotManLocal::VehicleOfNode(pNode);
             pVehicle != nullptr && !pVehicle->GetClass()->IsKindOf(&MobileVehicle::c_class)) {
    // A static gun faces where it was set up.
    shot.bIsFixedDirection = 1;
    const int32_t iDir = pVehicle->GetFacingDir();
    shot.uFacing = iDir == BaseVehicle::kFacing_Left ? 0 : (iDir == BaseVehicle::kFacing_Right ? 1 : 2);
  }
  // A facing of 2 means either side. One is drawn at random and the direction is marked as free
  // again, so the target test below may still turn it.
  if (shot.uFacing == 2) {
    shot.uFacing = static_cast<int32_t>(RandomInt() & 1u);
    shot.bIsFixedDirection = 0;
  }
  if (shot.bFaceTarget) {
    const float dx = shot.fTargetPos[0] - shot.fLaunchPos[0];
    // Facing 1 looks towards larger x and 0 towards smaller x; a target exactly above or below
    // keeps the current facing. A launch at x 500 with a target at x 200 gives dx -300 and needs
    // facing 0, so a mount fixed to face 1 refuses the shot.
    const int32_t iNeeded = dx > 0.0f ? 1 : (dx < 0.0f ? 0 : shot.uFacing);
    if (iNeeded != shot.uFacing) {
      if (shot.bIsFixedDirection) {
        shot.uLaunchStartNode = -1;
        return false;
      }
      shot.uFacing = iNeeded;
    }
  }
  shot.iLandingNode = iLanding;
  shot.uLaunchStartNode = iNode;
  return true;
}

// Brings the simulated shooter into line with the shot, so the shot must already have its launch
// node, position and facing. An id of -1 stands for the real world, where nothing is moved.
void AIShotMan::PlacePhantomForShot(int32_t iSimID, AIShot& shot) {
  if (iSimID == -1) return;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pPhantom = pSims != nullptr ? pSims->GetCurrentZarn(iSimID) : nullptr;
  if (pPhantom == nullptr) return;
  // The phantom starts from the live creature's state.
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pReal = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  // Only a phantom is ever moved: never a live creature.
  if (pPhantom == pReal || dynamic_cast<AIPhantomZarn*>(pPhantom) == nullptr) return;
  // The copy has to come first, since it brings over the live creature's state, which the
  // placement below then replaces.
  if (pReal != nullptr) AISimulationState::CopyState(pPhantom, pReal);
  const AINode* pNode = m_pNodes != nullptr ? m_pNodes->GetNode(shot.uLaunchStartNode) : nullptr;
  if (pNode != nullptr && pNode->m_VehicleIndex != -1) {
    // From a node in a vehicle: seated in the simulation's phantom of it,
    // at the launch position, moving as the node's move ended.
    const bool bGround = AINodeMan::IsGroundKind(pNode->m_Kind);
    const CollisionVec2 v = bGround ? CollisionVec2{0.0f, 0.0f} : CollisionVec2{pNode->m_VelocityX, pNode->m_VelocityY};
    // A ground node, or one whose facing is 2, takes the side chosen for the shot; otherwise the
    // side the node's move ended on is kept.
    const int32_t iFacing = bGround || pNode->m_Facing == 2 ? shot.uFacing : pNode->m_Facing;
    pPhantom->SimEnterVehicle({shot.fLaunchPos[0], shot.fLaunchPos[1]}, v,
                              bGround ? static_cast<int32_t>(AINodeMan::kKind_None) : pNode->m_Kind, iFacing,
                              pNode->m_VehicleIndex);
    // The helicopter's gun fires from a helicopter that holds the launch
    // position in the air, as the live one hovers there while it fires.
    if (shot.EquipID == EquipEnum::kEquip_HelicopterGun)
      if (auto* pHeli = dynamic_cast<HelicopterVehicle*>(pPhantom->GetVehicle());
          pHeli != nullptr && pHeli->IsSimulationCopy() && !pHeli->IsLandedNow(true))
        pHeli->StartFlyTo({shot.fLaunchPos[0], shot.fLaunchPos[1]});
    return;
  }
  // On foot: a creature seated in a vehicle is put out of it first; then it
  // stands at rest on the launch position with the shot's facing.
  if (pPhantom->GetVehicleIndex() != -1 &&
      !pPhantom->SimPlaceUnit({shot.fLaunchPos[0], shot.fLaunchPos[1]}, {0.0f, 0.0f}, 0, shot.uFacing, -1, {}, 2))
    return;
  // If the phantom is still seated after the attempt to put it out, it is left alone, so it is
  // never moved separately from its vehicle.
  if (pPhantom->GetVehicleIndex() != -1) return;
  pPhantom->SetPositionXY(shot.fLaunchPos[0], shot.fLaunchPos[1]);
  pPhantom->SetVelocityXY(0.0f, 0.0f);
  // Shots store the side as 0 or 1 while the creature takes -1 or 1, hence the conversion; another
  // value leaves the copied facing in place.
  if (shot.uFacing == 0 || shot.uFacing == 1) pPhantom->SetFacing(shot.uFacing == 1 ? 1 : -1);
  // ZarnState_MAX marks that no change is pending. A change copied from the live creature is
  // carried out and cleared first, so none is still queued when the phantom is made to stand.
  if (pPhantom->GetPendingState() != ZarnState_MAX) {
    if (pPhantom->GetPendingState() != pPhantom->GetState()) pPhantom->SetState(pPhantom->GetPendingState());
    pPhantom->SetPendingState(ZarnState_MAX);
  }
  if (pPhantom->GetState() != ZarnState_Standing) pPhantom->SetState(ZarnState_Standing);
  // Whether it stands on ground is its own, where it now stands (not the
  // live creature's, which it copied): a gadget deploys only from ground.
  // At rest on a crate it stands on it, as the live creature does.
  static_cast<AIPhantomZarn*>(pPhantom)->StandOnCrateBelow();
  // The answer is discarded; the call is made for its effect on the phantom, and so it must follow
  // the move to the launch position.
  if (pPhantom->GetPhysicsMan() != nullptr) pPhantom->IsOnGround(true);
  if (shot.EquipID != EquipEnum::kEquip_Nothing) pPhantom->SetCurrentEquip(shot.EquipID);
}

// Position and velocity are all that is restored: facing, state and equipment stay as the
// simulation left them.
void AIShotMan::ReturnPhantomToLaunch(const AIShotSimData& simData) {
  if (simData.m_SimID < 0) return;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* pPhantom = pSims != nullptr ? pSims->GetCurrentZarn(simData.m_SimID) : nullptr;
  if (pPhantom == nullptr || dynamic_cast<AIPhantomZarn*>(pPhantom) == nullptr) return;
  if (pPhantom->GetVehicleIndex() != -1) return;
  pPhantom->SetPositionXY(simData.m_LaunchPos[0], simData.m_LaunchPos[1]);
  pPhantom->SetVelocityXY(0.0f, 0.0f);
}

bool AIShotMan::GetShooterPosition(int32_t iSimID, float& x, float& y) {
  // In a simulation the shooter is the phantom, placed on the launch node.
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  Zarn* p = pSims != nullptr && iSimID >= 0 ? pSims->GetCurrentZarn(iSimID) : nullptr;
  // The live creature is also the fallback when a simulation id has no phantom, so true does not
  // prove that the position came from the simulation. On false, x and y are left untouched.
  if (p == nullptr) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    p = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  }
  if (p == nullptr) return false;
  const CollisionVec2 at = p->GetPosition();
  x = at.x;
  y = at.y;
  return true;
}

// Tries three sources in order: a random entry of the gadget's "FuseTimeHelper" list, the
// equipment's "FuseTimeSecs", then 3 seconds. The random stream advances only when the list has a
// usable entry.
float AIShotMan::GetFuseTime(int32_t iEquip) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  const QebScript::Datum* pList = pGadget != nullptr ? pGadget->FindChild("FuseTimeHelper") : nullptr;
  if (pList != nullptr) {
    // At most eight fuse times are kept, and only finite, non-negative ones.
    float afTimes[8];
    uint32_t n = 0;
    for (uint32_t i = 0; i < pList->GetChildCount() && n < 8; ++i) {
      float f = 0.0f;
      if (QebScript::ToNumber(pList->GetChild(i), f) >= 0 && std::isfinite(f) && f >= 0.0f) afTimes[n++] = f;
    }
    // The draw is over accepted entries, so rejected ones do not distort the odds: a list of 1, -2
    // and 5 leaves n at 2 and gives 1 or 5 with equal chance.
    if (n > 0) return afTimes[RandomInt() % n];
  }
  float f = 0.0f;
  if (AIShotManLocal::EquipFloat(iEquip, "FuseTimeSecs", f)) return f;
  return 3.0f;
}

// Always writes a usable range to the shot, even when it returns false, which means that at least
// one bound was missing and got its default. Angles are in degrees with 0 straight up, 90 level
// and 180 straight down.
bool AIShotMan::ReadWedge(AIShot& shot) {
  float fMin = 0.0f, fMax = 0.0f;
  const bool bMin = AIShotManLocal::GadgetFloat(shot.EquipID, "AimAngleHelper.Wedges.Wedge0.Min", fMin);
  const bool bMax = AIShotManLocal::GadgetFloat(shot.EquipID, "AimAngleHelper.Wedges.Wedge0.Max", fMax);
  // Without a wedge of its own a launcher aims anywhere from up to down.
  if (!bMin) fMin = 0.0f;
  if (!bMax) fMax = 180.0f;
  // Out-of-range data cannot turn the wedge inside out or beyond a half turn.
  fMin = fMin < -180.0f ? -180.0f : (fMin > 180.0f ? 180.0f : fMin);
  // The minimum is clamped first because the maximum is then held against it. Data of 200 and 100
  // becomes 180 and 180, a wedge of a single angle.
  fMax = fMax < fMin ? fMin : (fMax > 180.0f ? 180.0f : fMax);
  shot.fMinAimAngle = fMin;
  shot.fMaxAimAngle = fMax;
  return bMin && bMax;
}

// The result depends on facing, aim angle, vehicle angle and launch node, so it has to be computed
// again whenever one of them changes. Offsets missing from the data count as 0.
void AIShotMan::ComputeLaunchOffset(AIShot& shot) {
  float rx = 0.0f, ry = 0.0f, ox = 0.0f, oy = 0.0f;
  AIShotManLocal::GadgetFloat(shot.EquipID, "DropRadialOffset.x", rx);
  AIShotManLocal::GadgetFloat(shot.EquipID, "DropRadialOffset.y", ry);
  AIShotManLocal::GadgetFloat(shot.EquipID, "DropOriginOffset.x", ox);
  AIShotManLocal::GadgetFloat(shot.EquipID, "DropOriginOffset.y", oy);
  // Where the launcher itself will put the payload: the aim helper's turn of
  // both offsets, for the shot's facing, aim and the vehicle's rotation.
  const XVector2f o =
      AimAngleHelper::LaunchOffset({rx, ry}, {ox, oy}, shot.uFacing, shot.fAimAngle, shot.fVehicleAngle);
  shot.fLaunchOffset[0] = o.x;
  shot.fLaunchOffset[1] = o.y;
  // A mounted weapon fires from its mount on the launch node's vehicle.
  const AINodeMan* pNodes = AINodeMan::GetInstance();
  const AINode* pNode = pNodes != nullptr ? pNodes->GetNode(shot.uLaunchStartNode) : nullptr;
  if (BaseVehicle* pVehicle = AIShotManLocal::VehicleOfNode(pNode); pVehicle != nullptr) {
    const CollisionVec2 m = pVehicle->GetWeaponMountOffset(shot.uFacing);
    // The mount offset is added to the turned offset rather than replacing it.
    shot.fLaunchOffset[0] += m.x;
    shot.fLaunchOffset[1] += m.y;
  }
}

void AIShotMan::PickAimAngleInWedge(AIShot& shot) {
  ReadWedge(shot);
  // The caller's facing is overridden to look at the target; a target straight above or below
  // gives 0, the left side.
  shot.uFacing = shot.fTargetPos[0] - shot.fLaunchPos[0] > 0.0f ? 1 : 0;
  // The wedge is described for the right side and mirrored for the left. With bounds 30 and 150
  // and a draw of 0.25 the angle is 30 + 0.25 * 120 = 60, stored as -60 when facing left.
  const float a = shot.fMinAimAngle + RandomFloat() * (shot.fMaxAimAngle - shot.fMinAimAngle);
  shot.fAimAngle = shot.uFacing == 0 ? -a : (shot.uFacing == 1 ? a : 0.0f);
}

// Finds the speed that carries a payload to the target at the aim angle already chosen, and turns
// it into a power from 0 to 1. Facing, angle, launch node and both positions must be set first. On
// failure power and launch velocity keep their old values, though the launch offset has been
// recomputed.
bool AIShotMan::SolvePowerForTarget(AIShot& shot, int32_t) {
  using namespace AIShotManLocal;
  const int32_t iEquip = shot.EquipID;
  float fGravityResponse = 1.0f, fWindResponse = 0.0f, fLaunchForce = 1.0f, fMin = 0.0f, fMax = 0.0f;
  EquipFloat(iEquip, "GravityResponse", fGravityResponse);
  EquipFloat(iEquip, "WindResponse", fWindResponse);
  EquipFloat(iEquip, "LaunchForce", fLaunchForce);
  GadgetFloat(iEquip, "MinShotPower", fMin);
  GadgetFloat(iEquip, "MaxShotPower", fMax);
  const PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  const float g = (pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f) * fGravityResponse;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const float wind = (pTurn != nullptr ? pTurn->GetWind(true) : 0.0f) * fWindResponse;
  const float fMinSpeed = fMin * fLaunchForce;
  const float fMaxSpeed = fMax * fLaunchForce;
  // This must come before dx and dy, which are measured from the muzzle and not from the
  // creature's position.
  ComputeLaunchOffset(shot);
  const float dx = shot.fTargetPos[0] - shot.EffectiveLaunchX();
  const float dy = shot.fTargetPos[1] - shot.EffectiveLaunchY();
  float sx = 0.0f, sy = 1.0f;
  // Sine gives the x part and cosine the y part because angles count from straight up. The sign of
  // the angle is dropped here and the side is taken from the facing.
  XMath::FastSinCos(std::fabs(shot.fAimAngle) * kDegToRad, &sx, &sy);
  if (shot.uFacing == 0) sx = -sx;
  if (shot.uFacing == 2) sx = 0.0f;
  float vx = 0.0f, vy = 0.0f, fSpeed = 0.0f;
  if (iEquip == EquipEnum::kEquip_StaticFlameThrower) {
    fSpeed = fMaxSpeed;
  } else if (sx != 0.0f) {
    // With vy = k * vx, removing vx from the two motion equations leaves dy - k * dx = (-g - k *
    // wind) * t2 / 2. For a 45 degree aim, g 100, no wind, dx 200 and dy 0, k is 1 and t2 is -400
    // / -100 = 4, so t is 2, vx and vy are 100 and the speed is about 141.
    const float k = sy / sx;
    const float fDiv = -g - k * wind;
    // A divisor or a flight time of 0 has no finite solution.
    if (fDiv == 0.0f) return false;
    const float t2 = 2.0f * (dy - k * dx) / fDiv;
    if (!(t2 > 0.0f) || !std::isfinite(t2)) return false;
    const float t = std::sqrt(t2);
    vx = (dx - wind * t2 * 0.5f) / t;
    vy = k * vx;
    // The root must also launch towards the side the weapon points to; a solution that starts the
    // other way cannot be fired at this angle.
    if ((vx > 0.0f && sx < 0.0f) || (vx < 0.0f && sx > 0.0f)) return false;
    fSpeed = std::sqrt(vx * vx + vy * vy);
  } else {
    if (wind == 0.0f) return false;
    const float t2 = 2.0f * dx / wind;
    if (!(t2 > 0.0f) || !std::isfinite(t2)) return false;
    const float t = std::sqrt(t2);
    vx = (dx - wind * t2 * 0.5f) / t;
    fSpeed = std::fabs(vx);
  }
  if (!std::isfinite(fSpeed)) return false;
  // An aim more than 90 degrees from the vehicle's angle offset is refused even if its flight
  // would work: with an offset of 0, 80 passes and 120 does not.
  if (std::fabs(shot.fAimAngle - shot.VehicleAngleOffset()) > 90.0f) return false;
  // The small threshold also keeps the division below away from zero. With speeds from 100 to 300,
  // a needed speed of 141 gives a power of 41 / 200, about 0.2.
  shot.bVariablePower = fMaxSpeed - fMinSpeed > 1e-9f ? 1 : 0;
  if (shot.bVariablePower) {
    if (!(fMinSpeed <= fSpeed && fSpeed <= fMaxSpeed)) return false;
    shot.fPower = (fSpeed - fMinSpeed) / (fMaxSpeed - fMinSpeed);
  } else {
    // The tolerance belongs to the equipment being solved, on every call.
    if (std::fabs(fSpeed - fMaxSpeed) > fMaxSpeed / 50.0f) return false;
    shot.fPower = 1.0f;
  }
  shot.fLaunchVelocity[0] = vx;
  shot.fLaunchVelocity[1] = vy;
  return true;
}

// Points a straight-firing weapon at the target and returns whether the angle lies in its wedge.
// The shot's facing is not turned to the target, so a target behind the creature normally fails
// that test: facing right with the target up and to the left gives -45, outside a wedge of 0 to
// 180.
bool AIShotMan::AimGunAtTarget(AIShot& shot, int32_t iSimID) {
  using namespace AIShotManLocal;
  if (shot.uFacing == 2) shot.uFacing = 1;
  ReadWedge(shot);
  ComputeLaunchOffset(shot);
  const float dx = shot.fTargetPos[0] - shot.EffectiveLaunchX();
  const float dy = shot.fTargetPos[1] - shot.EffectiveLaunchY();
  if (dx == 0.0f && dy == 0.0f) return false;
  float fAngle;
  // A nearly vertical line is settled by the sign of dy, which also avoids dividing by a dx of 0.
  if (std::fabs(dx) < 1.0f)
    fAngle = dy > 0.0f ? 0.0f : 180.0f;
  else
    fAngle = -XMath::FastAtanPrecise(dy / dx) * kRadToDeg + (dx > 0.0f ? 90.0f : -90.0f);
  // The current aim is consulted for the real world alone; in a simulation the helper stays null
  // and the exact angle is used.
  GadgetMan* pGadgets = iSimID == -1 ? GadgetMan::GetInstance() : nullptr;
  const AimAngleHelper* pAim = pGadgets != nullptr ? pGadgets->GetAimAngleHelper() : nullptr;
  const uint32_t uKind = EquipEnum::GetGadgetType(shot.EquipID);
  if (pAim != nullptr && EquipEnum::GetGadgetType(pGadgets->GetCurrentEquip()) == uKind &&
      !(uKind == EquipEnum::kGadget_DirectFire && pGadgets->HasLaserSight(shot.EquipID))) {
    // Aiming for real: a creature already within the character's gun error
    // of the angle keeps its current aim; a laser sight always re-aims.
    const AIShotScore& T = CurrentTweaks();
    const float fDist =
        std::sqrt((shot.fTargetPos[0] - shot.fLaunchPos[0]) * (shot.fTargetPos[0] - shot.fLaunchPos[0]) +
                  (shot.fTargetPos[1] - shot.fLaunchPos[1]) * (shot.fTargetPos[1] - shot.fLaunchPos[1]));
    float f = T.AccurateGunShotRange > 0.0f ? fDist / T.AccurateGunShotRange : 0.0f;
    // The tolerance grows with distance, between a tenth and the whole of MaxGunAimError. With an
    // accurate range of 500, a target at 250 and an error of 10 degrees, f is 0.5 and an aim less
    // than 5 degrees off is kept. A range of 0 gives the smallest tolerance.
    f = f < 0.1f ? 0.1f : (f > 1.0f ? 1.0f : f);
    const float fCurrent = pAim->GetAimVector(shot.uFacing, nullptr);
    if (std::fabs(fAngle - fCurrent) < f * T.MaxGunAimError) fAngle = fCurrent;
  }
  if (!(fAngle >= -181.0f && fAngle <= 181.0f))
    Report(__LINE__, "(pShot->fAimAngle >= -181.0f) && (pShot->fAimAngle <= 181.0f)");
  shot.fAimAngle = fAngle;
  // The wedge is written for the right side, so a left-facing angle is mirrored before the
  // comparison while the shot keeps the signed one.
  const float fSigned = shot.uFacing == 0 ? -fAngle : (shot.uFacing == 2 ? 0.0f : fAngle);
  return fSigned >= shot.fMinAimAngle && fSigned <= shot.fMaxAimAngle;
}

// The returned data belongs to its job and must not be deleted by the caller; null means that no
// job holds this simulation id.
AIShotSimData* AIShotMan::FindSimData(int32_t iSimID) const {
  for (uint32_t i = 0; i < m_NumJobs; ++i)
    if (m_pJobs[i]->GetSimData().m_SimID == iSimID) return &m_pJobs[i]->GetSimData();
  return nullptr;
}
