/*
 * Keeps a fixed pool of reusable crates for a match, decides which kinds drop each turn and what
 * they may hold, and settles who may collect them. Initialize reads the tweak tree into content
 * lists and per-kind descriptions first, then builds the pool from them. A turn's drop filters the
 * configured contents into an effective list, draws a kind by chance, wakes an inactive crate and
 * finds it a landing place. Level placement and direct vehicle spawns take crates from the same
 * pool. Drop input, the notice timer and the vital-crate flags live in m_Ld, the block that is
 * registered as logical data and restored from saved bytes.
 */
#include "game/vehicles/CrateMan.h"

#include <cstring>

#include "game/audio/CommentaryMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/input/InputSystem.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleCrate.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_CrateMan = {0x580FE898, 0x29B9, 0x4F20, {0x9A, 0x7E, 0x0B, 0x40, 0xE1, 0xA0, 0xFB, 0x61}};

static const QebClassInfo s_CrateManInfo = {"CrateMan", 0, sizeof(CrateMan), &CLSID_CrateMan, &g_GameUnit,
                                            0, 0, 0, nullptr, nullptr};
XEntityClass CrateMan::c_class(&s_CrateManInfo, &BaseManager::c_class, &QebCreateTracked<CrateMan>, kCategoryEntity,
                               nullptr);

namespace CrateManLocal {

void Report(int32_t iLine, const char* pszText) { QebAssertFailed("CrateMan", iLine, pszText); }

// This table and the two below are indexed by crate type, so their order must match the CrateMan
// type constants. The names also serve as the block keys looked up in the tweak tree.
constexpr const char* kKindNames[CrateMan::kNumCrateTypes] = {"",         "WeaponCrate", "UtilityCrate",
                                                              "HealthCrate", "CogCrate",  "VehicleCrate"};
constexpr int32_t kKindMasks[CrateMan::kNumCrateTypes] = {0, 19, 20, 21, 22, 23};
// Weapon and utility crates are created from the same class and differ by the description and
// contents they are given. Entry 0 fills the index of the no-crate type; CreatePool starts at 1
// and does not create from it.
constexpr GUID kKindClasses[CrateMan::kNumCrateTypes] = {
    {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {0x07D96E5C, 0xBD89, 0x45DC, {0x91, 0x3B, 0xDA, 0x60, 0x7B, 0x11, 0x19, 0xFB}},
    {0x07D96E5C, 0xBD89, 0x45DC, {0x91, 0x3B, 0xDA, 0x60, 0x7B, 0x11, 0x19, 0xFB}},
    {0x810408C1, 0x0EE4, 0x4F79, {0x97, 0x1D, 0x9A, 0x4B, 0x49, 0xCE, 0x10, 0x46}},
    {0xA4910B10, 0xAB02, 0x40A6, {0xB1, 0x4F, 0x98, 0x52, 0x1C, 0xC4, 0xDD, 0xD3}},
    {0x957FCB3D, 0xD1B3, 0x447C, {0x9B, 0xB9, 0xD6, 0xCC, 0x6B, 0xD0, 0x4A, 0x65}},
};
// The order fixes the index into m_SoundNames; BuildParams takes entry 5 as the destroyed sound,
// so a new key must not shift that one.
constexpr const char* kSoundKeys[6] = {"ParachuteSpawn", "TeleportSpawn", "ParachuteClose",
                                       "Impact",         "Collect",       "Destroyed"};
// Exclusive upper bound: HandleInput accepts channels 0 to 123 and reports the rest.
constexpr int32_t kLogicalGuiInputLimit = 124;

// The logical GUI channel that drops the turn's crates at once.
int32_t DropCrateChannel() {
  // The lookup runs on the first call and its result is kept from then on, so the channel must
  // already be known to InputSystem by that time.
  static const int32_t s_iChannel = InputSystem::FindChannel("DropCrate");
  return s_iChannel;
}

// The default stays in place when the key is absent, so a caller can pass a field's present value
// and have a missing key leave it unchanged. ReadInt and ReadBool work alike.
float ReadFloat(const QebScript::Datum* pTree, const char* pszKey, float fDefault) {
  float f = fDefault;
  if (const QebScript::Datum* p = pTree->FindChild(pszKey); p != nullptr) QebScript::ToNumber(p, f);
  return f;
}

int32_t ReadInt(const QebScript::Datum* pTree, const char* pszKey, int32_t iDefault) {
  int32_t i = iDefault;
  if (const QebScript::Datum* p = pTree->FindChild(pszKey); p != nullptr) QebScript::ToNumber(p, i);
  return i;
}

bool ReadBool(const QebScript::Datum* pTree, const char* pszKey, bool bDefault) {
  bool b = bDefault;
  if (const QebScript::Datum* p = pTree->FindChild(pszKey); p != nullptr) QebScript::ToBool(p, b);
  return b;
}

// Returns a copy, so the result does not depend on the tree staying loaded. A missing key, a
// negative AsText result and a null text pointer all give an empty string.
std::string ReadText(const QebScript::Datum* pTree, const char* pszKey) {
  const char* psz = nullptr;
  if (const QebScript::Datum* p = pTree->FindChild(pszKey); p != nullptr && QebScript::AsText(p, psz) >= 0 && psz)
    return psz;
  return std::string();
}

int32_t ReadInterest(const QebScript::Datum* pTree, const char* pszKey) {
  const QebScript::Datum* pBlock = pTree->FindChild("Interest");
  const std::string name = pBlock != nullptr ? ReadText(pBlock, pszKey) : std::string();
  return Interest::FromShortName(name.c_str());
}

// Negative numbers become 0 before the cast; otherwise a weight of -1 would turn into 4294967295
// and swamp every other entry. It is applied to amount ranges as well.
uint32_t ToWeight(int32_t i) { return i > 0 ? static_cast<uint32_t>(i) : 0u; }

// A pooled crate counts as live in any state but inactive. Null is accepted because a pool slot
// can be empty, and the pool loops rely on that.
bool IsLiveState(const BaseCrate* p) { return p != nullptr && p->GetCrateState() != BaseCrate::kCrateState_Inactive; }

// A melee gadget's sweep offers the crates it touches to the creature
// swinging it.
void CollectSweptCrate(PhysicsEntity* pCrate, int32_t iZarnIndex) {
  // Either manager may be absent, and the index may give no creature; the sweep then does nothing.
  // Reservation for an alliance is checked further on, in TryCollectCrate.
  CrateMan* pCrates = CrateMan::GetInstance();
  ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns ? pZarns->GetZarnEntity(iZarnIndex) : nullptr;
  if (pCrates && pZarn) pCrates->TryCollectCrate(pZarn, pCrate, true);
}

}  // namespace CrateManLocal

CrateMan::CrateMan() {
  if (c_pTheInstance != nullptr) CrateManLocal::Report(__LINE__, "c_pTheInstance == nullptr");
  c_pTheInstance = this;
  // Clearing the whole block also gives its padding bytes a defined value, and leaves m_Default at
  // 0, which the following ResetInput copies into the input value. The block has to stay plain
  // data for this to be valid.
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  ResetInput();
  // The index is the one CreatePool hands each crate, kind * 256 + slot: 770 gives 770 / 256 = 3
  // and 770 % 256 = 2, so kind 3, slot 2. The lambda captures nothing and asks for the current
  // instance on each call, so it yields null once the manager is gone. GetCrate rejects indices
  // outside the pool.
  ActivityMan::SetOwnerResolver(kActivitySource_Crate, [](uint32_t uIndex) -> Trackable* {
    const CrateMan* pMan = CrateMan::GetInstance();
    return pMan != nullptr ? pMan->GetCrate(static_cast<int32_t>(uIndex / 256u), static_cast<int32_t>(uIndex % 256u))
                           : nullptr;
  });
}

CrateMan::~CrateMan() {
  if (c_pTheInstance == nullptr) CrateManLocal::Report(__LINE__, "c_pTheInstance != nullptr");
  for (auto& kind : m_Pool)
    for (QebPtr<BaseCrate>& p : kind) p = nullptr;
  m_pTweak = nullptr;
  // The next match's manager registers the key afresh.
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterKey("CrateMan");
  // Cleared only when it still points here, so destroying one manager cannot unhook another that
  // has taken its place.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void CrateMan::ResetInput() {
  // The watch object is held in a named local so that it lives until the method returns and spans
  // the writes to m_Ld. Code that changes the block should open the same way, as LogicUpdate and
  // OnVitalCrateDestroyed do.
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_Input.m_Value = m_Ld.m_Input.m_Default;
  m_Ld.m_Input.m_State = 0;
  // All filter bits on, including 0x01, which LogicUpdate tests before it acts on a drop press.
  m_Ld.m_Input.m_Filter = 0xFF;
  m_Ld.m_Input.m_Pad[0] = m_Ld.m_Input.m_Pad[1] = 0;
}

void CrateMan::Initialize() {
  BaseManager::Initialize();
  // The flag keeps a repeated Initialize from registering the key twice, and the destructor and
  // the node calls consult it later. RegisterLink signals success with 0.
  if (!m_bLinkRegistered)
    m_bLinkRegistered = LogicalGuiInput::RegisterLink("CrateMan", 0, &CrateMan::HandleInput, this) == 0;
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(kTweakPath);
  if (!pTree) {
    // Without the tweak file (the load has logged its path and why) no kind
    // has contents: nothing drops, and placed crates take the built-in
    // crate description.
    CrateManLocal::Report(__LINE__, "m_tweakData != 0 && \"scripts:/scripts/crates.txt missing: no crate will drop\"");
  }
  // Must come before CreatePool, which copies m_Params and the post-process setting into each
  // crate it makes.
  ApplyTweakData(pTree.Get());
  CreatePool();
  // The present hooks are read, one entry is changed and the set is written back, so callbacks
  // installed by other systems survive.
  GadgetEntityScan::EntityHooks hooks = GadgetEntityScan::GetEntityHooks();
  hooks.pfnCollectCrate = &CrateManLocal::CollectSweptCrate;
  GadgetEntityScan::SetEntityHooks(hooks);
}

// Can be applied again after the pool exists: crates already made receive the new descriptions.
// Returns false when there is no tree, after resetting the descriptions to their defaults.
bool CrateMan::ApplyTweakData(const QebScript::Datum* pTree) {
  m_pTweak = const_cast<QebScript::Datum*>(pTree);
  LoadContentWeightings(pTree);
  if (pTree == nullptr) {
    // With a limit of 0 both DropCratesForTurn and PlaceCrate refuse at their limit check.
    // SpawnVehicleCrate does not consult the limit.
    m_uCrateLimit = 0;
    for (int32_t k = 0; k < kNumCrateTypes; ++k) {
      m_Params[k] = CrateDesc();
      m_Params[k].m_Kind = k;
      m_Params[k].m_MaskId = k > 0 ? CrateManLocal::kKindMasks[k] : CollisionMask_SmallBox;
    }
    return false;
  }
  const int32_t iLimit = CrateManLocal::ReadInt(pTree, "MaxCratesOnLandscape", 0);
  m_uCrateLimit = iLimit > 0 ? static_cast<uint32_t>(iLimit) : 0u;
  const int32_t iAddOn = CrateManLocal::ReadInt(pTree, "CrateDropAvoidRadius_AddOn", 0);
  m_uAvoidAddOn = static_cast<uint32_t>(iAddOn);
  m_bPostProcess = CrateManLocal::ReadBool(pTree, "PostProcess", false);
  BuildParams(pTree);
  // On the first call the pool is still empty and this does nothing; it matters when the tweaks
  // are applied to crates that already exist.
  for (int32_t k = 1; k < kNumCrateTypes; ++k)
    for (QebPtr<BaseCrate>& p : m_Pool[k])
      if (p) {
        p->SetUpCrate(m_Params[k]);
        p->SetPostProcess(m_bPostProcess);
      }
  return true;
}

// Rebuilds the configured lists from nothing, so entries dropped from the tree do not linger, and
// a null tree leaves every list empty. Each kind's weights are read first and its amount ranges
// second; a kind without usable frequency data keeps its weights.
void CrateMan::LoadContentWeightings(const QebScript::Datum* pTree) {
  for (int32_t k = 0; k < kNumCrateTypes; ++k) {
    CrateContentList& list = m_Configured[k];
    list.Clear();
    const QebScript::Datum* pKind = pTree != nullptr ? pTree->FindChild(CrateManLocal::kKindNames[k]) : nullptr;
    if (pKind == nullptr) continue;
    if (const QebScript::Datum* pWeights = pKind->FindChild("Weightings"); pWeights != nullptr) {
      for (uint32_t i = 0; i < pWeights->GetChildCount(); ++i) {
        const QebScript::Datum* pChild = pWeights->GetChild(i);
        const CrateContentList::ID id = CrateContentList::FromName(pChild->GetNameText());
        // A name that is not a known content is skipped, and the rest of the block is still read.
        if (id == CrateContentList::kNone) continue;
        int32_t iWeight = 0;
        QebScript::ToNumber(pChild, iWeight);
        list.SetWeight(id, CrateManLocal::ToWeight(iWeight));
      }
    }
    const QebScript::Datum* pFrequency = pKind->FindChild("Frequency");
    if (pFrequency == nullptr) continue;
    // The match's craft value chooses which amount table applies: 0 reads Few, 1 Some, 2 Lots.
    // Without a match spec 1 is assumed. Any other value is reported and the kind gets no ranges
    // from the tree.
    const uint32_t uCraftValue = MatchSpec::IsAlive() ? MatchSpec::GetCraftValue() : 1u;
    const char* pszValue = uCraftValue == 0 ? "Few" : uCraftValue == 1 ? "Some" : uCraftValue == 2 ? "Lots" : nullptr;
    if (pszValue == nullptr) {
      CrateManLocal::Report(__LINE__, "!\"Unhandled craft value setting\"");
      continue;
    }
    const QebScript::Datum* pValueNode = pFrequency->FindChild(pszValue);
    if (pValueNode == nullptr) {
      CrateManLocal::Report(__LINE__, "pValueNode != NULL");
      continue;
    }
    for (uint32_t i = 0; i < pValueNode->GetChildCount(); ++i) {
      const QebScript::Datum* pChild = pValueNode->GetChild(i);
      const CrateContentList::ID id = CrateContentList::FromName(pChild->GetNameText());
      if (id == CrateContentList::kNone) continue;
      const int32_t iMin = CrateManLocal::ReadInt(pChild, "Min", 1);
      // Max falls back to Min, so an entry with Min 2 and no Max gives exactly 2, and an entry
      // with neither gives 1.
      const int32_t iMax = CrateManLocal::ReadInt(pChild, "Max", iMin);
      list.SetAmountRange(id, CrateManLocal::ToWeight(iMin), CrateManLocal::ToWeight(iMax));
    }
  }
}

// Fills one description with the values common to all kinds, then copies it per kind and adds the
// kind's own number, name, mask, mesh and sounds. A numeric or boolean key missing from the tree
// leaves the CrateDesc default standing.
void CrateMan::BuildParams(const QebScript::Datum* pTree) {
  using namespace CrateManLocal;
  CrateDesc desc;
  const int32_t iHealth = ReadInt(pTree, "Health", desc.m_Health);
  // The field is one byte, so the number is clamped before the cast: 300 becomes 255, where a bare
  // cast would give 44, and -5 becomes 0.
  desc.m_Health = static_cast<uint8_t>(iHealth < 0 ? 0 : iHealth > 255 ? 255 : iHealth);
  // The record's float fields, each under its own key.
  static constexpr struct {
    const char* pszKey;
    float CrateDesc::*pMember;
  } kFloats[] = {
      {"ExplodeDelay", &CrateDesc::m_ExplodeDelay},
      {"ParachuteSpawnHeight", &CrateDesc::m_ParachuteSpawnHeight},
      {"ParachuteDropHeight", &CrateDesc::m_ParachuteDropHeight},
      {"ParachuteDropSpeed", &CrateDesc::m_ParachuteDropSpeed},
      {"PickupRadius", &CrateDesc::m_PickupRadius},
      {"Mass", &CrateDesc::m_Mass},
      {"BounceLevel", &CrateDesc::m_BounceLevel},
      {"BounceFriction", &CrateDesc::m_BounceFriction},
      {"AirFriction", &CrateDesc::m_AirFriction},
      {"WindResponse", &CrateDesc::m_WindResponse},
      {"GravityResponse", &CrateDesc::m_GravityResponse},
      {"PushYOffset", &CrateDesc::m_PushYOffset},
      {"LandGougeRadius", &CrateDesc::m_LandGougeRadius},
      {"ShockRangeMin", &CrateDesc::m_ShockRangeMin},
      {"ShockRangeMax", &CrateDesc::m_ShockRangeMax},
      {"ShockDamageMin", &CrateDesc::m_ShockDamageMin},
      {"ShockDamageMax", &CrateDesc::m_ShockDamageMax},
      {"PushRangeMin", &CrateDesc::m_PushRangeMin},
      {"PushRangeMax", &CrateDesc::m_PushRangeMax},
      {"PushForceMin", &CrateDesc::m_PushForceMin},
      {"PushForceMax", &CrateDesc::m_PushForceMax},
      {"RepeatHitTimer", &CrateDesc::m_RepeatHitTimer},
      {"MaxRepeatDamage", &CrateDesc::m_MaxRepeatDamage},
      {"ChainedPower", &CrateDesc::m_ChainedPower},
      {"ChainedPowerVariance", &CrateDesc::m_ChainedPowerVariance},
      {"ChainedSprayAngle", &CrateDesc::m_ChainedSprayAngle},
      {"ChainedDirection", &CrateDesc::m_ChainedDirection},
  };
  // Each value is read through a pointer to member with the field's own default as the fallback,
  // so a new float tweak needs just one more table row.
  for (const auto& f : kFloats) desc.*f.pMember = ReadFloat(pTree, f.pszKey, desc.*f.pMember);
  desc.m_SpawningInterest = ReadInterest(pTree, "Spawning");
  desc.m_CollectingInterest = ReadInterest(pTree, "Collecting");
  desc.m_ExplodingInterest = ReadInterest(pTree, "Exploding");
  // Has to follow the ReadInterest calls, since it overrides the spawning interest taken from the
  // tree.
  if (MatchSpec::IsAlive() && MatchSpec::GetCrateStartOffScreenInterest()) desc.m_SpawningInterest = 0;
  desc.m_LimitDamage = ReadBool(pTree, "LimitDamage", desc.m_LimitDamage);
  desc.m_DegradeDamage = ReadBool(pTree, "DegradeDamage", desc.m_DegradeDamage);
  desc.m_ExplosionParticleName = ReadText(pTree, "ExplosionParticleName");
  desc.m_SpawnEffect = ReadText(pTree, "SpawnEffect");
  desc.m_LandParticle = ReadText(pTree, "LandParticle");
  desc.m_CollectParticle = ReadText(pTree, "CollectParticle");
  desc.m_VitalFxParticle = ReadText(pTree, "VitalFxParticle");
  desc.m_VitalFxLocator = ReadText(pTree, "VitalFxLocator");
  desc.m_ChainedPayloadID = ReadText(pTree, "ChainedPayloadID");
  const int32_t iChained = ReadInt(pTree, "ChainedPayloads", 0);
  // A count outside 1 to 64 is dropped to 0, not clamped: 65 gives no payloads. The giblet count
  // below differs, where 100 becomes 64.
  desc.m_ChainedPayloads = iChained > 0 && iChained <= 64 ? static_cast<uint32_t>(iChained) : 0u;
  // The amount of land debris a destroyed crate throws (the scale of the
  // theme's giblet burst); none when absent or negative, at most 64.
  const int32_t iGiblets = ReadInt(pTree, "GibletCount", 0);
  desc.m_GibletCount = iGiblets > 0 ? static_cast<uint32_t>(iGiblets < 64 ? iGiblets : 64) : 0u;
  // Entry 0 takes the common values too, because GetParams hands it out for an invalid type.
  for (int32_t k = 0; k < kNumCrateTypes; ++k) {
    CrateDesc& kind = m_Params[k];
    kind = desc;
    kind.m_Kind = k;
    kind.m_KindName = kKindNames[k];
    kind.m_MaskId = k > 0 ? kKindMasks[k] : CollisionMask_SmallBox;
    const QebScript::Datum* pKind = k > 0 ? pTree->FindChild(kKindNames[k]) : nullptr;
    const QebScript::Datum* pSounds = pKind != nullptr ? pKind->FindChild("Sounds") : nullptr;
    // The kind's mesh ("Mesh" of its block; none for a vehicle, which drops
    // as itself).
    kind.m_MeshName = pKind != nullptr ? ReadText(pKind, "Mesh") : std::string();
    for (int32_t s = 0; s < 6; ++s) {
      const std::string name = pSounds != nullptr ? ReadText(pSounds, kSoundKeys[s]) : std::string();
      // The folder prefix is added only to a name that was found; a missing sound stays an empty
      // string and does not become a bare folder path.
      kind.m_SoundNames[s] = name.empty() ? std::string() : "Zarns/Weapons/" + name;
    }
    kind.m_DestroyedSound = kind.m_SoundNames[5];
  }
}

// Slots already filled are skipped, so calling it again only retries the ones that failed. A crate
// that cannot be created leaves its slot null, which is why code walking the pool tests each
// pointer.
void CrateMan::CreatePool() {
  for (int32_t k = 1; k < kNumCrateTypes; ++k) {
    for (int32_t s = 0; s < kPerKind; ++s) {
      if (m_Pool[k][s]) continue;
      QebPtr<TaskObject> pObject = FlowCreateTaskObject(CrateManLocal::kKindClasses[k], "crate");
      // The class check makes the static_cast below valid; an object of another class is let go
      // and its slot stays empty.
      if (pObject == nullptr || !pObject->GetClass()->IsKindOf(&BaseCrate::c_class)) continue;
      auto* pCrate = static_cast<BaseCrate*>(pObject.Get());
      AddChild(pCrate);
      pCrate->SetUpCrate(m_Params[k]);
      pCrate->SetPostProcess(m_bPostProcess);
      // The 256 has to match the division in the owner resolver set up by the constructor, and
      // slots must stay below 256 for the two parts to separate again.
      pCrate->SetPoolIndex(k * 256 + s);
      m_Pool[k][s] = pCrate;
    }
  }
}

void CrateMan::OnRemoved() {
  if (m_bLinkRegistered && !IsInSimulation()) LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_CrateMan, "CrateMan", 0);
  BaseManager::OnRemoved();
}

// Static callback: the manager comes back through the handler data given at registration. It
// records the event in m_Ld.m_Input and leaves the action to LogicUpdate. The result is true when
// the event was applied.
bool CrateMan::HandleInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  auto* pThis = static_cast<CrateMan*>(pData);
  if (pThis == nullptr) return false;
  const auto watch = pThis->WatchLogical(pThis->m_Ld);
  // Only kinds 13 to 18 carry a channel to check. The negative kinds handled below act on the
  // record as a whole and so pass by this test.
  if (rEvent.m_Kind >= 13 && rEvent.m_Kind <= 18) {
    if (rEvent.m_Channel < 0 || rEvent.m_Channel >= CrateManLocal::kLogicalGuiInputLimit) {
      CrateManLocal::Report(__LINE__, "!\"Invalid Channel\"");
      return false;
    }
    if (rEvent.m_Channel != CrateManLocal::DropCrateChannel()) return false;
  }
  InputRecord& r = pThis->m_Ld.m_Input;
  // Kinds 16, 15 and 14 each set one of the low bits 0x01, 0x02, 0x04 and clear the other two, so
  // one is current at a time. The matching high bits 0x20, 0x40, 0x80 add up until cleared. State
  // 0x42 followed by kind 16 gives 0x40 | 0x21 = 0x61.
  switch (rEvent.m_Kind) {
    case -1:
      // Keeps the three low bits and drops the accumulated ones, so a press not yet acted on is
      // forgotten while the current condition stays.
      r.m_State &= 0x07;
      return true;
    case -2:
      pThis->ResetInput();
      return true;
    case 13:
      break;
    case 16:
      r.m_State = static_cast<uint8_t>((r.m_State & ~0x06) | 0x21);
      break;
    case 15:
      r.m_State = static_cast<uint8_t>((r.m_State & ~0x05) | 0x42);
      break;
    case 14:
      r.m_State = static_cast<uint8_t>((r.m_State & ~0x03) | 0x84);
      break;
    case 17:
      r.m_State |= 0x10;
      break;
    case 18:
      r.m_State |= 0x08;
      break;
    default:
      return false;
  }
  r.m_Value = rEvent.m_Value;
  return true;
}

float CrateMan::LogicUpdate(float fLogicalTime) {
  const auto watch = WatchLogical(m_Ld);
  BaseManager::LogicUpdate(fLogicalTime);
  InputRecord& r = m_Ld.m_Input;
  // Acts on the bits latched by event kinds 16 and 14; kind 15 alone, which latches 0x40, triggers
  // nothing. The state is cleared at once, so one press is handled in one update.
  if ((r.m_Filter & 0x01) != 0 && (r.m_State & (0x20 | 0x80)) != 0) {
    TraceMarker("kInput_DropCrate", 0, 0);
    r.m_Value = 0.0f;
    r.m_State = 0;
    r.m_Filter |= 0x01;
    const bool bTutorial = MatchSpec::IsAlive() && static_cast<uint32_t>(MatchSpec::GetType()) == 1u;
    // The press is consumed in this match type as well, but without effect. Otherwise every pooled
    // crate gets the flag, whether live or not.
    if (!bTutorial)
      for (auto& kind : m_Pool)
        for (QebPtr<BaseCrate>& p : kind)
          if (p) p->SetDropNow(true);
  }
  // Counts down one logic step at a time and stops once it is no longer positive, so it can come
  // to rest slightly below zero.
  if (m_Ld.m_NoticeTimer > 0.0f) m_Ld.m_NoticeTimer -= TaskMan::kLogicStep;
  return TaskMan::kLogicStep;
}

void CrateMan::EnterCrateDrop() {
  TraceMarker("EnterCrateDrop", 0, 0);
  // The record is reset on entry here and on exit in LeaveCrateDrop, so a press from outside the
  // drop phase cannot trigger a drop inside it. The input node is touched only outside simulation,
  // while the reset runs in both.
  ResetInput();
  if (!IsInSimulation() && m_bLinkRegistered)
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_CrateMan, "CrateMan", 0);
}

void CrateMan::LeaveCrateDrop() {
  TraceMarker("LeaveCrateDrop", 0, 0);
  if (!IsInSimulation() && m_bLinkRegistered)
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_CrateMan, "CrateMan", 0);
  ResetInput();
}

uint32_t CrateMan::CountLiveCrates() const {
  uint32_t n = 0;
  for (const auto& kind : m_Pool)
    for (const QebPtr<BaseCrate>& p : kind)
      if (CrateManLocal::IsLiveState(p.Get())) ++n;
  return n;
}

// True as well when no crate is live, since there is then nothing to wait for.
bool CrateMan::AreAllCratesSettled() const {
  for (const auto& kind : m_Pool)
    for (const QebPtr<BaseCrate>& p : kind)
      if (CrateManLocal::IsLiveState(p.Get()) && p->GetCrateState() != BaseCrate::kCrateState_Resting) return false;
  return true;
}

BaseCrate* CrateMan::GetCrate(int32_t iType, int32_t iSlot) const {
  if (iType < 0 || iType >= kNumCrateTypes || iSlot < 0 || iSlot >= kPerKind) return nullptr;
  return m_Pool[iType][iSlot].Get();
}

// An out-of-range type falls back to entry 0, so the reference is valid for any argument. The two
// getters below do the same.
const CrateContentList& CrateMan::GetConfiguredContents(int32_t iType) const {
  return m_Configured[iType >= 0 && iType < kNumCrateTypes ? iType : 0];
}

const CrateContentList& CrateMan::GetEffectiveContents(int32_t iType) const {
  return m_Effective[iType >= 0 && iType < kNumCrateTypes ? iType : 0];
}

const CrateDesc& CrateMan::GetParams(int32_t iType) const {
  return m_Params[iType >= 0 && iType < kNumCrateTypes ? iType : 0];
}

// Finds a crate to reuse: the lowest slot of the kind that is filled and inactive. Null means the
// kind is invalid or has no crate to spare, and callers treat that as no drop.
BaseCrate* CrateMan::FirstFreeCrate(int32_t iType) const {
  if (iType <= kNone || iType >= kNumCrateTypes) return nullptr;
  for (const QebPtr<BaseCrate>& p : m_Pool[iType])
    if (p && !CrateManLocal::IsLiveState(p.Get())) return p.Get();
  return nullptr;
}

void CrateMan::Announce(int32_t iType) const {
  CommentaryMan* pCommentary = CommentaryMan::GetInstance();
  if (pCommentary == nullptr) return;
  uint32_t uKind = 0;
  switch (iType) {
    case kWeaponCrate: uKind = CommentaryMan::kKind_WeaponsCrateDrop; break;
    case kUtilityCrate: uKind = CommentaryMan::kKind_CrateDrop; break;
    case kHealthCrate: uKind = CommentaryMan::kKind_HealthDrop; break;
    case kCogCrate: uKind = CommentaryMan::kKind_CrateDrop; break;
    case kVehicleCrate: uKind = CommentaryMan::kKind_VehicleDrop; break;
    default: return;
  }
  pCommentary->AddMessage(pCommentary->GetRandomComment(uKind), false);
}

// Makes up to the match's number of attempts, held to the room left under the landscape limit. An
// attempt may yield nothing and is not repeated. Returns how many crates dropped; speech and
// commentary are given once, for the last kind dropped.
uint32_t CrateMan::DropCratesForTurn() {
  const uint32_t uLive = CountLiveCrates();
  // Besides ending early, this keeps the unsigned subtraction below from wrapping. With a limit of
  // 5, 3 live and 4 per turn, the room is 2 and so 2 attempts are made.
  if (uLive >= m_uCrateLimit) return 0;
  const uint32_t uPerTurn = MatchSpec::IsAlive() ? MatchSpec::GetNumCratesPerTurn() : 0u;
  const uint32_t n = uPerTurn < m_uCrateLimit - uLive ? uPerTurn : m_uCrateLimit - uLive;
  uint32_t uDropped = 0;
  int32_t iLast = kNone;
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t iKind = DropRandomCrate();
    if (iKind == kNone) continue;
    ++uDropped;
    iLast = iKind;
  }
  if (uDropped == 0) return 0;
  if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr) pSpeech->OnCrateSpawned(iLast);
  // Vehicle and cog crates share their lines with the others.
  if (iLast == kCogCrate || iLast == kUtilityCrate || iLast == kWeaponCrate || iLast == kHealthCrate ||
      iLast == kVehicleCrate)
    Announce(iLast);
  return uDropped;
}

// Walks the running sum and returns the first entry whose span contains r. With chances 40, 30, 30
// and r = 55, entry 0 covers 0 to 40 and entry 1 covers 40 to 70, so 1 is returned. Spans include
// both ends, so r = 40 goes to entry 0. Entries with no chance are passed over, and 0 is returned
// if nothing matches.
int32_t CrateMan::PickWeightedIndex(const float* pfChances, int32_t iCount, float r) {
  float t = 0.0f;
  for (int32_t k = 0; k < iCount; ++k) {
    if (pfChances[k] > 0.0f && r >= t && r <= t + pfChances[k]) return k;
    t += pfChances[k];
  }
  return 0;
}

void CrateMan::RefreshDropContents() {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const uint32_t uTeam = pStats != nullptr ? pStats->GetCurrentTeamIndex() : 0u;
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  const bool bCavern = pLand != nullptr && pLand->IsCavern();
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  for (int32_t k = 0; k < kNumCrateTypes; ++k) {
    CrateContentList& list = m_Effective[k];
    // Starts afresh from the configured list each time, so an item ruled out for one draw is back
    // when its reason has gone.
    list = m_Configured[k];
    if (list.GetTotalWeight() == 0) continue;
    for (CrateContentList::ID id = 0; id < CrateContentList::kCount; ++id) {
      if (list.GetWeight(id) == 0) continue;
      // Weapon and utility items are struck out when the match disables them, when the current
      // team already has unlimited ammo, or when a cavern forbids them. Health and cog contents
      // are not filtered.
      if (k == kWeaponCrate || k == kUtilityCrate) {
        const int32_t e = CrateContentList::GetEquipID(id);
        const bool bDisabled = MatchSpec::IsAlive() && !MatchSpec::IsEquipCrateSpawnEnabled(e);
        const bool bInfinite = pTeams != nullptr && pTeams->GetAmmo(uTeam, e) >= TeamLogic::kAmmo_Unlimited;
        const bool bNoCavern = bCavern && !EquipEnum::IsEnabledInCaverns(e);
        if (bDisabled || bInfinite || bNoCavern) list.SetWeight(id, 0);
      } else if (k == kVehicleCrate) {
        const int32_t v = CrateContentList::GetVehicleID(id);
        if (v == kVehicle_None) continue;
        // Mobile and other vehicles are counted apart, so a crowd of one sort does not hold back
        // the other. A kind already in play is struck out too.
        const bool bCrowded =
            pVehicles != nullptr && pVehicles->CountVehiclesInPlayByMobility(VehicleEnum::IsMobileVehicle(v)) > 6;
        const bool bInPlay = pVehicles != nullptr && pVehicles->FindVehicleOfKind(v, true) != nullptr;
        if (bCrowded || bInPlay || !VehicleEnum::IsVehicleEnabled(v)) list.SetWeight(id, 0);
      }
    }
  }
}

// Draws a kind, takes an inactive crate of it and places it. Returns the kind that dropped, or
// kNone if the draw, the pool, the contents or the search for a place gave nothing.
int32_t CrateMan::DropRandomCrate() {
  float afChance[kNumCrateTypes] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  if (MatchSpec::IsAlive()) {
    afChance[kWeaponCrate] = static_cast<float>(MatchSpec::GetCrateWeaponChance());
    afChance[kUtilityCrate] = static_cast<float>(MatchSpec::GetCrateUtilityChance());
    afChance[kHealthCrate] = static_cast<float>(MatchSpec::GetCrateHealthChance());
    afChance[kCogCrate] = static_cast<float>(MatchSpec::GetCrateCogChance());
    afChance[kVehicleCrate] = static_cast<float>(MatchSpec::GetCrateVehicleChance());
  }
  // Must run before the totals are tested below: a kind whose contents have all been struck out
  // loses its chance, so the draw cannot choose a crate with nothing to hold.
  RefreshDropContents();
  float fSum = 0.0f;
  for (int32_t k = 0; k < kNumCrateTypes; ++k) {
    if (m_Effective[k].GetTotalWeight() == 0) afChance[k] = 0.0f;
    fSum += afChance[k];
  }
  // Chances summing to less than 100 leave the rest to no drop: weapon 30 and health 20 give kNone
  // 50. At 100 or more there is no such share and the chances weigh against each other, so 80 and
  // 80 come out even.
  if (fSum < 100.0f) {
    afChance[kNone] = 100.0f - fSum;
    fSum = 100.0f;
  }
  const float r = QebLogicalRandomFloat() * fSum;
  const int32_t iKind = PickWeightedIndex(afChance, kNumCrateTypes, r);
  BaseCrate* pCrate = FirstFreeCrate(iKind);
  if (pCrate == nullptr) return kNone;
  pCrate->Resume();
  const CollisionMask* pMask = pCrate->GetCollisionMask();
  const float w = pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f;
  const float h = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  if (iKind != kVehicleCrate) {
    // The spacing grows with the crate: an add-on of 20 and a mask of 16 by 24 give a radius of
    // 44.
    const float fRadius = static_cast<float>(m_uAvoidAddOn) + (w > h ? w : h);
    // Set for the length of the placement search and put back to 0 if the search finds nothing.
    pCrate->SetCollisionTypeMask(static_cast<int32_t>(kDropMask));
    LandscapeMan::PlacementParams params;
    params.pEntity = pCrate;
    params.width = w > 0.0f ? w : 1.0f;
    params.height = h > 0.0f ? h : 1.0f;
    params.taskType = TaskType_Crate;
    params.avoidMask = kDropAvoidMask;
    params.avoidRadius = params.spacingRadius = params.minSpacingRadius = fRadius;
    params.attemptsPerRadius = 100;
    CollisionVec2 position{0.0f, 0.0f};
    bool bAreaAboveClear = false;
      if (pLand == nullptr || !pLand->FindPlacementPosition(params, position, bAreaAboveClear, "Crate")) {
      pCrate->SetCollisionTypeMask(0);
      return kNone;
    }
    pCrate->PlaceCrate(position, &m_Effective[iKind], -1, bAreaAboveClear, false, false, false, false, -1.0f, -1,
                       0xFFFFFFFFu);
    if (!IsInSimulation())
      MatchFlowLog("CrateMan: a %s drops at (%.1f, %.1f)", CrateManLocal::kKindNames[iKind],
                   static_cast<double>(position.x), static_cast<double>(position.y));
    return iKind;
  }
  // A vehicle crate carries a pooled vehicle of a drawn kind.
  CrateContentList::ID id = 0;
  uint32_t uAmount = 0;
  m_Effective[kVehicleCrate].Pick(id, uAmount);
  if (m_Effective[kVehicleCrate].GetTotalWeight() == 0) return kNone;
  const int32_t iVehicleKind = CrateContentList::GetVehicleID(id);
  if (iVehicleKind == kVehicle_None) return kNone;
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pVehicle = pVehicles != nullptr ? pVehicles->FindVehicleOfKind(iVehicleKind, false) : nullptr;
  if (pVehicle == nullptr) return kNone;
  // Health 0 takes the kind's tweak values.
  pVehicle->SetUpVehicle({0.0f, 0.0f}, BaseVehicle::kFacing_Right, 0, 0);
  float vw = 1.0f, vh = 1.0f;
  const VehiclePart* pPrimary = pVehicle->GetPart(0);
  if (const CollisionMask* pVehicleMask = pPrimary != nullptr ? pPrimary->GetCollisionMask() : nullptr) {
    vw = static_cast<float>(pVehicleMask->GetWidth());
    vh = static_cast<float>(pVehicleMask->GetHeight());
  }
  LandscapeMan::PlacementParams params;
  // The search uses a box a tenth larger than the vehicle, then half its longer side as the
  // radius: a mask of 40 by 20 gives a box of 44 by 22 and a radius of 22.
  params.width = vw * 1.1f;
  params.height = vh * 1.1f;
  params.taskType = 20;
  // The request's byte after the collision mask: the kind's clear-area-above
  // flag (a box that is not centred keeps the middle pivot, so either way
  // the box stands alike).
  params.centred = VehicleEnum::NeedsClearAreaAbove(iVehicleKind);
  const float fLarger = params.width > params.height ? params.width : params.height;
  params.avoidRadius = params.spacingRadius = params.minSpacingRadius = fLarger * 0.5f;
  params.attemptsPerRadius = 100;
  params.checkBuildingSpawn = VehicleEnum::IsMobileVehicle(iVehicleKind);
  // Exactly one of the two checks is on: the building check for mobile kinds, the static gun check
  // for the others.
  params.checkStaticGunRays = !params.checkBuildingSpawn;
  CollisionVec2 position{0.0f, 0.0f};
  bool bAreaAboveClear = true;
  if (pLand == nullptr || !pLand->FindPlacementPosition(params, position, bAreaAboveClear, "VehicleCrate")) {
    // Undoes the SetUpVehicle above, so a vehicle that found no place does not stay in play.
    pVehicle->TakeOutOfPlay();
    return kNone;
  }
  // The cast rests on the pool row: iKind is kVehicleCrate here, so the crate was created from
  // that kind's class.
  auto* pVehicleCrate = static_cast<VehicleCrate*>(pCrate);
  pVehicleCrate->SpawnWithVehicle(pVehicle->GetVehicleIndex(), bAreaAboveClear, position, position.x < 0.0f ? 1 : 0, 0,
                                  0);
  if (!IsInSimulation())
    MatchFlowLog("CrateMan: a %s drops at (%.1f, %.1f) carrying %s", CrateManLocal::kKindNames[kVehicleCrate],
                 static_cast<double>(position.x), static_cast<double>(position.y),
                 VehicleEnum::GetName(iVehicleKind));
  return kVehicleCrate;
}

// Places one crate with a given content at a given point, outside the turn's random draw. Returns
// null for an invalid type or alliance, at the crate limit, or when no crate of the kind is free;
// the point itself is not searched for or rejected.
BaseCrate* CrateMan::PlaceCrate(int32_t iType, const CollisionVec2& position, bool bPlaceOnGround, int32_t iContent,
                                uint32_t uAmount, bool bVital, bool bSilent, bool bParachute, bool bIndestructible,
                                bool bOverrideParachuteSpawn, float fParachuteDistance, int32_t iAlliance,
                                uint32_t uEventId) {
  const auto watch = WatchLogical(m_Ld);
  // Level data is checked before any pool or table is indexed with it.
  if (iType <= kNone || iType >= kNumCrateTypes) {
    CrateManLocal::Report(__LINE__, "type != CrateType::kNone && \"CrateMan::PlaceCrate invalid crate type being spawned!!!!!!!!\"");
    return nullptr;
  }
  if (iAlliance < -1 || iAlliance >= kMaxTeamsPerRound) {
    CrateManLocal::Report(__LINE__, "alliance >= -1 && alliance < kMaxTeamsPerRound");
    return nullptr;
  }
  // This reports but does not refuse. The crate is still placed, and the vital flag below is left
  // alone because there is no alliance to index it with.
  if (bVital && iAlliance == -1) CrateManLocal::Report(__LINE__, "!\"Vital crate requires a valid alliance index!!!\"");
  if (CountLiveCrates() >= m_uCrateLimit) return nullptr;
  BaseCrate* pCrate = FirstFreeCrate(iType);
  if (pCrate == nullptr) return nullptr;
  CrateContentList contents;
  // A single weighted entry makes the draw certain. The list is a local, so the pointer passed on
  // below is good only during that call.
  contents.SetWeight(iContent, 100);
  CollisionVec2 where = position;
  if (bPlaceOnGround) {
    // Down (legacy y grows downwards) from the point until the crate fits,
    // but never below the water.
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    const float fWater = pStats != nullptr ? pStats->GetWaterLevel(true) : 0.0f;
    // The fit is tested before each step. From y = 598 with water at 600, it tries 598, 599 and
    // 600, then stops because 600 is not below the limit, and 600 is used even if the crate does
    // not fit there.
    CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(position.x, position.y);
    while (!pCrate->MoveIfFreeXY(legacy.x, legacy.y) && legacy.y < fWater) legacy.y += 1.0f;
    where = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  }
  // The index is within bounds because the alliance range was checked at the top.
  if (bVital && iAlliance != -1) m_Ld.m_VitalPlaced[iAlliance] = 1;
  pCrate->PlaceCrate(where, &contents, static_cast<int32_t>(uAmount), bParachute, bSilent, bVital, bIndestructible,
                     bOverrideParachuteSpawn, fParachuteDistance, iAlliance, uEventId);
  if (iType == kWeaponCrate || iType == kUtilityCrate || iType == kHealthCrate) Announce(iType);
  return pCrate;
}

// Drops a chosen vehicle at a chosen point and returns the vehicle, not the crate. The crate and
// the vehicle are both found before either is changed, so a refusal leaves the pools as they were.
BaseVehicle* CrateMan::SpawnVehicleCrate(int32_t iVehicleKind, const CollisionVec2& position, bool bParachute,
                                         int32_t iFacing) {
  if (!VehicleEnum::IsPlaceable(iVehicleKind)) {
    CrateManLocal::Report(__LINE__, "vehicle kind within 1..9");
    return nullptr;
  }
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr) return nullptr;
  if (pVehicles->CountVehiclesInPlayByMobility(VehicleEnum::IsMobileVehicle(iVehicleKind)) >= 6) return nullptr;
  BaseCrate* pCrate = FirstFreeCrate(kVehicleCrate);
  if (pCrate == nullptr) return nullptr;
  BaseVehicle* pVehicle = pVehicles->FindVehicleOfKind(iVehicleKind, false);
  if (pVehicle == nullptr) return nullptr;
  static_cast<VehicleCrate*>(pCrate)->SpawnWithVehicle(pVehicle->GetVehicleIndex(), bParachute, position, iFacing, 0,
                                                       0);
  return pVehicle;
}

// Compares addresses without reading through the argument, so any physics entity may be passed. An
// entity that is not a live pooled crate gives null.
BaseCrate* CrateMan::FindLiveCrate(const PhysicsEntity* pEntity) const {
  if (pEntity == nullptr) return nullptr;
  for (const auto& kind : m_Pool)
    for (const QebPtr<BaseCrate>& p : kind)
      if (p.Get() == pEntity && CrateManLocal::IsLiveState(p.Get())) return p.Get();
  return nullptr;
}

// With bCollect false it only asks whether the creature may take the crate. A crate with alliance
// -1 is open to all; any other goes only to a creature of the same alliance. In simulation the
// result is false even when collection was allowed.
bool CrateMan::TryCollectCrate(DestructibleEntity* pCreature, PhysicsEntity* pCrate, bool bCollect) {
  BaseCrate* pFound = FindLiveCrate(pCrate);
  if (pFound == nullptr) {
    CrateManLocal::Report(__LINE__, "collecting");
    return false;
  }
  if (pCreature == nullptr) return false;
  const int32_t iAlliance = pFound->GetAlliance();
  if (iAlliance != -1 && iAlliance != pCreature->GetAlliance()) return false;
  if (bCollect) CollectCrate(pFound, pCreature);
  return !pCreature->IsInSimulation();
}

void CrateMan::CollectCratesInReach(DestructibleEntity* pCreature) {
  if (pCreature == nullptr) return;
  const CollisionVec2 position = pCreature->GetPosition();
  // Takes the first match in pool order, lowest kind and then lowest slot, which need not be the
  // nearest crate.
  for (const auto& kind : m_Pool)
    for (const QebPtr<BaseCrate>& p : kind) {
      if (!CrateManLocal::IsLiveState(p.Get()) || !p->IsWithinPickupRadius(position)) continue;
      // The first crate in reach alone: refused when it is reserved for
      // another alliance.
      const int32_t iAlliance = p->GetAlliance();
      if (iAlliance == -1 || iAlliance == pCreature->GetAlliance()) CollectCrate(p.Get(), pCreature);
      return;
    }
}

void CrateMan::CollectCrate(BaseCrate* pCrate, DestructibleEntity* pCreature) {
  if (pCrate == nullptr || pCreature == nullptr) return;
  // In simulation the tally and OnCollected are both skipped, so a predicted pickup neither counts
  // nor uses up the crate.
  if (!pCreature->IsInSimulation()) {
    if (TallyMan* pTally = TallyMan::GetInstance(); pTally != nullptr) {
      CrateEventInfo info;
      info.m_CrateKind = static_cast<uint32_t>(pCrate->GetKind());
      info.m_infoType = CrateEventInfo::kCollected;
      const int32_t iTeam = pCreature->GetTeamIndex();
      // A negative team index is recorded as 0xFFFFFFFF, so it cannot be taken for team 0.
      info.m_Team = iTeam >= 0 ? static_cast<uint32_t>(iTeam) : 0xFFFFFFFFu;
      pTally->TallyCrateEvent(info);
    }
    pCrate->OnCollected(pCreature);
  }
  // The collector speaks of its find (a phantom keeps quiet).
  if (pCreature->GetClass()->IsKindOf(&Zarn::c_class))
    static_cast<Zarn*>(pCreature)->RequestSpeech(pCrate->GetKind());
}

// Guards the per-alliance arrays. The argument is unsigned, so an alliance of -1 arrives as a huge
// number and is reported and refused too.
bool CrateMan::AllianceOk(uint32_t uAlliance) const {
  if (uAlliance < static_cast<uint32_t>(kMaxTeamsPerRound)) return true;
  CrateManLocal::Report(__LINE__, "uAllianceIndex < kMaxTeamsPerRound");
  return false;
}

bool CrateMan::HasVitalCrate(uint32_t uAlliance) const {
  return AllianceOk(uAlliance) && m_Ld.m_VitalPlaced[uAlliance] != 0;
}

bool CrateMan::HasLostVitalCrate(uint32_t uAlliance) const {
  return AllianceOk(uAlliance) && m_Ld.m_VitalLost[uAlliance] != 0;
}

// False once a vital crate of the alliance has been lost, or while one is still live. It is also
// true for an alliance that had none, so ask HasVitalCrate to tell those cases apart.
bool CrateMan::AreVitalCratesCollected(uint32_t uAlliance) const {
  if (!AllianceOk(uAlliance) || m_Ld.m_VitalLost[uAlliance] != 0) return false;
  for (const auto& kind : m_Pool)
    for (const QebPtr<BaseCrate>& p : kind)
      if (CrateManLocal::IsLiveState(p.Get()) && p->IsVital() &&
          p->GetCrateData().m_Alliance == static_cast<int32_t>(uAlliance))
        return false;
  return true;
}

void CrateMan::OnVitalCrateDestroyed(uint32_t uAlliance) {
  const auto watch = WatchLogical(m_Ld);
  if (AllianceOk(uAlliance)) m_Ld.m_VitalLost[uAlliance] = 1;
}

// Tests a restored block before it is used: the flags must be 0 or 1, and the floats must not be
// NaN. NaN is the one value unequal to itself, which the self-comparisons rely on; infinities
// pass.
bool CrateMan::IsValidData(const CrateData& data) {
  for (uint8_t u : data.m_VitalPlaced)
    if (u > 1) return false;
  for (uint8_t u : data.m_VitalLost)
    if (u > 1) return false;
  return data.m_NoticeTimer == data.m_NoticeTimer && data.m_Input.m_Value == data.m_Input.m_Value &&
         data.m_Input.m_Default == data.m_Input.m_Default;
}

void CrateMan::RegisterLogicalRanges() {
  const auto watch = WatchLogical(m_Ld);
  BaseManager::RegisterLogicalRanges();
  // The end pointer is one past the block, so the range covers the whole of m_Ld, and a field
  // added to CrateData is included without a change here.
  Property::RegisterLogicalRange(&m_Ld, &m_Ld + 1);
}

FLOW_DATA_DEFINE_CHAIN(CrateMan, BaseManager, m_Ld)
FLOW_DATA_DEFINE_NAMES(CrateMan, BaseManager, m_Ld)

uint32_t CrateMan::RestoreData(const uint8_t* pIn) {
  // The bytes are copied to a local first, so they can be checked without touching m_Ld and
  // without assuming that pIn is aligned. A rejected block leaves the present state as it is.
  CrateData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (IsValidData(incoming))
    FlowData::Restore(this, "CrateMan", &m_Ld, pIn, kOwnDataSize);
  else
    CrateManLocal::Report(__LINE__, "a restored crate manager block out of range");
  // This block's size is skipped even when it was rejected, so the base class reads from its own
  // offset and the caller receives the full number of bytes consumed.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}
