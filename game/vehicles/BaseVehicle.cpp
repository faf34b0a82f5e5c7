/*
 * Runs a drivable vehicle as a group of physics parts under one entity: the parts move, and the
 * entity's position is then set to their centre. LogicUpdate drives a tick in fixed order:
 * sinking, gathered explosions, parts, weapon, mesh yaw, animation, sound, camera and effects,
 * with the one-tick flags cleared near the end so that those steps can still read them. State that
 * is restored and checksummed sits in m_VLd; meshes, sounds and the kind's tuning values stay
 * outside it. The kind must be set before Initialize reads its data, and SetUpVehicle then readies
 * the vehicle for play, also when it comes back from the pool.
 */
#include "game/vehicles/BaseVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/ai/AISimulationManager.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/TallyMan.h"
#include "game/render/BaseMesh.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "game/saves/ProfileMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"
#include "game/match/ActivityMan.h"

inline constexpr GUID CLSID_BaseVehicle = {0x49E7B7DF, 0x3A78, 0x413F, {0xB1, 0x78, 0x1A, 0x6A, 0xDF, 0x5D, 0xA1, 0x93}};

static const QebClassInfo s_BaseVehicleInfo = {"BaseVehicle", 0, sizeof(BaseVehicle), &CLSID_BaseVehicle, &g_GameUnit,
                                               0, 0, 0, nullptr, nullptr};
XEntityClass BaseVehicle::c_class(&s_BaseVehicleInfo, &DestructibleEntity::c_class, &QebCreateTracked<BaseVehicle>,
                                  kCategoryEntity, nullptr);

namespace BaseVehicleLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("BaseVehicle", iLine, pszText); }

constexpr float kHalfPi = 1.57079632679f;

// The parts' legacy coordinates have y pointing the other way from world coordinates, so both
// conversions negate y: world (3, 5) is legacy (3, -5). The two are the same sum under two names,
// which show the space a value ends up in.
CollisionVec2 ToLegacy(const CollisionVec2& world) { return {world.x, -world.y}; }
CollisionVec2 ToWorld(const CollisionVec2& legacy) { return {legacy.x, -legacy.y}; }

bool IsFinite(float f) { return std::isfinite(f); }

// A stopped channel: no clip, time 0, weight 0, normal speed.
void Stopped(BaseVehicle::AnimChannel& c) {
  // The memset clears m_Pad as well, which IsValidChannel requires to be 0 and which is
  // checksummed along with the rest of the block.
  std::memset(static_cast<void*>(&c), 0, sizeof(c));
  c.m_Anim = -1;
  c.m_Speed = 1.0f;
}

// Accepts a clip of -1 or above, flags of 0 or 1, finite numbers and a duration that is not
// negative. The upper limit of the clip index depends on the mesh, so GraphicalUpdate tests that
// one instead.
bool IsValidChannel(const BaseVehicle::AnimChannel& c) {
  return c.m_Anim >= -1 && c.m_Looping <= 1 && c.m_ResetOnFinish <= 1 && c.m_Pad[0] == 0 && c.m_Pad[1] == 0 &&
         IsFinite(c.m_Time) && IsFinite(c.m_Weight) && IsFinite(c.m_Speed) && IsFinite(c.m_Duration) &&
         c.m_Duration >= 0.0f;
}

// GetBaseAnim uses the kAnim_ numbers as positions in the names read with these keys, so the order
// here must follow those numbers.
constexpr const char* kBaseAnimKeys[BaseVehicle::kBaseAnimCount] = {
    "?EmptyAnim", "?ProximityIdleAnim", "?EnterAnim", "?ExitAnim", "?IdleAnim", "?AimAnim", "?FiringAnim", "?SinkingAnim"};

// A text value of the kind's tree; empty when absent.
std::string ReadText(const QebScript::Datum* pDatum, const char* pszKey) {
  const char* psz = nullptr;
  if (pDatum == nullptr || FAILED(QebScript::AsText(pDatum, pszKey, psz)) || psz == nullptr)
    return std::string();
  return psz;
}

}  // namespace BaseVehicleLocal

BaseVehicle::BaseVehicle() {
  // Padding and every field without a default get a known fill, so that
  // snapshots of two machines compare equal.
  std::memset(static_cast<void*>(&m_VLd), 0, sizeof(m_VLd));
  // The memset wiped what the member's own constructor had written, so the parameters are built
  // again in place; bytes the constructor leaves alone stay 0.
  new (&m_VLd.m_GadgetParams) GadgetParams();
  for (ExplosionDesc& e : m_VLd.m_Explosions) e.Reset();
  m_VLd.m_VehicleIndex = kInvalidObjIndex;
  // kVehicleTypeCount stands for no kind yet; SetVehicleID refuses to replace anything else.
  m_VLd.m_VehicleID = kVehicleTypeCount;
  // The facing and its copy are written together wherever the facing changes, and IsValidData
  // refuses a block in which they differ.
  m_VLd.m_Facing = m_VLd.m_FacingCopy = kFacing_None;
  m_VLd.m_Occupant = -1;
  m_VLd.m_SettleTimer = -1.0f;
  m_VLd.m_TurningFlag = 1;
  m_VLd.m_PartsCountdown = kPartsCountdown;
  m_VLd.m_PrevEquip = kEquipNothing;
  m_VLd.m_ImpactSpeedScale = 20.0f;
  m_VLd.m_ImpactThreshold = 1.0f;
  m_VLd.m_HitHistory.Reset();
  for (AnimChannel& c : m_VLd.m_Channels) BaseVehicleLocal::Stopped(c);
  ClearEffectSlots(m_VLd);
  m_pDatum = nullptr;
  m_EntryDistanceSq = 0.0f;
  m_MeshOffset[0] = m_MeshOffset[1] = m_MeshOffset[2] = 0.0f;
  m_ZarnOffset[0] = m_ZarnOffset[1] = 0.0f;
  m_RotateStep = m_RotateAcc = 0.0f;
  m_MeshScale = 1.0f;
  m_VehicleWeapon = kEquipNothing;
  m_SettleMaxSecs = m_SettleMaxDistSq = 0.0f;
  for (int32_t& i : m_CameraLevels) i = Interest::kInterest_None;
  m_OccupantDamage = 0.0f;
  m_DeathDelaySecs = 0.0f;
  m_IgnoreTimeOnMove = m_IgnoreTimeOnJump = m_IgnoreTimeOnFire = 0.0f;
  for (float& f : m_HealthFactor) f = 0.0f;
}

BaseVehicle::~BaseVehicle() = default;

// Decides for RestoreData whether a block may replace m_VLd. The unset values pass too:
// kInvalidObjIndex for the index, kVehicleTypeCount for the kind and -1 for the occupant. A new
// field with a limited range needs its test here.
bool BaseVehicle::IsValidData(const Data& d) {
  const bool bIndexOk = d.m_VehicleIndex == kInvalidObjIndex || (d.m_VehicleIndex >= 0 && d.m_VehicleIndex < kMaxVehiclesCreated);
  const bool bKindOk = d.m_VehicleID >= kVehicle_None && d.m_VehicleID <= kVehicleTypeCount;
  const bool bOccupantOk = d.m_Occupant >= -1 && d.m_Occupant < kMaxZarnsPerRound;
  const bool bFacingOk = d.m_Facing >= kFacing_Left && d.m_Facing <= kFacing_None && d.m_FacingCopy == d.m_Facing;
  const bool bMeshOk = d.m_MeshIndex >= 0 && d.m_MeshIndex < kMeshCount;
  const bool bEquipOk = d.m_PrevEquip >= 0 && d.m_PrevEquip < EquipEnum::kEquip_Max;
  bool bExplosionsOk = d.m_CollisionIgnoreActive <= 1 && d.m_TurningFlag <= 1 && (d.m_Flags[2] & 0x00) == 0;
  // LogicUpdate turns these weights into damage, so a NaN, infinite or negative one fails the
  // whole block.
  for (float w : d.m_ExplosionWeights) bExplosionsOk = bExplosionsOk && BaseVehicleLocal::IsFinite(w) && w >= 0.0f;
  bool bChannelsOk = true;
  for (const AnimChannel& c : d.m_Channels) bChannelsOk = bChannelsOk && BaseVehicleLocal::IsValidChannel(c);
  return bChannelsOk && AreEffectSlotsValid(d) && bIndexOk && bKindOk && bOccupantOk && bFacingOk && bMeshOk && bEquipOk && bExplosionsOk &&
         d.m_PartsCountdown >= 0 && d.m_PartsCountdown <= kPartsCountdown && d.m_HitHistory.IsValid() &&
         BaseVehicleLocal::IsFinite(d.m_MeshYaw) && BaseVehicleLocal::IsFinite(d.m_MeshYawTarget) &&
         BaseVehicleLocal::IsFinite(d.m_TurnStep) && d.m_TurnStep >= 0.0f;
}

// Flags are packed eight to a byte: bit 10 lies in byte 1 (10 >> 3) under mask 4 (1 << 2). The bit
// number is not range-checked, so pass a kFlag_ constant. The logical data is marked as written
// even if the bit keeps its value.
void BaseVehicle::SetFlag(int32_t iBit, bool b) {
  MarkLogicalDataWritten();
  uint8_t& byte = m_VLd.m_Flags[iBit >> 3];
  const uint8_t uBit = static_cast<uint8_t>(1u << (iBit & 7));
  byte = b ? static_cast<uint8_t>(byte | uBit) : static_cast<uint8_t>(byte & ~uBit);
}

// The kind can be set once, from kVehicleTypeCount to a real one; another call is reported and
// changes nothing. Initialize picks the data tree by the kind, so this has to come first.
void BaseVehicle::SetVehicleID(int32_t iKind) {
  MarkLogicalDataWritten();
  if (!(m_VLd.m_VehicleID == kVehicleTypeCount && iKind != kVehicleTypeCount)) {
    BaseVehicleLocal::Report(__LINE__, "(m_Ld.m_VehicleID.Get() == kVehicleTypeCount) && (vehicleID != kVehicleTypeCount)");
    return;
  }
  m_VLd.m_VehicleID = iKind;
}

// The index names the vehicle in its activity and in the current creature's nearby test. One out
// of range is reported and dropped, and the old index stays.
void BaseVehicle::SetVehicleIndex(int32_t iIndex) {
  MarkLogicalDataWritten();
  if (iIndex < 0 || iIndex >= kMaxVehiclesCreated) {
    BaseVehicleLocal::Report(__LINE__, "vehicleIndex < kMaxVehiclesCreated");
    return;
  }
  m_VLd.m_VehicleIndex = iIndex;
}

// Creates a part and ties it to this vehicle; returns null if the object cannot be made or is not
// a VehiclePart. The offset is the part's place relative to the centre at yaw 0, in world
// directions. Initialize reports a vehicle without parts, so add them before it runs its
// CreateParts.
VehiclePart* BaseVehicle::AddPart(const GUID& partClass, int32_t iTaskType, int32_t iMaskID, float fOffsetX,
                                  float fOffsetY) {
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(partClass, "vehicle part");
  if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&VehiclePart::c_class)) return nullptr;
  auto* pPart = static_cast<VehiclePart*>(pObject.Get());
  // A simulation id of -1 stands for the live match, as in GetOccupant. In an AI simulation the
  // part takes the vehicle's id and is expected to have none of its own yet.
  if (m_SimulationID != -1) {
    if (pPart->GetSimulationID() != -1) BaseVehicleLocal::Report(__LINE__, "pPart->GetSimulationID() == -1");
    pPart->SetSimulationID(m_SimulationID);
  }
  AddChild(pPart);
  // The order of this list matters: UpdatePartsPhysics walks it forwards or backwards by facing,
  // and GetPrimaryPartConst and GetPhysicsMan take its first entry.
  m_Parts.push_back(pPart);
  pPart->SetVehicle(this);
  pPart->SetOffset(fOffsetX, fOffsetY);
  pPart->SetCollisionType(iTaskType, iMaskID);
  return pPart;
}

// Several parts are reported but the first is still returned; null comes back just for a vehicle
// without parts.
VehiclePart* BaseVehicle::GetPrimaryPartConst() {
  if (GetNumParts() != 1)
    BaseVehicleLocal::Report(__LINE__,
                             "GetNumParts() == 1 && \"GetPrimaryPartConst called on multi-part vehicle; unsupported!\"");
  return m_Parts.empty() ? nullptr : m_Parts[0];
}

// Averages the parts' legacy positions with equal weight and flips the result into world space:
// parts at legacy (0, -2) and (4, -2) give world (2, 2). The early return also keeps the division
// below from a count of 0.
CollisionVec2 BaseVehicle::CalculateCentre() {
  if (m_Parts.empty()) {
    BaseVehicleLocal::Report(__LINE__, "BaseVehicle::CalculateCentre with no parts!");
    return {};
  }
  float x = 0.0f, y = 0.0f;
  for (VehiclePart* p : m_Parts) {
    const CollisionVec2 legacy = p->GetLegacyPosition();
    x += legacy.x;
    y += legacy.y;
  }
  const float n = static_cast<float>(m_Parts.size());
  return BaseVehicleLocal::ToWorld({x / n, y / n});
}

// The explicit PhysicsEntity:: skips virtual dispatch, so a part is asked about its own id
// whatever VehiclePart may override.
bool BaseVehicle::OwnsCollisionID(int32_t iID) {
  for (VehiclePart* p : m_Parts)
    if (p->PhysicsEntity::OwnsCollisionID(iID)) return true;
  return false;
}

// For keys the kind's data is expected to hold: a missing tree or a failed read is reported and
// gives false. Optional values, such as HealthFactor or the sound names, are read without this
// method so that their absence stays silent.
bool BaseVehicle::ReadFloat(const char* pszKey, float& fOut) const {
  if (m_pDatum != nullptr && SUCCEEDED(QebScript::ToNumber(m_pDatum, pszKey, fOut))) return true;
  BaseVehicleLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  return false;
}

// Needs the kind set and the parts added: the kind selects the data tree, and CreateParts at the
// end reports an empty vehicle. A kind without data loads no meshes and leaves the ignore times at
// the constructor's 0.
void BaseVehicle::Initialize() {
  DestructibleEntity::Initialize();
  m_pDatum = VehicleData::GetDatum(m_VLd.m_VehicleID);
  // The vehicle's own explosion, placed at the vehicle when it is needed.
  m_OwnExplosion.Reset();
  if (m_pDatum != nullptr) m_OwnExplosion.ConstructFromDatum(m_pDatum, 0.0f, 0.0f);
  if (m_pDatum != nullptr) {
    ReadFloat("VehicleCollisionIgnoreTime_OnMove", m_IgnoreTimeOnMove);
    ReadFloat("VehicleCollisionIgnoreTime_OnJump", m_IgnoreTimeOnJump);
    ReadFloat("VehicleCollisionIgnoreTime_OnFire", m_IgnoreTimeOnFire);
    // The damage levels: the last mesh whose HealthFactor still covers the
    // health left is shown.
    for (int32_t i = 0; i < kMeshCount; ++i) {
      // With a one-digit index the longest path is 32 characters, so 48 bytes leave room; a longer
      // key would be cut by snprintf and then not be found.
      char szPath[48];
      std::snprintf(szPath, sizeof(szPath), "VehicleMeshes.Mesh%d.HealthFactor", i);
      float f = 0.0f;
      if (SUCCEEDED(QebScript::ToNumber(m_pDatum, szPath, f))) m_HealthFactor[i] = f;
      LoadMesh(i);
    }
  }
  CreateParts();
}

namespace BaseVehicleLocal {
// The game's layer for the meshes of its entities.
constexpr const char* kMeshLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
}  // namespace BaseVehicleLocal

// Reads one damage level's mesh name, then its particles, then makes the mesh object unless the
// level already has one, so a repeated call keeps the first object. The object starts hidden,
// since several levels are loaded but one is current at a time.
void BaseVehicle::LoadMesh(int32_t iMesh) {
  char szPath[48];
  std::snprintf(szPath, sizeof(szPath), "?VehicleMeshes.Mesh%d.Mesh", iMesh);
  XString strName;
  m_MeshName[iMesh].clear();
  if (m_pDatum != nullptr && SUCCEEDED(QebScript::ToString(m_pDatum, szPath, strName))) {
    // A name too long for the record is refused, never cut into another
    // resource's name.
    if (static_cast<size_t>(strName.GetLength()) > kMaxNameLength)
      BaseVehicleLocal::Report(__LINE__, "Mesh name longer than 63 characters refused");
    else
      m_MeshName[iMesh] = strName.c_str();
  }
  // The particle records must be loaded before the early return below. A simulation copy shows no
  // mesh, yet AddSummedBlock still sizes the level's particle states by its record list.
  std::snprintf(szPath, sizeof(szPath), "VehicleMeshes.Mesh%d", iMesh);
  LoadMeshParticles(iMesh, m_pDatum != nullptr ? m_pDatum->Find(szPath) : nullptr);
  // Simulation copies have nothing to show.
  if (m_MeshName[iMesh].empty() || IsInSimulation() || m_apMesh[iMesh] != nullptr) return;
  QebPtr<BaseMesh> pMesh(static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>())));
  if (!pMesh) return;
  AddChild(pMesh.Get());
  pMesh->SetOwnerName("BaseVehicle");
  pMesh->SetResourceName(m_MeshName[iMesh].c_str());
  pMesh->SetLayer(BaseVehicleLocal::kMeshLayer);
  pMesh->ResolveDescriptor();
  pMesh->SetVisible(false);
  m_apMesh[iMesh] = pMesh.Get();
}

const std::string& BaseVehicle::GetMeshName(int32_t iMesh) const {
  static const std::string kNone;
  return iMesh >= 0 && iMesh < kMeshCount ? m_MeshName[iMesh] : kNone;
}

// The strict counterpart of FindAnim: asking before the mesh has its clip library is reported
// here, while FindAnim just gives -1. A missing mesh or an empty name gives -1 in both without a
// report.
int32_t BaseVehicle::GetAnimID(const char* pszName) const {
  const BaseMesh* pMesh = GetCurrentMesh();
  if (pMesh == nullptr || pszName == nullptr || *pszName == '\0') return -1;
  if (pMesh->GetClipLibrary() == nullptr) {
    BaseVehicleLocal::Report(__LINE__, "BaseVehicle::GetAnimID called before mesh was ready!");
    return -1;
  }
  return pMesh->FindDescriptorAnimation(pszName);
}

std::string BaseVehicle::ReadOptionalText(const char* pszKey) const {
  const char* psz = nullptr;
  if (m_pDatum == nullptr || FAILED(QebScript::AsText(m_pDatum, pszKey, psz)) || psz == nullptr) return std::string();
  return psz;
}

// A mesh can exist before its clip library does. Until the library is there no name can be turned
// into a clip index, so UpdateAnimations waits for this.
bool BaseVehicle::IsMeshReady() const {
  const BaseMesh* pMesh = GetCurrentMesh();
  return pMesh != nullptr && pMesh->GetClipLibrary() != nullptr;
}

int32_t BaseVehicle::FindAnim(const std::string& strName) const {
  if (strName.empty() || !IsMeshReady()) return -1;
  return GetCurrentMesh()->FindDescriptorAnimation(strName.c_str());
}

// The name is looked up at each call, so the index fits the mesh that is current now; a stored
// index could point at another clip after a switch of damage level.
int32_t BaseVehicle::GetBaseAnim(int32_t iAnim) const {
  return iAnim >= 0 && iAnim < kBaseAnimCount ? FindAnim(m_BaseAnimNames[iAnim]) : -1;
}

// A missing mesh or clip has length 0, and AdvanceAnimChannels then holds such a clip at time 0.
float BaseVehicle::GetAnimLength(int32_t iAnim) const {
  const BaseMesh* pMesh = GetCurrentMesh();
  return pMesh != nullptr && iAnim >= 0 ? pMesh->GetDescriptorAnimationLength(iAnim) : 0.0f;
}

// Puts a request on a channel. A negative time means carry on: the same clip keeps its current
// time and a new clip starts at 0, so a caller can repeat a request with -1 every tick without
// restarting it. A negative clip is ignored and does not stop the channel; StopChannel does that.
void BaseVehicle::PlayAnim(int32_t iChannel, const AnimChannel& request) {
  if (IsInSimulation() || request.m_Anim < 0 || iChannel < 0 || iChannel >= kChannelCount) return;
  AnimChannel& c = m_VLd.m_Channels[iChannel];
  AnimChannel next = request;
  // The padding is cleared whatever the caller passed, because IsValidChannel refuses a block with
  // anything else in it.
  next.m_Pad[0] = next.m_Pad[1] = 0;
  if (c.m_Anim == request.m_Anim) {
    if (next.m_Time < 0.0f) next.m_Time = c.m_Time;
  } else {
    // A new clip on the channel: the meshes' own playback starts afresh.
    for (int32_t i = 0; i < kDestroyedMesh; ++i)
      if (m_apMesh[i] != nullptr) m_apMesh[i]->ResetAnimations();
    if (next.m_Time < 0.0f) next.m_Time = 0.0f;
  }
  c = next;
}

void BaseVehicle::PlayAnimOnChannel(int32_t iChannel, int32_t iAnim, float fTime, float fWeight, float fSpeed,
                                    bool bLooping, bool bResetOnFinish) {
  MarkLogicalDataWritten();
  if (GetCurrentMesh() == nullptr) return;
  AnimChannel request;
  BaseVehicleLocal::Stopped(request);
  request.m_Anim = iAnim;
  request.m_Time = fTime;
  request.m_Weight = fWeight;
  request.m_Speed = fSpeed;
  request.m_Looping = bLooping ? 1 : 0;
  request.m_ResetOnFinish = bResetOnFinish ? 1 : 0;
  // The length is stored with the channel, so AdvanceAnimChannels and IsAnimPlaying can work
  // without asking the mesh.
  request.m_Duration = GetAnimLength(iAnim);
  PlayAnim(iChannel, request);
}

// Empties a channel. The mesh is told to stop the clip just when the clip was started with
// reset-on-finish; otherwise the channel's record alone is cleared. That test has to come first,
// since Stopped wipes the clip and the flag it reads.
void BaseVehicle::StopChannel(int32_t iChannel) {
  if (iChannel < 0 || iChannel >= kChannelCount) return;
  AnimChannel& c = m_VLd.m_Channels[iChannel];
  if (c.m_ResetOnFinish != 0 && c.m_Anim >= 0)
    if (BaseMesh* pMesh = GetCurrentMesh(); pMesh != nullptr) pMesh->StopAnimation(c.m_Anim);
  BaseVehicleLocal::Stopped(c);
}

// TintIndex returns positions in this array, so the order of the names must not change without it.
const char* const BaseVehicle::kTintNames[6] = {"TintPoisoned",   "TintElectrocuted",    "TintElectrocutedToPoisoned",
                                                 "TintBurnt",      "TintBurntToPoisoned", "TintNone"};

// Burnt outranks electrocution: poisoned and burnt gives 4, burnt alone 3, whatever the effect
// value. Without burning, the effect value 18 gives 2 for a poisoned occupant and 1 for another;
// poison alone gives 0 and none of these 5, the name TintNone.
int32_t BaseVehicle::TintIndex(bool bPoisoned, bool bBurnt, int32_t iEffectValue) {
  constexpr int32_t kElectrocuted = 18;
  if (bPoisoned && bBurnt) return 4;
  if (bBurnt) return 3;
  if (bPoisoned) return iEffectValue == kElectrocuted ? 2 : 0;
  return iEffectValue == kElectrocuted ? 1 : 5;
}

// Colours run from 0 to 5 but the clips are numbered from 1, so colour 2 plays "Team3". Speed 0
// holds the clip at time 0 as a still pose. The colour is stored before the clip is looked up, so
// it is kept even when the mesh has no such clip.
void BaseVehicle::SetTeamColour(int32_t iColourIndex) {
  if (iColourIndex < 0 || iColourIndex > 5) return;
  m_VLd.m_TeamColour = iColourIndex;
  char szName[8];
  std::snprintf(szName, sizeof(szName), "Team%d", iColourIndex + 1);
  const int32_t iAnim = FindAnim(szName);
  if (iAnim < 0) return;
  const bool bNew = GetChannelAnim(kChannel_TeamColour) != iAnim;
  PlayAnimOnChannel(kChannel_TeamColour, iAnim, 0.0f, 1.0f, 0.0f, false);
  if (bNew && !IsInSimulation())
    MatchFlowLog("BaseVehicle: vehicle %d poses %s", m_VLd.m_VehicleIndex, szName);
}

// Tints the vehicle by its occupant's condition. With no occupant, or no clip of that name in the
// mesh, the tint channel is left as it was.
void BaseVehicle::UpdateTintAnim(float) {
  Zarn* pZarn = HasOccupantZarn() ? GetOccupant() : nullptr;
  if (pZarn == nullptr) return;
  const int32_t iTint = TintIndex(pZarn->IsPoisoned(), pZarn->IsBurnt(), pZarn->GetEffectValue());
  const int32_t iAnim = FindAnim(kTintNames[iTint]);
  if (iAnim < 0) return;
  // Burnt tints pass -1 and so play through once and stay at their end. The others are put back to
  // time 1.0 each tick, which holds them there, or at the clip's end if it is shorter.
  const bool bKeep = iTint == 3 || iTint == 4;
  const bool bNew = GetChannelAnim(kChannel_Tint) != iAnim;
  PlayAnimOnChannel(kChannel_Tint, iAnim, bKeep ? -1.0f : 1.0f, 1.0f, 1.0f, false);
  if (bNew && !IsInSimulation())
    MatchFlowLog("BaseVehicle: vehicle %d tints %s", m_VLd.m_VehicleIndex, kTintNames[iTint]);
}

void BaseVehicle::SetDubstepDance(bool bDance) {
  if (!bDance) {
    StopChannel(kChannel_Dubstep);
    return;
  }
  // On a mesh without this clip FindAnim gives -1, which PlayAnim ignores, so the channel keeps
  // what it had.
  PlayAnimOnChannel(kChannel_Dubstep, FindAnim("Dubstep"), 0.0f, 1.0f, 1.0f, true);
}

// Unlike PlayAnim, a negative clip here stops the main channel. A clip is started at time 0 even
// if it is already playing, so calling this every tick would hold it at its start.
void BaseVehicle::PlayMainAnim(int32_t iAnim, bool bLooping) {
  if (IsInSimulation() || GetCurrentMesh() == nullptr) return;
  if (iAnim < 0) {
    StopChannel(kChannel_Main);
    return;
  }
  PlayAnimOnChannel(kChannel_Main, iAnim, 0.0f, 1.0f, 1.0f, bLooping);
}

// A loop counts as playing while its weight is above 0, a one-shot until its time reaches its
// length. A finished one-shot stays on its channel, so the clip index alone does not answer this.
bool BaseVehicle::IsAnimPlaying(int32_t iChannel, int32_t iAnim) const {
  if (iAnim < 0) return false;
  const AnimChannel& c = GetChannel(iChannel);
  return c.m_Anim == iAnim && c.m_Weight > 0.0f && (c.m_Looping != 0 || c.m_Time < c.m_Duration);
}

// The early return matters when the mesh lacks an enter or exit clip: the lookup then gives -1,
// which would match a stopped main channel.
bool BaseVehicle::IsTransitionAnimPlaying() const {
  const int32_t iMain = GetMainAnim();
  if (iMain < 0) return false;
  const int32_t iEnter = GetBaseAnim(kAnim_Enter), iExit = GetBaseAnim(kAnim_Exit);
  return (iMain == iEnter || iMain == iExit) && IsAnimPlaying(kChannel_Main, iMain);
}

void BaseVehicle::AdvanceAnimChannels(float fStep) {
  for (int32_t i = 0; i < kChannelCount; ++i) {
    AnimChannel& c = m_VLd.m_Channels[i];
    if (c.m_Anim < 0) continue;
    c.m_Time += c.m_Speed * fStep;
    const bool bLoop = c.m_Looping != 0;
    if (c.m_Time >= c.m_Duration)
      c.m_Time = bLoop && c.m_Duration > 0.0f ? c.m_Time - c.m_Duration : c.m_Duration;
    else if (c.m_Time < 0.0f)
      c.m_Time = bLoop ? c.m_Duration + c.m_Time : 0.0f;
    // The clamp above has set a finished one-shot to exactly its length, so a clip with
    // reset-on-finish is stopped in the same tick in which it ends.
    if (c.m_ResetOnFinish != 0 && !bLoop && c.m_Time >= c.m_Duration) StopChannel(i);
  }
}

bool BaseVehicle::IsIdleWithOccupant() {
  return HasOccupantZarn() && !IsTransitionAnimPlaying() && !IsBusyA() && !IsBusyB();
}

// Chooses the clips from the vehicle's state once a tick. Several steps write the main channel,
// and the later one wins: the empty or nearby loop, then enter or exit, then idle; a sinking clip
// returns before them. These calls pass time -1, so a clip already on the channel runs on.
void BaseVehicle::UpdateAnimations(float fTime) {
  if (!IsMeshReady() || m_Parts.empty() || IsSettling() || IsSimulationCopy() || IsInSimulation() ||
      m_VLd.m_MeshIndex == kDestroyedMesh)
    return;
  // The team colour of the occupant, none without one.
  if (Zarn* pZarn = HasOccupantZarn() ? GetOccupant() : nullptr) {
    const int32_t iTeam = pZarn->GetTeamIndex();
    if (iTeam >= 0 && MatchSpec::IsAlive())
      SetTeamColour(static_cast<int32_t>(MatchSpec::GetTeamColourIndex(static_cast<uint32_t>(iTeam))));
  } else if (GetChannelAnim(kChannel_TeamColour) >= 0) {
    // The clip stays on the channel with weight 0 when the vehicle is empty, unless it was started
    // with reset-on-finish; in that case the channel is stopped first.
    if (GetChannel(kChannel_TeamColour).m_ResetOnFinish != 0) StopChannel(kChannel_TeamColour);
    m_VLd.m_Channels[kChannel_TeamColour].m_Weight = 0.0f;
  }
  if (IsSinking()) {
    if (const int32_t iSinking = GetBaseAnim(kAnim_Sinking); iSinking >= 0) {
      PlayAnimOnChannel(kChannel_Main, iSinking, -1.0f, 1.0f, 1.0f, true);
      return;
    }
  }
  if (!HasOccupantZarn() && !IsTransitionAnimPlaying()) {
    const int32_t iAnim = GetBaseAnim(GetFlag(kFlag_CurrentNear) ? kAnim_ProximityIdle : kAnim_Empty);
    PlayAnimOnChannel(kChannel_Main, iAnim, -1.0f, 1.0f, 1.0f, true);
  }
  // The enter or exit clip waits while a part is jumping, unless the vehicle sinks. An occupant
  // who is already driving skips the enter clip, but the pending flag is cleared all the same so
  // that the clip does not turn up later.
  if ((!GetFlag(kFlag_PartJumping) || IsSinking()) && GetFlag(kFlag_EnterExitPending)) {
    if (!HasOccupantZarn() || !IsDriving())
      PlayAnimOnChannel(kChannel_Main, GetBaseAnim(HasOccupantZarn() ? kAnim_Enter : kAnim_Exit), -1.0f, 1.0f, 1.0f,
                        false);
    SetFlag(kFlag_EnterExitPending, false);
  }
  // The occupancy flag lives for one tick and is turned into the pending flag after the test
  // above, so the enter or exit clip starts on the next tick at the earliest.
  if (GetFlag(kFlag_OccupancyChanged)) SetFlag(kFlag_EnterExitPending, true);
  UpdateIdleAnim(fTime);
  UpdateAimAnim(fTime);
  UpdateFiringAnim(fTime);
  UpdateTintAnim(fTime);
}

void BaseVehicle::UpdateIdleAnim(float) {
  const int32_t iIdle = GetBaseAnim(kAnim_Idle);
  if (IsIdleWithOccupant()) {
    PlayAnimOnChannel(kChannel_Main, iIdle, -1.0f, 1.0f, 1.0f, true);
  } else if (iIdle >= 0 && GetMainAnim() == iIdle) {
    // The copy is taken before StopChannel can wipe the channel. PlayAnim then puts the idle clip
    // back at its old time with weight 0, so it no longer shows.
    AnimChannel c = GetChannel(kChannel_Main);
    if (c.m_ResetOnFinish != 0) StopChannel(kChannel_Main);
    c.m_Weight = 0.0f;
    PlayAnim(kChannel_Main, c);
  }
}

// The aim clip is used as a dial: its time is the weapon's aim position and speed 0 keeps
// AdvanceAnimChannels from moving it, so position 0.5 shows the pose at 0.5. Without an aim
// request from the weapon the channel stays as it was.
void BaseVehicle::UpdateAimAnim(float) {
  const GadgetParams& gp = m_VLd.m_GadgetParams;
  if (gp.m_RequestFlags.Get(GadgetParams::kRequest_AimPosition))
    PlayAnimOnChannel(kChannel_Aiming, GetBaseAnim(kAnim_Aim), gp.m_OutAimPosition, 1.0f, 0.0f, false);
}

// The firing loop stays on its channel with weight 0 between bursts. A change of weight or clip
// passes time 0, so a burst starts at the clip's beginning, and -1 lets it run on while nothing
// changes. The weights written here are exactly 0 or 1, so comparing with == is enough.
void BaseVehicle::UpdateFiringAnim(float) {
  const int32_t iFiring = GetBaseAnim(kAnim_Firing);
  if (iFiring < 0) return;
  const float fWeight = IsFiring() ? 1.0f : 0.0f;
  const AnimChannel& c = GetChannel(kChannel_Firing);
  const bool bSame = c.m_Anim == iFiring && c.m_Weight == fWeight;
  PlayAnimOnChannel(kChannel_Firing, iFiring, bSame ? -1.0f : 0.0f, fWeight, 1.0f, true);
}

float BaseVehicle::GraphicalUpdate(float fGraphicalTime) {
  DestructibleEntity::GraphicalUpdate(fGraphicalTime);
  // The channels pose every damage level's mesh that can show them.
  for (int32_t i = 0; i < kDestroyedMesh; ++i) {
    BaseMesh* pMesh = m_apMesh[i];
    if (pMesh == nullptr || pMesh->GetClipLibrary() == nullptr) continue;
    // A clip index comes from the current mesh, but another level's mesh may hold fewer clips, so
    // an index at or past its count is skipped for that mesh.
    const uint32_t uClips = pMesh->GetClipLibrary()->GetLibraryInfo()->m_nClipCount;
    for (const AnimChannel& c : m_VLd.m_Channels)
      if (c.m_Anim >= 0 && static_cast<uint32_t>(c.m_Anim) < uClips)
        pMesh->PlayInstanceAnimation(c.m_Anim, c.m_Time, c.m_Weight);
  }
  return 0.0f;
}

void BaseVehicle::PlaceMeshes() {
  const CollisionVec2 at = GetPosition();
  const float fSign = m_VLd.m_Facing == kFacing_Right ? 1.0f : -1.0f;
  for (BaseMesh* pMesh : m_apMesh) {
    if (pMesh == nullptr) continue;
    pMesh->SetPosition(at.x + m_MeshOffset[0] * fSign, at.y + m_MeshOffset[1], m_VLd.m_MeshDepth * 0.01f);
    pMesh->SetRotation(0.0f, m_VLd.m_MeshYaw, 0.0f);
    pMesh->SetScale(m_MeshScale * fSign, m_MeshScale, m_MeshScale * 0.01f);
  }
}

// Runs from Initialize and again from SetUpVehicle, so a part's SetUp has to bear being called
// repeatedly on the same part.
void BaseVehicle::CreateParts() {
  if (GetNumParts() == 0) {
    BaseVehicleLocal::Report(__LINE__, "GetNumParts() > 0");
    return;
  }
  for (VehiclePart* p : m_Parts) p->SetUp();
}

// Readies a new or pooled vehicle for play, so it rewrites what an earlier life may have left:
// flags, channels, effects, explosions, timers and health. It needs a valid index, parts, and the
// data tree that Initialize fetched. A facing out of range, or equal to the present one, is left
// alone without raising the change flag.
void BaseVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth, int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  // The flags are wiped before the first SetFlag; doing it further down would lose the settling
  // flag.
  std::memset(m_VLd.m_Flags, 0, sizeof(m_VLd.m_Flags));
  SetFlag(kFlag_Settling, true);
  if (m_VLd.m_VehicleIndex < 0 || m_VLd.m_VehicleIndex >= kMaxVehiclesCreated)
    BaseVehicleLocal::Report(__LINE__, "vehicleIndex < kMaxVehiclesCreated");
  DestructibleEntity::SetUp();
  AddActivity();
  float fEntry = 0.0f;
  ReadFloat("EntryDistance", fEntry);
  // Kept squared because IsWithinEntryDistance compares squared distances: an entry distance of 3
  // is stored as 9.
  m_EntryDistanceSq = fEntry * fEntry;
  ReadFloat("VehicleMeshOffsetX", m_MeshOffset[0]);
  ReadFloat("VehicleMeshOffsetY", m_MeshOffset[1]);
  ReadFloat("VehicleMeshOffsetZ", m_MeshOffset[2]);
  m_VLd.m_MeshDepth = m_MeshOffset[2];
  ReadFloat("ZarnOffsetX", m_ZarnOffset[0]);
  ReadFloat("ZarnOffsetY", m_ZarnOffset[1]);
  float fRotateTime = 1.0f, fRotateAcc = 1.0f;
  ReadFloat("VehicleMeshRotateTime", fRotateTime);
  // A rotate time of 0 would divide by zero in the next line, so it is taken as 1.
  if (fRotateTime == 0.0f) fRotateTime = 1.0f;
  // The yaw step of one tick in radians, chosen so that a quarter turn takes the rotate time: a
  // time of 0.5 gives pi times the logic step.
  m_RotateStep = (1.0f / fRotateTime) * BaseVehicleLocal::kHalfPi * TaskMan::kLogicStep;
  ReadFloat("VehicleMeshRotateAcc", fRotateAcc);
  // The share of the full step gained per tick while a turn eases in. A value of 0.2 gives 5 times
  // the logic step, so the full step is reached after 0.2 of logic time; 0 switches the easing
  // off.
  m_RotateAcc = fRotateAcc != 0.0f ? (1.0f / fRotateAcc) * TaskMan::kLogicStep : 0.0f;
  m_VLd.m_MeshYawTarget = m_VLd.m_MeshYaw = 0.0f;
  m_VLd.m_TurnStep = 0.0f;
  m_VLd.m_TurningFlag = 1;
  ReadFloat("VehicleMeshScale", m_MeshScale);
  m_VehicleWeapon = kEquipNothing;
  const char* pszWeapon = nullptr;
  if (m_pDatum != nullptr && SUCCEEDED(QebScript::AsText(m_pDatum, "VehicleWeapon", pszWeapon)) && pszWeapon != nullptr &&
      pszWeapon[0] != '\0') {
    // A name that matches no equipment leaves kEquipNothing in place. A known item that is neither
    // a vehicle weapon nor a static gun is reported but kept.
    const int32_t iEquip = EquipEnum::FindEquipID(pszWeapon);
    if (iEquip >= 0 && iEquip < EquipEnum::kEquip_Max) m_VehicleWeapon = iEquip;
    if (!EquipIsVehicleWeapon(m_VehicleWeapon) && !EquipIsStaticGun(m_VehicleWeapon))
      BaseVehicleLocal::Report(__LINE__, "EquipIsVehicleWeapon(m_VehicleWeaponEquip) || EquipIsStaticGun(m_VehicleWeaponEquip)");
  }
  ReadFloat("SettleMaxSecs", m_SettleMaxSecs);
  if (m_SettleMaxSecs < 0.0f) BaseVehicleLocal::Report(__LINE__, "SettleMaxSecs >= 0.0f");
  float fSettleDist = 0.0f;
  ReadFloat("SettleMaxDist", fSettleDist);
  if (fSettleDist < 0.0f) BaseVehicleLocal::Report(__LINE__, "SettleMaxDist >= 0.0f");
  m_SettleMaxDistSq = fSettleDist * fSettleDist;
  ReadCameraLevels();
  ReadFloat("OccupantDamage", m_OccupantDamage);
  // The negated range also catches NaN, which fails both comparisons of the clamp and ends as 0.
  // Of the other bad values, 1.4 becomes 1 and -0.2 becomes 0.
  if (!(m_OccupantDamage >= 0.0f && m_OccupantDamage <= 1.0f)) {
    BaseVehicleLocal::Report(__LINE__, "OccupantDamage >= 0.0f && OccupantDamage <= 1.0f");
    m_OccupantDamage = m_OccupantDamage < 0.0f ? 0.0f : m_OccupantDamage > 1.0f ? 1.0f : 0.0f;
  }
  ReadFloat("DeathDelaySecs", m_DeathDelaySecs);
  m_GibletName = BaseVehicleLocal::ReadText(m_pDatum, "GibletName");
  m_DestructionSound = BaseVehicleLocal::ReadText(m_pDatum, "DestructionSound");
  // The kSound_ slots are positions in this list, so a new sound needs its key at the position of
  // its slot.
  static constexpr const char* kSoundKeys[kSoundSlotCount] = {"EnterSound",
                                                              "ExitSound",
                                                              "GunLoopSound",
                                                              "GunLoopEndSound",
                                                              "SecondaryGunLoopSound",
                                                              "SecondaryGunLoopEndSound",
                                                              "EmptySound",
                                                              "EnterProximitySound",
                                                              "LeaveProximitySound",
                                                              "AimSound",
                                                              "AimStopSound"};
  for (int32_t i = 0; i < kSoundSlotCount; ++i) {
    m_Sounds[i] = BaseVehicleLocal::ReadText(m_pDatum, kSoundKeys[i]);
    // A named sound gets its object once, kept with the pooled vehicle; a
    // phantom of an AI simulation makes none.
    if (!m_Sounds[i].empty() && m_apSounds[i] == nullptr && !IsInSimulation() && !IsSimulationCopy())
      m_apSounds[i] = BaseSound::Create(m_Sounds[i].c_str(), this).Get();
  }
  // A simulation copy gets empty names, for which FindAnim gives -1, so its base clips are never
  // found.
  for (int32_t i = 0; i < kBaseAnimCount; ++i)
    m_BaseAnimNames[i] = IsSimulationCopy() ? std::string() : ReadOptionalText(BaseVehicleLocal::kBaseAnimKeys[i]);
  for (AnimChannel& c : m_VLd.m_Channels) BaseVehicleLocal::Stopped(c);
  // A vehicle taken from the pool starts without effects.
  StopAllEffects();
  ClearEffectSlots(m_VLd);
  LoadEffectSlots();
  if (!IsInSimulation() && !m_GibletName.empty())
    if (GibletMan* pGiblets = GibletMan::GetInstance(); pGiblets != nullptr)
      pGiblets->CreateGibletPool(m_GibletName.c_str());
  // Health: a given maximum of 0 takes the kind's; a given health of 0 or
  // above the maximum starts full.
  int32_t iTweakMax = 100;
  if (m_pDatum == nullptr || FAILED(QebScript::ToNumber(m_pDatum, "MaxHealth", iTweakMax)))
    BaseVehicleLocal::Report(__LINE__, "XSUCCEEDED(Result)");
  // With a given maximum of 0 and a MaxHealth of 150 the maximum is 150; a given health of 200 is
  // then cut to 150, while 40 stays 40. The last fallback of 1 keeps the maximum above 0 whatever
  // the data says.
  const int32_t iMax = iMaxHealth > 0 ? iMaxHealth : (iTweakMax > 0 ? iTweakMax : 1);
  SetMaxHealth(iMax);
  SetHealth(iHealth <= 0 || iHealth > iMax ? iMax : iHealth);
  SwitchMesh(0);
  SetPositionXY(position.x, position.y);
  if (iFacing != m_VLd.m_Facing && iFacing >= kFacing_Left && iFacing <= kFacing_None) {
    m_VLd.m_Facing = m_VLd.m_FacingCopy = iFacing;
    SetFlag(kFlag_FacingChanged, true);
  }
  CreateParts();
  for (int32_t i = 0; i < kMaxExplosionsVehicleAccum; ++i) {
    m_VLd.m_Explosions[i].Reset();
    m_VLd.m_ExplosionWeights[i] = 0.0f;
  }
  SetFlag(kFlag_EnterExitPending, false);
  SetFlag(kFlag_Watched, true);
  m_VLd.m_ImpactSpeedScale = 20.0f;
  m_VLd.m_ImpactThreshold = 1.0f;
  m_VLd.m_CollisionIgnoreTimer = 0.0f;
  m_VLd.m_CollisionIgnoreActive = 0;
  EnablePartsGravity();
  // A simulation copy is not resumed here and does not get the active-turn flag. IsFiring stays
  // false for it until that flag is set, as OnTurnStart does.
  if (!IsSimulationCopy()) {
    Resume();
    SetFlag(kFlag_TurnActive, true);
  }
}

// Takes the vehicle away without a wreck: the parts are fixed where they stand and removed, the
// meshes hidden and the effects stopped. LogicUpdate calls this when the vehicle has fallen below
// the world.
void BaseVehicle::TakeOutOfPlay() {
  MarkLogicalDataWritten();
  for (VehiclePart* p : m_Parts) {
    const CollisionVec2 legacy = p->GetLegacyPosition();
    p->PlaceFixed(BaseVehicleLocal::ToWorld(legacy));
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
  }
  for (BaseMesh* pMesh : m_apMesh)
    if (pMesh != nullptr) pMesh->SetVisible(false);
  StopAllEffects();
  // The base removal, not the wreck's: the vehicle goes back to the pool.
  DestructibleEntity::RemoveFromPlay();
}

// Ending the settling gives the parts back gravity, their normal air friction and bounce. Starting
// it sets the flag and nothing else, so the caller has to arrange the parts for it.
void BaseVehicle::SetSettling(bool b) {
  MarkLogicalDataWritten();
  SetFlag(kFlag_Settling, b);
  if (b) return;
  for (VehiclePart* p : m_Parts) {
    p->EnableGravity(true);
    p->ResetAirFriction();
    p->EnableBounce(true);
  }
}

// Takes a world velocity; y is negated because the parts keep theirs in legacy space.
void BaseVehicle::SetPartsVelocity(const CollisionVec2& world) {
  for (VehiclePart* p : m_Parts) p->SetVelocityXY(world.x, -world.y);
}

void BaseVehicle::SetPartsGravityScale(float fScale) {
  for (VehiclePart* p : m_Parts) p->SetGravityScale(fScale);
}

void BaseVehicle::SetPartsAirFriction(float fFriction) {
  for (VehiclePart* p : m_Parts) p->SetAirFrictionValue(fFriction);
}

void BaseVehicle::EnablePartsGravity() {
  for (VehiclePart* p : m_Parts) p->EnableGravity(true);
}

// Seats a creature by its index. Naming the present occupant again returns early, so the occupancy
// flags, and with them the enter sound and clip, are not raised twice.
void BaseVehicle::SetOccupant(int32_t iZarnIndex) {
  MarkLogicalDataWritten();
  if (iZarnIndex < 0 || iZarnIndex >= kMaxZarnsPerRound) {
    BaseVehicleLocal::Report(__LINE__, "zarnIndex < kMaxZarnsPerRound");
    return;
  }
  if (iZarnIndex == m_VLd.m_Occupant) return;
  // The seat is filled before MarkOccupantsEquipChanged runs, because that finds the team through
  // GetOccupant. ClearOccupant marks first and empties the seat afterwards for the same reason.
  m_VLd.m_Occupant = iZarnIndex;
  SetFlag(kFlag_OccupiedAtTurnStart, true);
  SetFlag(kFlag_OccupancyChanged, true);
  const GadgetMan* pGadgets = GadgetMan::GetInstance();
  m_VLd.m_PrevEquip = pGadgets != nullptr ? pGadgets->GetCurrentEquip() : kEquipNothing;
  // IsValidData refuses an equipment id out of range, so such an id is stored as kEquipNothing.
  if (m_VLd.m_PrevEquip < 0 || m_VLd.m_PrevEquip >= EquipEnum::kEquip_Max) m_VLd.m_PrevEquip = kEquipNothing;
  if (!IsInSimulation()) {
    // The occupant's team sees its equipment anew: the vehicle's weapon
    // stands in for it while it sits here.
    MarkOccupantsEquipChanged();
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr) pStats->SetEndOfHotSeatRequested(true);
  }
}

// Marks all equipment ids as new for the occupant's team. It does nothing when the seat is empty,
// the creature has no team or there is no team logic.
void BaseVehicle::MarkOccupantsEquipChanged() {
  TeamLogic* pTeams = TeamLogic::GetInstance();
  Zarn* pZarn = GetOccupant();
  const int32_t iTeam = pZarn != nullptr ? pZarn->GetTeamIndex() : -1;
  if (pTeams == nullptr || iTeam < 0) return;
  for (int32_t e = 0; e < EquipEnum::kEquip_Max; ++e) pTeams->SetEquipNew(static_cast<uint32_t>(iTeam), e);
}

// Empties the seat and offers the creature the equipment remembered by SetOccupant. Whatever needs
// the occupant has to happen before m_Occupant becomes -1: its team, its equipment and the
// creature itself are found through that index.
void BaseVehicle::ClearOccupant() {
  MarkLogicalDataWritten();
  if (!HasOccupantZarn()) {
    BaseVehicleLocal::Report(__LINE__, "HasOccupantZarn() == true");
    return;
  }
  if (!IsInSimulation()) MarkOccupantsEquipChanged();
  const int32_t iTeam = GetTeamIndex();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  // The old equipment is requested again if the team still has it available and the creature is
  // the current one; a simulation leaves this out.
  if (m_VLd.m_PrevEquip != kEquipNothing && pTeams != nullptr && iTeam >= 0 &&
      pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), m_VLd.m_PrevEquip) && !IsInSimulation())
    if (Zarn* pZarn = GetOccupant(); pZarn != nullptr && pZarn->IsCurrent()) pZarn->RequestCurrentEquip(m_VLd.m_PrevEquip, false);
  m_VLd.m_Occupant = -1;
  m_VLd.m_PrevEquip = kEquipNothing;
  SetFlag(kFlag_OccupiedAtTurnStart, true);
  SetFlag(kFlag_OccupancyChanged, true);
}

// Finds the occupant in the vehicle's own world: the creature of its AI simulation if it has an
// id, else the one in the match. An empty seat gives null silently, while an index that leads to
// no creature is reported first, so callers must test the result.
Zarn* BaseVehicle::GetOccupant() {
  if (m_VLd.m_Occupant == -1) return nullptr;
  if (m_VLd.m_Occupant < 0 || m_VLd.m_Occupant >= kMaxZarnsPerRound) {
    BaseVehicleLocal::Report(__LINE__, "zarnIndex < kMaxZarnsPerRound");
    return nullptr;
  }
  Zarn* pZarn = nullptr;
  if (m_SimulationID != -1) {
    if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr)
      pZarn = pSims->GetZarn(m_SimulationID, m_VLd.m_Occupant);
  } else if (const ZarnMan* pZarns = ZarnMan::GetInstance(); pZarns != nullptr) {
    pZarn = pZarns->GetZarnEntity(m_VLd.m_Occupant);
  }
  if (pZarn == nullptr) BaseVehicleLocal::Report(__LINE__, "pZarn != 0");
  return pZarn;
}

// Takes a world point and measures to the nearest part. The comparison is strict, so a point
// exactly at the entry distance is outside, and a destroyed vehicle cannot be entered at all.
bool BaseVehicle::IsWithinEntryDistance(const CollisionVec2& point) {
  if (m_VLd.m_MeshIndex == kDestroyedMesh) return false;
  return GetDistanceSqTo(BaseVehicleLocal::ToLegacy(point)) < m_EntryDistanceSq;
}

// In a simulation the vehicle counts as controlled even without an occupant. In the match it takes
// an occupant who is the creature whose turn it is.
bool BaseVehicle::IsControlled() {
  if (IsInSimulation()) return true;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return HasOccupantZarn() && pStats != nullptr && static_cast<int32_t>(pStats->GetCurrentZarnIndex()) == m_VLd.m_Occupant;
}

// The occupied flag lasts until LogicUpdate clears it near the end of a tick, while the
// active-turn flag stays on and lets IsFiring answer true.
void BaseVehicle::OnTurnStart() {
  MarkLogicalDataWritten();
  if (HasOccupantZarn()) SetFlag(kFlag_OccupiedAtTurnStart, true);
  SetFlag(kFlag_SettledAfterWatch, false);
  SetFlag(kFlag_TurnActive, true);
}

// Switches off a weapon that is still active and ends the watching. ResetAfterTurn turns the
// watching on again.
void BaseVehicle::OnTurnEnd() {
  MarkLogicalDataWritten();
  if (GetFlag(kFlag_WeaponActive)) SetGadgetActive(false);
  SetFlag(kFlag_Watched, false);
  m_VLd.m_SettleTimer = -1.0f;
}

void BaseVehicle::ResetAfterTurn() {
  MarkLogicalDataWritten();
  if (GetFlag(kFlag_WeaponActive)) SetGadgetActive(false);
  // Built anew in place, so no request or state bit of the past turn, such as firing or an aim
  // position, reaches the next one.
  new (&m_VLd.m_GadgetParams) GadgetParams();
  SetFlag(kFlag_Watched, true);
}

void BaseVehicle::Freeze() {
  MarkLogicalDataWritten();
  SetFlag(kFlag_Frozen, true);
  if (GetFlag(kFlag_WeaponActive)) SetGadgetActive(false);
}

void BaseVehicle::PlaceAt(const CollisionVec2& position, const CollisionVec2& velocity, int32_t, int32_t iFacing) {
  MarkLogicalDataWritten();
  SetPositionXY(position.x, position.y);
  SetWorldVelocity({});
  UpdatePartsPhysics(0.0f);
  SetGadgetActive(HasOccupantZarn());
  UpdateWeapon(0.0f);
  SetGadgetActive(HasOccupantZarn());
  if (velocity.x * velocity.x + velocity.y * velocity.y > 1e-9f) SetWorldVelocity(velocity);
  if (iFacing != kFacing_None) SetFacing(iFacing);
}

// The change flag makes the next parts update lift the blocked state, since a vehicle that has
// turned round may have a free way. Setting the same facing again must not do that, hence the
// early return.
void BaseVehicle::SetFacing(int32_t iFacing) {
  MarkLogicalDataWritten();
  if (iFacing == m_VLd.m_Facing || iFacing < kFacing_Left || iFacing > kFacing_None) return;
  m_VLd.m_Facing = m_VLd.m_FacingCopy = iFacing;
  SetFlag(kFlag_FacingChanged, true);
}

// Sets the target and the current yaw together, so the mesh jumps there without a turn.
void BaseVehicle::SetMeshYaw(float fYaw) {
  MarkLogicalDataWritten();
  m_VLd.m_MeshYawTarget = m_VLd.m_MeshYaw = fYaw;
}

// Moves just the target; RotateMeshTowardsYaw brings the mesh after it over the next ticks. The
// parts' ideal places use the target at once.
void BaseVehicle::SetTiltAngle(float fAngle) {
  MarkLogicalDataWritten();
  m_VLd.m_MeshYawTarget = fAngle;
}

void BaseVehicle::RotateMeshTowardsYaw() {
  Data& d = m_VLd;
  const float fDiff = d.m_MeshYawTarget - d.m_MeshYaw;
  // A ground vehicle eases into a turn one way (towards its back when it
  // faces right, else towards its front), the step growing by the
  // acceleration each tick up to the full step; the other way, and every
  // other vehicle, turns at the full step. Without an acceleration the
  // step is full at once.
  // (A rotate time from the data of the wrong sign, or so short that the
  // step has no measure, still turns the mesh towards its target.)
  float fFull = std::fabs(m_RotateStep);
  if (!std::isfinite(fFull)) fFull = BaseVehicleLocal::kHalfPi * 2.0f;
  uint8_t uTurning = 1;
  float fStep = fFull;
  if (VehicleEnum::IsGroundVehicle(d.m_VehicleID)) {
    // Facing right, a target below the current yaw is the eased direction: from 0 to -0.3 the
    // difference is -0.3 and the flag becomes 1.
    uTurning = (d.m_Facing == kFacing_Right ? fDiff < 0.0f : fDiff >= 0.0f) ? 1 : 0;
    // A change between the eased and the plain direction starts the easing again from 0.
    if (uTurning != d.m_TurningFlag) d.m_TurnStep = 0.0f;
    // With a full step of 0.1 and an acceleration of 0.25, the steps of successive ticks are
    // 0.025, 0.05, 0.075 and then 0.1.
    if (uTurning != 0 && m_RotateAcc > 0.0f) fStep = std::clamp(d.m_TurnStep + m_RotateAcc * fFull, 0.0f, fFull);
  }
  d.m_TurningFlag = uTurning;
  d.m_TurnStep = fStep;
  // When no more than one step is left the yaw takes the target's value exactly, so it cannot
  // overshoot and swing back and forth.
  d.m_MeshYaw = fStep < std::fabs(fDiff) ? d.m_MeshYaw + std::copysign(fStep, fDiff) : d.m_MeshYawTarget;
}

// The weapon's bit alone is not enough: outside an active turn the vehicle does not count as
// firing. UpdateSounds reads the bit without that condition.
bool BaseVehicle::IsFiring() { return m_VLd.m_GadgetParams.m_StateFlags.Get(6) && GetFlag(kFlag_TurnActive); }

// A vehicle without parts must give false, or LogicUpdate would sink it.
bool BaseVehicle::AreAllPartsInSea() {
  if (m_Parts.empty()) return false;
  for (VehiclePart* p : m_Parts)
    if (!p->IsInSea()) return false;
  return true;
}

// Works in two passes over the parts. The first compares each part with its ideal place around the
// centre and gathers whether parts move, jump, fall or stand on ground; the flags and the
// vehicle's position are set from that. The second updates each part by the combined answer, which
// is not known until the first pass has seen them all.
void BaseVehicle::UpdatePartsPhysics(float fTime) {
  if (m_Parts.empty()) return;
  CollisionVec2 centre = CalculateCentre();
  const float fSin = XMath::Sin(m_VLd.m_MeshYawTarget);
  const float fCos = XMath::Cos(m_VLd.m_MeshYawTarget);
  if (IsResting()) {
    if (m_VLd.m_PartsCountdown > 0) {
      --m_VLd.m_PartsCountdown;
    } else {
      // A resting vehicle wakes its physical parts now and then, so that a
      // vehicle whose ground was blown away falls.
      m_VLd.m_PartsCountdown = kPartsCountdown;
      for (VehiclePart* p : m_Parts) {
        if (p->GetIsDummy()) continue;
        if (p->IsFixed()) p->MakeDynamic(BaseVehicleLocal::ToWorld(p->GetLegacyPosition()));
        p->EnableGravity(true);
      }
    }
  }
  bool bAnyJumping = false, bAllJumping = true, bAnyFalling = false, bAnyMoving = false, bAnyGround = false;
  bool bSettled = true;
  bool bPhysical = false;
  for (VehiclePart* p : m_Parts) {
    p->SaveLastMotion();
    const CollisionVec2 off = p->GetOffset();
    // The offset is rotated by the target yaw: an offset of (2, 0) at a quarter turn puts the part
    // at the centre plus (0, 2).
    const float ix = centre.x + off.x * fCos - off.y * fSin;
    const float iy = centre.y + off.y * fCos + off.x * fSin;
    p->SetIdealPosition(ix, iy);
    if (p->GetIsDummy()) {
      if (p->GetPhysicsMan() == nullptr) BaseVehicleLocal::Report(__LINE__, "pPart->GetPhysicsMan() != 0");
      p->SetLegacyPositionXY(ix, -iy);
      // Carried, not moved by physics: no speed of its own carries over.
      p->SetVelocityXY(0.0f, 0.0f);
      p->DestructibleEntity::SetPositionXY(ix, iy);
      continue;
    }
    bPhysical = true;
    const CollisionVec2 world = BaseVehicleLocal::ToWorld(p->GetLegacyPosition());
    p->SetPositionXY(world.x, world.y);
    p->SetDriven(true);
    const bool bMoving = p->IsPartMoving();
    const bool bJumping = p->IsJumping();
    const bool bFalling = !p->IsFixed() && p->IsFalling();
    // A fresh test: a walking part moves itself every tick, which wakes it
    // and empties its cached answer, so a cached one never finds the land
    // under a vehicle that drives along it.
    const bool bGround = p->IsOnGround(true);
    bAnyMoving = bAnyMoving || bMoving;
    bAnyJumping = bAnyJumping || bJumping;
    bAllJumping = bAllJumping && bJumping;
    bAnyFalling = bAnyFalling || bFalling;
    bAnyGround = bAnyGround || bGround;
    // The vehicle is settled if no physical part fails the test: within 40 of its ideal place
    // (1600 squared), no faster than 2 (4 squared), neither moving nor jumping, and fixed or on
    // ground. After the first failure the remaining parts are not tested.
    if (bSettled) {
      const float dx = world.x - ix, dy = world.y - iy;
      const CollisionVec2 v = p->GetVelocity();
      const bool bNear = dx * dx + dy * dy <= 1600.0f;
      const bool bSlow = v.x * v.x + v.y * v.y <= 4.0f;
      bSettled = bNear && bSlow && !bMoving && !bJumping && (p->IsFixed() || bGround);
    }
  }
  // The all-jumping answer starts as true, so a vehicle of dummy parts alone would otherwise seem
  // to be in a jump.
  if (!bPhysical) bAllJumping = false;
  // Read before the flag is overwritten, so that the second pass can tell the tick in which the
  // vehicle comes to rest and fix its parts once.
  const bool bWasSettled = GetFlag(kFlag_Settled);
  SetFlag(kFlag_PartJumping, bAnyJumping);
  if (!bAllJumping) SetFlag(kFlag_JustJumped, false);
  SetFlag(kFlag_PartFalling, bAnyFalling);
  SetFlag(kFlag_Settled, bSettled);
  SetFlag(kFlag_SettledOrOnGround, bSettled || bAnyGround);
  SetFlag(kFlag_Moving, bAnyMoving);
  // Taken again because the first pass may have moved dummy parts to their new places.
  centre = CalculateCentre();
  DestructibleEntity::SetPositionXY(centre.x, centre.y);
  // A blocked vehicle stays blocked until it turns round or its centre is at least 1 away from
  // where it was stopped.
  if (GetFlag(kFlag_FacingChanged)) {
    SetFlag(kFlag_Blocked, false);
  } else {
    const float dx = centre.x - m_VLd.m_BlockedPos[0], dy = centre.y - m_VLd.m_BlockedPos[1];
    if (dx * dx + dy * dy >= 1.0f) SetFlag(kFlag_Blocked, false);
  }
  // Facing right walks the list from its end, so three parts are updated as 2, 1, 0 instead of 0,
  // 1, 2. With parts added from left to right the leading one then moves first.
  const bool bRightToLeft = m_VLd.m_Facing == kFacing_Right;
  const size_t n = m_Parts.size();
  for (size_t k = 0; k < n; ++k) {
    VehiclePart* p = m_Parts[bRightToLeft ? n - 1 - k : k];
    // The order of the tests is a ranking: one moving part keeps gravity on for all, a fall counts
    // if none moves, and parts are brought to rest and fixed just when neither holds.
    if (bAnyMoving) {
      p->EnableGravity(true);
    } else if (bAnyFalling) {
      p->SetDriven(false);
    } else if (bSettled && !bWasSettled) {
      p->SetVelocityXY(0.0f, 0.0f);
      if (!p->GetIsDummy() && !p->IsFixed()) p->PlaceFixed(BaseVehicleLocal::ToWorld(p->GetLegacyPosition()));
    }
    p->PartUpdate(fTime);
    p->SaveLastMotion();
    // The first blocked part stores the centre. Later ones find the flag set and leave it, so the
    // distance test above measures from the place where the vehicle was stopped.
    if (!GetFlag(kFlag_Blocked) && p->IsBlocked()) {
      SetFlag(kFlag_Blocked, true);
      m_VLd.m_BlockedPos[0] = centre.x;
      m_VLd.m_BlockedPos[1] = centre.y;
    }
  }
}

// One tick of the vehicle. A suspended vehicle or one out of play goes no further than its settle
// timer and is expected to hold no activity. The fall below the world is tested before the rest,
// since that ends the vehicle's time in play.
float BaseVehicle::LogicUpdate(float fLogicalTime) {
  DestructibleEntity::LogicUpdate(fLogicalTime);
  PhysicsEntity::DecrementTimer(m_VLd.m_SettleTimer);
  if ((m_Flags & kSuspended) || !IsInPlay(false, false)) {
    if (HasActivity()) BaseVehicleLocal::Report(__LINE__, "!HasActivityHandle()");
    return TaskMan::kLogicStep;
  }
  // Kept from before the parts move; the difference to the position afterwards gives the graphical
  // velocity.
  const CollisionVec2 before = GetPosition();
  if (DestructibleEntity::IsBelowWorld(-before.y)) {
    TakeOutOfPlay();
    return TaskMan::kLogicStep;
  }
  // The vehicle sinks when all its parts are in the sea, or when a single part that is not
  // amphibious lies below the water level; the minus turns the legacy y into a world height. Once
  // it sinks the test is skipped, so Sink is not started again.
  if (!IsSinking()) {
    bool bSink = AreAllPartsInSea();
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (!bSink && pStats != nullptr) {
      const float fWater = pStats->GetWaterLevel(false);
      for (VehiclePart* p : m_Parts)
        if (!p->IsAmphibious() && -p->GetLegacyPosition().y < fWater) bSink = true;
    }
    if (bSink) Sink();
  }
  // The explosions gathered by the parts this tick: each hurts the vehicle
  // once, under the vehicle's repeat-hit record.
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const uint32_t uTurnKey = pTurn != nullptr ? static_cast<uint32_t>(pTurn->GetTurnCount()) : 0u;
  for (int32_t i = 0; i < kMaxExplosionsVehicleAccum; ++i) {
    ExplosionDesc& e = m_VLd.m_Explosions[i];
    // Parts fill the entries from the front, so the first empty one ends the list. Entries in use
    // are emptied below, ready for the next tick.
    if (IsEmptyExplosion(m_VLd, i)) break;
    const float fFactor = m_VLd.m_HitHistory.RegisterHit(e, uTurnKey, fLogicalTime);
    // Adding 0.5 before the floor rounds to the nearest whole number: a weight of 31 with a factor
    // of 0.5 is 15.5 and gives 16, while 30.4 gives 15. LimitDamage then has the last word on the
    // amount.
    const float fDamage = m_VLd.m_HitHistory.LimitDamage(std::floor(m_VLd.m_ExplosionWeights[i] * fFactor + 0.5f), e);
    if (fDamage > 0.0f && m_VLd.m_HitHistory.m_HitAccepted) {
      AddPendingDamage(static_cast<int32_t>(fDamage), 0);
      // While a limit is active for this explosion, the damage just given is added to its record,
      // so later hits are measured against the total.
      ExplosionHitRecord& record = m_VLd.m_HitHistory.Lookup(e);
      if (record.m_LimitActive) record.m_DamageDealt += fDamage;
    }
    e.Reset();
    m_VLd.m_ExplosionWeights[i] = 0.0f;
  }
  // These three are read before the parts and the weapon run, so that the choice of ignore time
  // further down can see what began in this tick.
  const bool bWasMoving = GetFlag(kFlag_Moving);
  const bool bWasJumping = GetFlag(kFlag_PartJumping);
  const bool bWasFiring = IsFiring();
  UpdatePartsPhysics(fLogicalTime);
  UpdateWeapon(fLogicalTime);
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const bool bOccupantCurrent =
      HasOccupantZarn() && pStats != nullptr && static_cast<int32_t>(pStats->GetCurrentZarnIndex()) == m_VLd.m_Occupant;
  // The time a person spends at the controls goes into the signed-in
  // player's web profile.
  if (bOccupantCurrent && !IsInSimulation() && !IsSimulationCopy()) {
    ProfileMan* pProfiles = ProfileMan::GetInstance();
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    if (pProfiles != nullptr && pTeams != nullptr && pProfiles->IsUsersTeam(pTeams->GetTeamOfZarn(m_VLd.m_Occupant)))
      pProfiles->AddVehicleTime(static_cast<uint32_t>(GetVehicleID()), TaskMan::kLogicStep);
  }
  if (IsInSimulation() || bOccupantCurrent) {
    // Just one time is chosen, for something that began in this tick: firing goes before jumping
    // and jumping before moving. If nothing began, 0 is passed on.
    float fTimer = 0.0f;
    if (!bWasFiring && IsFiring())
      fTimer = m_IgnoreTimeOnFire;
    else if (!bWasJumping && GetFlag(kFlag_PartJumping))
      fTimer = m_IgnoreTimeOnJump;
    else if (!bWasMoving && IsMovingFlag() && m_IgnoreTimeOnMove > 0.0f)
      fTimer = m_IgnoreTimeOnMove;
    StartCollisionIgnore(fTimer);
  }
  const CollisionVec2 after = GetPosition();
  // The displacement is multiplied by the step, not divided by it, which is why GetWorldVelocity
  // divides by the step twice.
  m_VLd.m_GraphicalVelocity[0] = (after.x - before.x) * TaskMan::kLogicStep;
  m_VLd.m_GraphicalVelocity[1] = (after.y - before.y) * TaskMan::kLogicStep;
  // The mesh turns towards its target in simulations too: the weapon aims
  // from its current yaw.
  RotateMeshTowardsYaw();
  if (!IsInSimulation()) PlaceMeshes();
  // Nearness is followed while the vehicle is empty. The change flag marks the one tick in which
  // it flips, and UpdateSounds plays the arriving or leaving sound from it.
  if (!HasOccupantZarn()) {
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const Zarn* pCurrent = pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
    const bool bNear = pCurrent != nullptr && pCurrent->GetNearbyVehicleIndex() == m_VLd.m_VehicleIndex;
    if (bNear != GetFlag(kFlag_CurrentNear)) SetFlag(kFlag_ProximityChanged, true);
    SetFlag(kFlag_CurrentNear, bNear);
  }
  if (m_VLd.m_CollisionIgnoreTimer > 0.0f) {
    m_VLd.m_CollisionIgnoreTimer -= TaskMan::kLogicStep;
    if (m_VLd.m_CollisionIgnoreTimer <= 0.0f) m_VLd.m_CollisionIgnoreActive = 0;
  }
  // Clips are chosen first and advanced afterwards, so one started at 0 with normal speed already
  // stands one step in when it is drawn.
  UpdateAnimations(fLogicalTime);
  AdvanceAnimChannels(TaskMan::kLogicStep);
  if (!IsInSimulation()) UpdateSounds();
  UpdateCameraInterest();
  if (!IsInSimulation()) UpdateEffects(fLogicalTime);
  // These flags report something that happened since the last tick. They are cleared here, after
  // animation, sound and effects have had their turn; clearing them earlier would lose the enter
  // sound, for example.
  for (int32_t iFlag : {kFlag_OccupancyChanged, kFlag_FacingChanged, kFlag_OccupiedAtTurnStart, kFlag_ProximityChanged,
                        kFlag_FiredThisTick})
    SetFlag(iFlag, false);
  if (!GetFlag(kFlag_Watched)) SetFlag(kFlag_QuietImpact, false);
  return TaskMan::kLogicStep;
}

// Without bOnce a sound that is still playing is left alone, so a loop can be asked for every
// tick. With bOnce it is played even if its last run has not ended, as the tails and the arrival
// sounds need.
void BaseVehicle::StartSound(int32_t iSlot, bool bOnce) {
  BaseSound* pSound = GetSoundObject(iSlot);
  if (pSound == nullptr || IsInSimulation() || (!bOnce && pSound->IsPlaying())) return;
  const CollisionVec2 at = GetPosition();
  pSound->PlayAt(XVector2f{at.x, at.y}, 0);
}

void BaseVehicle::StopSound(int32_t iSlot) {
  BaseSound* pSound = GetSoundObject(iSlot);
  if (pSound != nullptr && !IsInSimulation() && pSound->IsPlaying()) pSound->Stop(1);
}

void BaseVehicle::ReleaseEffects() {
  // (The aim sound and the destruction sound are left as they are.)
  for (const int32_t i : {kSound_Enter, kSound_Exit, kSound_AimStop, kSound_GunLoop, kSound_GunLoopEnd,
                          kSound_SecondaryGunLoop, kSound_SecondaryGunLoopEnd, kSound_Empty, kSound_EnterProximity,
                          kSound_LeaveProximity})
    StopSound(i);
}

// Turns the tick's flags and the weapon's state into sounds, so it has to run before LogicUpdate
// clears the one-tick flags.
void BaseVehicle::UpdateSounds() {
  // Getting in or out: the one sound starts, the other stops.
  if (GetFlag(kFlag_OccupancyChanged) && (m_apSounds[kSound_Enter] != nullptr || m_apSounds[kSound_Exit] != nullptr)) {
    const bool bIn = HasOccupantZarn();
    StopSound(bIn ? kSound_Exit : kSound_Enter);
    StartSound(bIn ? kSound_Enter : kSound_Exit);
  }
  // The aim sound runs while the weapon's aim moves; the stop sound marks
  // where it comes to rest.
  const GadgetParams& gp = m_VLd.m_GadgetParams;
  if (gp.m_RequestFlags.Get(GadgetParams::kRequest_AimPosition) &&
      (m_apSounds[kSound_Aim] != nullptr || m_apSounds[kSound_AimStop] != nullptr)) {
    if (gp.m_OutAimPosition != m_VLd.m_PrevAim) {
      StopSound(kSound_AimStop);
      StartSound(kSound_Aim);
      // Remembers that the aim has been moving, so the stop sound plays once when it comes to rest
      // and not on every still tick.
      SetFlag(kFlag_AimSound, true);
    } else if (GetFlag(kFlag_AimSound)) {
      StopSound(kSound_Aim);
      StartSound(kSound_AimStop, true);
      SetFlag(kFlag_AimSound, false);
    }
    m_VLd.m_PrevAim = gp.m_OutAimPosition;
  }
  // The gun loops run while the weapon fires and end with their tails.
  const bool bFiring = m_VLd.m_GadgetParams.m_StateFlags.Get(6);
  // The tails play in the tick in which firing ends: the flag still holds the answer of the tick
  // before.
  if (m_apSounds[kSound_GunLoop] != nullptr || m_apSounds[kSound_SecondaryGunLoop] != nullptr) {
    if (bFiring) {
      StartSound(kSound_GunLoop);
      StartSound(kSound_SecondaryGunLoop);
    } else if (GetFlag(kFlag_GunLoop)) {
      StopSound(kSound_GunLoop);
      StopSound(kSound_SecondaryGunLoop);
      StartSound(kSound_GunLoopEnd, true);
      StartSound(kSound_SecondaryGunLoopEnd, true);
    }
  }
  // Written after the test above has used the old value. Setting it earlier would make the old and
  // the new answer the same, and the tails would not be heard.
  SetFlag(kFlag_GunLoop, bFiring);
  // An empty vehicle hums while the current creature is near.
  if (!HasOccupantZarn() && m_VLd.m_MeshIndex != kDestroyedMesh) {
    if (GetFlag(kFlag_CurrentNear))
      StartSound(kSound_Empty);
    else
      StopSound(kSound_Empty);
    if (GetFlag(kFlag_ProximityChanged))
      StartSound(GetFlag(kFlag_CurrentNear) ? kSound_EnterProximity : kSound_LeaveProximity, true);
  } else {
    StopSound(kSound_Empty);
  }
}

// Moves the parts along with the vehicle, adding their offsets without rotation. At (10, 5) a part
// with offset (2, 1) goes to world (12, 6) and legacy (12, -6). A yaw is brought in by the next
// parts update.
void BaseVehicle::SetPositionXY(float x, float y) {
  DestructibleEntity::SetPositionXY(x, y);
  for (VehiclePart* p : m_Parts) {
    const CollisionVec2 off = p->GetOffset();
    p->SetPositionXY(x + off.x, y + off.y);
    p->SetLegacyPositionXY(x + off.x, -(y + off.y));
    p->SaveLastMotion();  // distances are measured from the saved position
  }
}

void BaseVehicle::SetWorldVelocity(const CollisionVec2& v) {
  for (VehiclePart* p : m_Parts) p->SetVelocityXY(v.x, -v.y);
}

// Undoes the scaling of LogicUpdate. With a step of 0.02, a speed of 5 moves the vehicle 0.1 and
// is stored as 0.002; dividing by 0.02 twice gives 5 again. It is the speed really covered in the
// last tick, not the one the parts were given.
CollisionVec2 BaseVehicle::GetWorldVelocity() {
  return {m_VLd.m_GraphicalVelocity[0] / TaskMan::kLogicStep / TaskMan::kLogicStep,
          m_VLd.m_GraphicalVelocity[1] / TaskMan::kLogicStep / TaskMan::kLogicStep};
}

// Gives the squared distance from a legacy point to the nearest part. Without parts the start
// value is reported and returned, which is larger than any entry distance squared.
float BaseVehicle::GetDistanceSqTo(const CollisionVec2& point) {
  float fClosest = 3.402823466e+38F;
  for (VehiclePart* p : m_Parts) {
    const float f = p->GetDistanceSqTo(point);
    if (f < fClosest) fClosest = f;
  }
  if (!(fClosest >= 0.0f && fClosest != 3.402823466e+38F))
    BaseVehicleLocal::Report(__LINE__, "fClosestDistSq >= 0.0f && fClosestDistSq != 3.402823466e+38F");
  return fClosest;
}

// As GetDistanceSqTo, but measured with the vehicle thought at entityPoint; a vehicle without
// parts returns the start value without a report.
float BaseVehicle::GetDistanceSqBetween(const CollisionVec2& point, const CollisionVec2& entityPoint) {
  float fClosest = 3.402823466e+38F;
  for (VehiclePart* p : m_Parts) {
    const float f = p->GetDistanceSqBetween(point, entityPoint);
    if (f < fClosest) fClosest = f;
  }
  return fClosest;
}

// A vehicle has no team of its own: it takes its occupant's, and -1 when empty or when the
// occupant cannot be found.
int32_t BaseVehicle::GetTeamIndex() {
  if (!HasOccupantZarn()) return -1;
  Zarn* pZarn = GetOccupant();
  return pZarn != nullptr ? pZarn->GetTeamIndex() : -1;
}

// A destroyed vehicle counts as out of play even while its wreck is still there.
bool BaseVehicle::IsOutOfPlay() { return !IsInPlay(false, false) || m_VLd.m_MeshIndex == kDestroyedMesh; }

// The interest is stored in the logical block in each case, but handed on to the activity just in
// the match and while the vehicle holds one.
void BaseVehicle::SetActivityInterest(int32_t iInterest) {
  m_VLd.m_ActivityInterest = iInterest;
  if (!IsInSimulation() && HasActivity()) DestructibleEntity::SetActivityInterest(iInterest);
}

// Dropping the damage also lowers the activity's interest and clears its flag, unless the death is
// already scheduled; that activity is left as it is.
void BaseVehicle::ClearPendingDamage() {
  DestructibleEntity::ClearPendingDamage();
  if (HasActivity() && !IsDeathScheduled()) {
    SetActivityInterest(2);
    SetActivityFlag(false);
  }
}

// The first part answers for the whole vehicle. Before parts exist the call is reported and falls
// back to the main physics.
PhysicsMan* BaseVehicle::GetPhysicsMan() {
  if (m_Parts.empty()) {
    BaseVehicleLocal::Report(__LINE__, "BaseVehicle::GetPhysicsMan called too early!");
    return PhysicsMan::GetMainInstance();
  }
  return m_Parts[0]->GetPhysicsMan();
}

std::string BaseVehicle::GetName() {
  char sz[64];
  if (m_VLd.m_VehicleIndex >= 0 && m_VLd.m_VehicleIndex < kMaxVehiclesCreated)
    std::snprintf(sz, sizeof(sz), "%s[%d]", VehicleEnum::GetName(m_VLd.m_VehicleID), m_VLd.m_VehicleIndex);
  else
    std::snprintf(sz, sizeof(sz), "%s[INVALID_%d]", VehicleEnum::GetName(m_VLd.m_VehicleID), m_VLd.m_VehicleIndex);
  return sz;
}

// The names stand in the order of the channel numbers. The limit is the array's own size, so a
// channel without a name here gives "unknown channel" and does not read past the end.
const char* BaseVehicle::GetChannelName(int32_t iChannel) {
  static constexpr const char* kNames[] = {"kMainChannel",           "kAimingChannel",      "kFiringChannel",
                                           "kTeamColourChannel",     "kJumpEndChannel",     "kTurnChannel",
                                           "kThrustDirectionChannel", "kTakeOffLandChannel", "kFootAngleChannel"};
  return iChannel >= 0 && iChannel < static_cast<int32_t>(std::size(kNames)) ? kNames[iChannel] : "unknown channel";
}

std::string BaseVehicle::GetDebugDescription() {
  // The interest, then each channel that plays a clip: its name, the clip,
  // its time and weight.
  std::string s = DestructibleEntity::GetDebugDescription();
  for (int32_t i = 0; i < kChannelCount; ++i) {
    const AnimChannel& c = m_VLd.m_Channels[i];
    if (c.m_Anim == -1) continue;
    char sz[96];
    std::snprintf(sz, sizeof(sz), " %s %d %.2f/%.2f w%.2f", GetChannelName(i), static_cast<int>(c.m_Anim),
                  static_cast<double>(c.m_Time), static_cast<double>(c.m_Duration), static_cast<double>(c.m_Weight));
    s += sz;
  }
  return s;
}

// The meshes of all damage levels have to be ready, hidden ones included.
bool BaseVehicle::IsReadyToSuspend() {
  for (BaseMesh* pMesh : m_apMesh)
    if (pMesh != nullptr && !pMesh->IsReadyToSuspend()) return false;
  return true;
}

ActivityOwner BaseVehicle::GetActivityOwner() {
  const int32_t iIndex = GetVehicleIndex();
  return iIndex >= 0 ? ActivityOwner::Of(kActivitySource_Vehicle, static_cast<uint32_t>(iIndex))
                     : DestructibleEntity::GetActivityOwner();
}

// A query that already has a value is left alone. Pos3 takes the depth with the same factor of
// 0.01 as PlaceMeshes, Off2 is a zero offset, and for other codes the query stays unset.
void BaseVehicle::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  if (query.m_Type != TrackableQuery::kt_Unset) return;
  if (uFourCC == FourCC("Pos2")) {
    query.SetVector2(m_Ld.m_PosX, m_Ld.m_PosY);
  } else if (uFourCC == FourCC("Pos3")) {
    query.SetVector3(m_Ld.m_PosX, m_Ld.m_PosY, m_VLd.m_MeshDepth * 0.01f);
  } else if (uFourCC == FourCC("Off2")) {
    query.SetVector2(0.0f, 0.0f);
  }
}

// Takes x and y from a query that has a value; the depth of a Pos3 is ignored. The parts move
// along, since this goes through SetPositionXY.
void BaseVehicle::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t) {
  if ((uFourCC == FourCC("Pos2") || uFourCC == FourCC("Pos3")) && query.m_Type != TrackableQuery::kt_Unset)
    SetPositionXY(query.m_Value[0], query.m_Value[1]);
}

void BaseVehicle::RegisterLogicalRanges() {
  DestructibleEntity::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_VLd, reinterpret_cast<const uint8_t*>(&m_VLd) + sizeof(m_VLd));
}

// The explosions gathered past the first empty entry, the hit history's
// free records and each damage level's particle states past its list's
// records are left out: no rule reads them (the parts' explosions fill the
// first empty entry, written whole, and the tick's damage stops at it; see
// ExplosionHitHistory::AddSummedBlock; a level's states are used up to the
// count of its "ParticleList", the kind's data read as the vehicle's meshes
// are set up). The gathered count stands before the entries in use.
template <class AddFn>
void BaseVehicle::AddSummedBlock(AddFn&& add) const {
  const auto* p = reinterpret_cast<const uint8_t*>(&m_VLd);
  // The block is handed on in slices of rising address: up to the explosions, the explosions, the
  // weights, the hit history, the particle states and the rest. The slice lengths are unsigned
  // differences of offsets, so moving these members of Data into another order would make a length
  // wrap.
  constexpr uint32_t kExplosionsAt = offsetof(Data, m_Explosions),
                     kWeightsAt = offsetof(Data, m_ExplosionWeights);
  constexpr uint32_t kAfterWeights = kWeightsAt + sizeof(Data::m_ExplosionWeights);
  constexpr uint32_t kHitsAt = offsetof(Data, m_HitHistory),
                     kAfterHits = kHitsAt + sizeof(ExplosionHitHistory);
  uint32_t uGathered = 0;
  while (uGathered < kMaxExplosionsVehicleAccum && !IsEmptyExplosion(m_VLd, static_cast<int32_t>(uGathered)))
    ++uGathered;
  add(p, kExplosionsAt);
  add(&uGathered, sizeof uGathered);
  add(p + kExplosionsAt, static_cast<uint32_t>(sizeof(ExplosionDesc)) * uGathered);
  add(p + kWeightsAt, static_cast<uint32_t>(sizeof(float)) * uGathered);
  add(p + kAfterWeights, kHitsAt - kAfterWeights);
  ExplosionHitHistory::AddSummedBlock(p + kHitsAt, add);
  constexpr uint32_t kParticlesAt = offsetof(Data, m_MeshParticles);
  constexpr uint32_t kAfterParticles = kParticlesAt + sizeof(Data::m_MeshParticles);
  add(p + kAfterHits, kParticlesAt - kAfterHits);
  for (int32_t m = 0; m < kMeshCount; ++m)
    add(m_VLd.m_MeshParticles[m],
        static_cast<uint32_t>(sizeof(EffectSlotState) * m_MeshParticleRecords[m].size()));
  add(p + kAfterParticles, kOwnDataSize - kAfterParticles);
}

FLOW_DATA_DEFINE_CHAIN_SUMMED(BaseVehicle, DestructibleEntity, m_VLd)

uint32_t BaseVehicle::RestoreData(const uint8_t* pIn) {
  // A block from outside is checked before use and refused whole.
  Data incoming;
  // Copied to a local first, because the incoming bytes need not be aligned for Data and must be
  // checked before m_VLd is touched.
  std::memcpy(static_cast<void*>(&incoming), pIn, kOwnDataSize);
  if (IsValidData(incoming))
    FlowData::Restore(this, "BaseVehicle", &m_VLd, pIn, kOwnDataSize);
  else
    BaseVehicleLocal::Report(__LINE__, "BaseVehicle: a restored block out of range was refused");
  // The base class's block follows directly after this one. The pointer moves on by this class's
  // size even after a refusal, so the base still reads its own bytes, and the sum returned covers
  // the whole chain.
  return kOwnDataSize + DestructibleEntity::RestoreData(pIn + kOwnDataSize);
}

// Offsets follow the layout used by RestoreData, own block first: if the own size were 1000,
// offset 1010 would be asked of the base class as 10.
std::string BaseVehicle::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BaseVehicle";
  return DestructibleEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

// Own text first, then the base's. The whole raw block is handed over here, unused entries and
// padding included, so those bytes need known values for two equal states to give equal text.
void BaseVehicle::GetChecksumText(std::string& strOut) {
  std::string strBase;
  DestructibleEntity::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_VLd, kOwnDataSize) + strBase;
}
