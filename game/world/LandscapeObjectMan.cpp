/*
 * Fills the land with the starting objects of a match: random vehicles and static guns, then
 * sentry guns, electromagnets, oil barrels and mines, then crates. Initialize reads the spawn
 * weights and must run before PlaceLandscapeObjects, which reads the remaining options and calls
 * the placing methods in a fixed order. Counts and listed entries come from MatchSpec, while
 * positions for vehicles and guns come from an installed search function or else from
 * LandscapeMan. The objects themselves are made or handed out by the vehicle, payload and crate
 * managers, and one that can't be placed is skipped. Random choices use the logical random
 * numbers, so the order of the draws is part of the result.
 */
#include "game/world/LandscapeObjectMan.h"

#include <cstdio>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/app/GameOptions.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/BaseCrate.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XUID.h"
#include "qeb/xmath/XVector2.h"

static const QebClassInfo s_LandscapeObjectManInfo = {"LandscapeObjectMan",
                                                      0,
                                                      sizeof(LandscapeObjectMan),
                                                      &CLSID_LandscapeObjectMan,
                                                      &g_GameUnit,
                                                      0,
                                                      0,
                                                      0,
                                                      nullptr,
                                                      nullptr};
XEntityClass LandscapeObjectMan::c_class(&s_LandscapeObjectManInfo, &BaseManager::c_class,
                                         &QebCreateTracked<LandscapeObjectMan>, kCategoryEntity, nullptr);

namespace LandscapeObjectManLocal {
// Shared by the whole program rather than held by an instance, so an installed search outlives the
// manager. While it is null, PlaceRandomVehicles asks LandscapeMan instead.
LandscapeObjectMan::PlacementSearch g_pfnSearch = nullptr;

// What the placement needs to know of a type. bMobile decides which of the two weight tables the
// type feeds, and bCentred counts for mobile types alone, because static guns are requested as not
// centred.
struct TypeInfo {
  const char* pszName;
  uint32_t uVehicleManKind;  // the vehicle manager's numbering of the kind
  bool bMobile;
  bool bCentred;
};
// The index is the type number that DrawType returns and that both weight tables use, so rows must
// keep step with those tables. The name also ends the option key read in Initialize, so changing a
// name changes which option sets the weight. Row order decides which random numbers belong to
// which type.
const TypeInfo kTypes[LandscapeObjectMan::kNumVehicleTypes] = {
    {"None", kVehicle_None, false, false},
    {"Tank", kVehicle_Tank, true, false},
    {"Helicopter", kVehicle_Helicopter, true, true},
    {"Mech", kVehicle_Mech, true, true},
    {"StaticMachineGun", kVehicle_StaticMachineGun, false, false},
    {"StaticMortar", kVehicle_StaticMortar, false, false},
    {"StaticFlameThrower", kVehicle_StaticFlameThrower, false, false},
    {"StaticSniper", kVehicle_StaticSniper, false, false},
    {"StaticDubstepGun", kVehicle_StaticDubstepGun, false, false},
    {"BrumballCar", kVehicle_BrumballCar, true, false},
};

// Null without an event system, so both callers test the result before using the pool.
XUID* IdPool(uint16_t uType) {
  ES_System* pSystem = ES_System::GetInstance();
  return pSystem != nullptr ? pSystem->GetEntityManager().FindTypeUIDs(uType) : nullptr;
}

// A listed object's id is marked used in its type's pool.
void ReserveId(uint16_t uType, int32_t iID) {
  // Ids of 0 or below are not reserved. Listed objects go through here before the random ones of
  // their kind call NewId, so that a new id does not collide with a listed one.
  XUID* pPool = IdPool(uType);
  if (pPool != nullptr && iID > 0) pPool->ReserveUniqueID(static_cast<uint32_t>(iID));
}

// A random object takes a new id from its type's pool (0 when it is full).
int32_t NewId(uint16_t uType) {
  // Both a missing pool and a full one end as -1. The object is still sent to the payload manager
  // with that value.
  XUID* pPool = IdPool(uType);
  if (pPool == nullptr) return -1;
  const int32_t iID = pPool->AllocateUniqueID();
  return iID > 0 ? iID : -1;
}

// False without a payload manager or when it refuses the object. The placing methods ignore the
// result, so a failure costs that one object and the loop goes on.
bool Spawn(const PayloadMan::SpawnParams& params, bool bOnGround, bool bRandom, uint32_t uCount) {
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  return pPayloads != nullptr && pPayloads->PlaceLandscapePayload(params, bOnGround, bRandom, uCount);
}

// Stamps the object with the current logical time, or 0 when there is no task manager. The callers
// fill in the fields that belong to their kind afterwards.
PayloadMan::SpawnParams MakeParams(int32_t iKind, float x, float y) {
  PayloadMan::SpawnParams params(iKind, x, y, -1);
  const TaskMan* pTasks = TaskMan::GetInstance();
  params.m_fCreationTime = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  return params;
}
}  // namespace LandscapeObjectManLocal

// Passing null brings back the search through LandscapeMan.
void LandscapeObjectMan::SetPlacementSearch(PlacementSearch pfnSearch) {
  LandscapeObjectManLocal::g_pfnSearch = pfnSearch;
}

bool LandscapeObjectMan::HasPlacementSearch() { return LandscapeObjectManLocal::g_pfnSearch != nullptr; }

void LandscapeObjectMan::InstallStartUpHooks(void (*)(const char* pszLine)) {}

LandscapeObjectMan::LandscapeObjectMan() : m_Ld(0) {
  // A second instance is reported, and the newest one becomes the instance.
  if (c_pTheInstance != nullptr)
    QebAssertFailed("LandscapeObjectMan.cpp", __LINE__, "c_pTheInstance == NULL");
  c_pTheInstance = this;
}

LandscapeObjectMan::~LandscapeObjectMan() {
  if (c_pTheInstance == nullptr)
    QebAssertFailed("LandscapeObjectMan.cpp", __LINE__, "c_pTheInstance != NULL");
  // Clears the pointer only if it is still this object's, so destroying an older instance does not
  // unhook a newer one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

const char* LandscapeObjectMan::GetVehicleTypeName(int32_t iType) {
  return iType >= 0 && iType < kNumVehicleTypes ? LandscapeObjectManLocal::kTypes[iType].pszName : "";
}

bool LandscapeObjectMan::IsMobileType(int32_t iType) {
  return iType >= 0 && iType < kNumVehicleTypes && LandscapeObjectManLocal::kTypes[iType].bMobile;
}

// Splits the weights into two tables of the same length, with each type's weight in one and 0 in
// the other. A Tank weight of 3 gives m_VehicleWeights[1] = 3 and m_StaticGunWeights[1] = 0.
// "None" is not mobile, so its weight goes to the static guns, where drawing it leaves one gun
// out.
void LandscapeObjectMan::Initialize() {
  TaskObject::Initialize();
  for (int32_t t = 0; t < kNumVehicleTypes; ++t) {
    char szKey[128];
    std::snprintf(szKey, sizeof(szKey), "VehicleSpawnWeightings.%s", GetVehicleTypeName(t));
    uint32_t uWeight = 0;
    GameOptions::GetUint(szKey, uWeight);
    m_VehicleWeights[t] = IsMobileType(t) ? uWeight : 0;
    m_StaticGunWeights[t] = IsMobileType(t) ? 0 : uWeight;
  }
}

// There is no work per step; the objects are placed by the call to PlaceLandscapeObjects.
float LandscapeObjectMan::LogicUpdate(float) { return TaskMan::kLogicStep; }

void LandscapeObjectMan::OnRemoved() { BaseManager::OnRemoved(); }

// Picks a type with a chance in proportion to its weight, using one logical random number, or
// returns -1 when the weights give no usable sum.
int32_t LandscapeObjectMan::DrawType(const uint32_t (&aWeights)[kNumVehicleTypes]) {
  // Summed in 64 bits so that large weights can't wrap round to a small total. A sum beyond 32
  // bits is refused below, since the random call takes a 32-bit range.
  uint64_t uSum = 0;
  for (uint32_t w : aWeights) uSum += w;
  // Nothing to choose from: no number is drawn and nothing is placed.
  if (uSum == 0 || uSum > 0xFFFFFFFFu) return -1;
  const uint32_t r = QebLogicalRandomIndex(static_cast<uint32_t>(uSum));
  // Each type holds as many numbers as its weight, c .. c + w - 1: with
  // both ends counted a type would also take its successor's first number,
  // and the last type (Tank 2, Helicopter 1) could never be drawn.
  uint32_t c = 0;
  // Walks the ranges in table order. With Tank 3 and Mech 2 the sum is 5: numbers 0 to 2 give
  // Tank, and 3 and 4 give Mech. Types of weight 0 hold no number and are passed over.
  for (int32_t t = 0; t < kNumVehicleTypes; ++t) {
    if (aWeights[t] > 0 && c <= r && r < c + aWeights[t]) return t;
    c += aWeights[t];
  }
  return -1;
}

// Makes n attempts, not n certain placements: an attempt is lost when None is drawn, no vehicle of
// the kind is available or the search finds no place. With n at 0 it returns before any random
// number is drawn.
void LandscapeObjectMan::PlaceRandomVehicles(bool bStaticGuns) {
  const uint32_t n = bStaticGuns ? MatchSpec::GetRandomStaticGunCount() : MatchSpec::GetRandomVehicleCount();
  if (n == 0) return;
  const CollisionRect bounds = DestructibleEntity::GetWorldBounds();
  // Half the width each object would have if the world were cut into n + 1 equal strips. A world
  // 2000 wide with 4 objects gives 2000 / 5 / 2 = 200. This is the spacing the search starts from.
  const float fSpacing = (bounds.right - bounds.left) / static_cast<float>(n + 1) / 2.0f;
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t iType = DrawType(bStaticGuns ? m_StaticGunWeights : m_VehicleWeights);
    // The type is drawn before this test, so a lost attempt has still used its random number.
    if (iType <= kVehicle_None || pVehicles == nullptr) continue;
    const LandscapeObjectManLocal::TypeInfo& info = LandscapeObjectManLocal::kTypes[iType];
    // The table turns the type index into the vehicle manager's own kind number; the two must not
    // be mixed.
    BaseVehicle* pVehicle = pVehicles->FindVehicleOfKind(static_cast<int32_t>(info.uVehicleManKind), false);
    if (pVehicle == nullptr) continue;
    // The box of the vehicle's primary part, with room around it.
    float w = 1.0f, h = 1.0f;
    // Without a primary part or a collision mask the size stays 1 by 1, and the search still runs.
    if (const VehiclePart* pPart = pVehicle->GetPart(0)) {
      if (const CollisionMask* pMask = pPart->GetCollisionMask()) {
        w = static_cast<float>(pMask->GetWidth());
        h = static_cast<float>(pMask->GetHeight());
      }
    }
    // A mask of 60 by 40 asks for a box of 90 by 60 as a vehicle, and of 66 by 44 as a static gun.
    const float fScale = bStaticGuns ? 1.1f : 1.5f;
    PlacementRequest request;
    request.width = w * fScale;
    request.height = h * fScale;
    request.taskType = bStaticGuns ? TaskType_StaticGun : TaskType_Vehicle;
    request.centred = !bStaticGuns && info.bCentred;
    request.spacingRadius = fSpacing;
    // A vehicle keeps at least the longer side of its enlarged box as spacing, 90 for a box of 90
    // by 60. Static guns take their radii from the options read in PlaceLandscapeObjects.
    if (!bStaticGuns)
      request.avoidRadius = request.minSpacingRadius =
          request.width > request.height ? request.width : request.height;
    if (bStaticGuns) {
      request.avoidRadius = m_StaticGunAvoidRadius;
      request.minSpacingRadius = m_StaticGunMinRadius;
      request.attemptsPerRadius = m_StaticGunAttempts;
      request.checkStaticGunRays = true;
      request.label = "StaticGun";
    } else {
      request.checkBuildingSpawn = true;
      request.label = "Vehicle";
    }
    CollisionVec2 position;
    const auto pfnSearch = LandscapeObjectManLocal::g_pfnSearch;
    bool bFound = false;
    // An installed search replaces LandscapeMan completely; its failure does not fall back to it.
    // With neither present, bFound stays false and the vehicle is not set up.
    if (pfnSearch != nullptr) {
      bFound = pfnSearch(request, position);
    } else if (LandscapeMan* pLand = LandscapeMan::GetInstance()) {
      bool bAreaAboveClear = false;
      // FindPlacementPosition changes the request it is given, so it works on a copy.
      PlacementRequest search = request;
      bFound = pLand->FindPlacementPosition(search, position, bAreaAboveClear, request.label);
    }
    // A vehicle that finds no place stays in the pool.
    if (!bFound) continue;
    // It faces the middle of the world; a driven vehicle lands quietly.
    pVehicle->SetUpVehicle(position,
                           position.x < 0.0f ? BaseVehicle::kFacing_Right : BaseVehicle::kFacing_Left, 0, 0);
    if (!bStaticGuns) pVehicle->SetFlag(BaseVehicle::kFlag_QuietImpact, true);
    ++m_uPlacedVehicles;
  }
}

// Places the entries that the match lists for one kind. The counts of the other kinds are set to
// 0, so at most one of the four loops runs. Sentry guns, barrels and mines are capped at their
// limits and entries beyond them are ignored; electromagnets have no cap here.
void LandscapeObjectMan::PlaceListedPayloads(int32_t iKind) {
  using LandscapeObjectManLocal::MakeParams;
  const uint32_t uSentries = iKind != PayloadEnum::kPayload_SentryGun ? 0
                             : MatchSpec::GetNumSentryGuns() < kMaxListedSentryGuns
                                 ? MatchSpec::GetNumSentryGuns()
                                 : kMaxListedSentryGuns;
  for (uint32_t i = 0; i < uSentries; ++i) {
    int32_t iTeam = -1;
    XVector2f pos;
    bool bOnGround = false;
    MatchSpec::GetSentryGun(i, &iTeam, &pos, &bOnGround);
    PayloadMan::SpawnParams params = MakeParams(PayloadEnum::kPayload_SentryGun, pos.x, pos.y);
    // Any negative team becomes -1, so -3 and -1 mean the same to the payload manager.
    params.m_OwnerTeam = iTeam < 0 ? -1 : iTeam;
    LandscapeObjectManLocal::Spawn(params, bOnGround, false, uSentries);
  }
  const uint32_t uMagnets =
      iKind == PayloadEnum::kPayload_Electromagnet ? MatchSpec::GetNumElectromagnets() : 0;
  for (uint32_t i = 0; i < uMagnets; ++i) {
    bool bAttract = false, bEverlasting = false, bOnGround = false;
    XVector2f pos;
    MatchSpec::GetElectromagnet(i, &bAttract, &bEverlasting, &pos, &bOnGround);
    PayloadMan::SpawnParams params = MakeParams(PayloadEnum::kPayload_Electromagnet, pos.x, pos.y);
    params.m_Attract = bAttract ? 1 : 0;
    params.m_Everlasting = bEverlasting ? 1 : 0;
    LandscapeObjectManLocal::Spawn(params, bOnGround, false, uMagnets);
  }
  const uint32_t uBarrels = iKind != PayloadEnum::kPayload_OilBarrel ? 0
                            : MatchSpec::GetNumOilBarrels() < kMaxListedBarrels
                                ? MatchSpec::GetNumOilBarrels()
                                : kMaxListedBarrels;
  for (uint32_t i = 0; i < uBarrels; ++i) {
    const XVector2f pos = MatchSpec::GetOilBarrelPosition(i);
    PayloadMan::SpawnParams params = MakeParams(PayloadEnum::kPayload_OilBarrel, pos.x, pos.y);
    params.m_ObjectID = MatchSpec::GetOilBarrelID(i);
    // The id is reserved before the barrel is made, and before PlaceRandomPayloads allocates ids
    // for the random barrels.
    LandscapeObjectManLocal::ReserveId(ES_Types::GAME_BARREL, params.m_ObjectID);
    LandscapeObjectManLocal::Spawn(params, MatchSpec::GetOilBarrelPlaceOnGround(i), false, uBarrels);
  }
  const uint32_t uMines = iKind != PayloadEnum::kPayload_Mine          ? 0
                          : MatchSpec::GetNumMines() < kMaxListedMines ? MatchSpec::GetNumMines()
                                                                       : kMaxListedMines;
  const bool bDuds = MatchSpec::GetAreDudMinesEnabled();
  for (uint32_t i = 0; i < uMines; ++i) {
    const XVector2f pos = MatchSpec::GetMinePosition(i);
    PayloadMan::SpawnParams params = MakeParams(PayloadEnum::kPayload_Mine, pos.x, pos.y);
    bool bDud = MatchSpec::GetMineIsDud(i);
    // A listed dud in a match without duds is reported and then placed as a normal mine, so the
    // entry is not lost.
    if (bDud && !bDuds) {
      QebAssertFailed(
          "LandscapeObjectMan", __LINE__,
          "false && \"This placed mine is marked as a dud, but duds aren't allowed in this match\"");
      bDud = false;
    }
    params.m_Dud = bDud ? 1 : 0;
    params.m_DudsAllowed = bDuds ? 1 : 0;
    params.m_ObjectID = MatchSpec::GetMineID(i);
    LandscapeObjectManLocal::ReserveId(ES_Types::GAME_MINE, params.m_ObjectID);
    LandscapeObjectManLocal::Spawn(params, MatchSpec::GetMinePlaceOnGround(i), false, uMines);
  }
}

// Makes uCount objects of one kind, drawing their random properties here and leaving the position
// to the payload manager through the random flag passed to Spawn. Sentry guns need no draw or id
// of their own here.
void LandscapeObjectMan::PlaceRandomPayloads(int32_t iKind, uint32_t uCount) {
  using LandscapeObjectManLocal::MakeParams;
  using LandscapeObjectManLocal::NewId;
  const bool bDuds = MatchSpec::GetAreDudMinesEnabled();
  for (uint32_t i = 0; i < uCount; ++i) {
    // Each object starts from its own point, 200 units apart in x: i = 3 gives (600, -2000). No
    // random number is used for it.
    PayloadMan::SpawnParams params = MakeParams(iKind, 200.0f * static_cast<float>(i), -2000.0f);
    switch (iKind) {
      case PayloadEnum::kPayload_Electromagnet:
        // One draw per magnet; 0.5 itself counts as attracting.
        params.m_Attract = QebLogicalRandomFloat() >= 0.5f ? 1 : 0;
        break;
      case PayloadEnum::kPayload_OilBarrel:
        params.m_ObjectID = NewId(ES_Types::GAME_BARREL);
        break;
      case PayloadEnum::kPayload_Mine:
      // Tank mines share the dud rules and the id pool of ordinary mines, so ids stay distinct
      // across the two kinds.
      case PayloadEnum::kPayload_TankMine:
        // Without duds no number is drawn.
        if (bDuds) params.m_Dud = m_uChanceOfDudMine >= QebLogicalRandomIndex(100) ? 1 : 0;
        params.m_DudsAllowed = bDuds ? 1 : 0;
        params.m_ObjectID = NewId(ES_Types::GAME_MINE);
        break;
      default:
        break;
    }
    LandscapeObjectManLocal::Spawn(params, false, true, uCount);
  }
}

// Places the listed crates and registers each under its event system id. The count is tested
// before the manager, so a match without crates does not report a missing crate manager.
void LandscapeObjectMan::PlaceCrates() {
  constexpr uint32_t kNoContent = 0xFFFFFFFFu;  // -1: no further content
  CrateMan* pCrates = CrateMan::GetInstance();
  const uint32_t uCount = MatchSpec::GetNumCrates();
  if (uCount == 0) return;
  if (pCrates == nullptr) {
    QebAssertFailed("LandscapeObjectMan", __LINE__, "crateManager && \"Unable to find crate manager\"");
    return;
  }
  for (uint32_t i = 0; i < uCount; ++i) {
    XVector2f pos;
    bool bOnGround = false, bVital = false, bIndestructible = false;
    uint32_t uType = 0, uContent = 0, uAmmo = 0;
    int32_t iAlliance = -1;
    MatchSpec::GetCrate(i, &pos, &bOnGround, &uType, &uContent, &uAmmo, &bVital, &bIndestructible,
                        &iAlliance);
    // The object type fills the upper 16 bits and the crate's id the lower 16. The mask keeps a
    // negative or large id out of the type's bits: -1 becomes 0xFFFF, and 0x10005 becomes 5. The
    // same value goes to the crate and to the registration, which must agree.
    const uint32_t uId = (static_cast<uint32_t>(ES_Types::GAME_CRATE) << 16) |
                         (static_cast<uint32_t>(MatchSpec::GetCrateID(i)) & 0xFFFFu);
    // The match's crates are in place when the round starts: silent and
    // without a parachute.
    BaseCrate* pCrate = pCrates->PlaceCrate(static_cast<int32_t>(uType), {pos.x, pos.y}, bOnGround,
                                            static_cast<int32_t>(uContent), uAmmo, bVital, true, false,
                                            bIndestructible, false, -1.0f, iAlliance, uId);
    // A full crate pool or limit: the entry is skipped.
    if (pCrate == nullptr) continue;
    // The event system finds it by its id until it leaves play.
    if (ES_System* pSystem = ES_System::GetInstance())
      pSystem->GetEntityManager().RegisterEntity(XID::FromU32(uId), pCrate);
    // Three pairs of a content and its number, starting as empty so that a pair left unwritten
    // adds nothing.
    uint32_t auExtra[6] = {kNoContent, 0, kNoContent, 0, kNoContent, 0};
    MatchSpec::GetCrateExtraContents(i, &auExtra[0], &auExtra[1], &auExtra[2], &auExtra[3], &auExtra[4],
                                     &auExtra[5]);
    // A pair counts only with both a content and a number other than 0. From {7, 2, none, 0, 4, 0}
    // only content 7 is added, with 2; content 4 is dropped for its 0.
    for (uint32_t k = 0; k < 6; k += 2)
      if (auExtra[k] != kNoContent && auExtra[k + 1] != 0)
        pCrate->AddContents(static_cast<int32_t>(auExtra[k]), static_cast<int32_t>(auExtra[k + 1]));
  }
}

// Runs the whole placement. Vehicles come first, then static guns, payloads and crates. Moving a
// step shifts the logical random numbers that later steps receive, and so changes the layout that
// a given random state produces.
void LandscapeObjectMan::PlaceLandscapeObjects() {
  m_uChanceOfDudMine = 0;
  GameOptions::GetUint("ChanceOfDudMine", m_uChanceOfDudMine);
  GameOptions::GetFloat("LandscapeObjects.StaticGuns.AvoidRadius", m_StaticGunAvoidRadius);
  GameOptions::GetFloat("LandscapeObjects.StaticGuns.DistributionMinRadius", m_StaticGunMinRadius);
  GameOptions::GetUint("LandscapeObjects.StaticGuns.AttemptsPerRadius", m_StaticGunAttempts);
  // Counts vehicles and static guns together, for this run alone.
  m_uPlacedVehicles = 0;
  PlaceRandomVehicles(false);
  PlaceRandomVehicles(true);
  // Each kind's listed objects, then its random ones.
  PlaceListedPayloads(PayloadEnum::kPayload_SentryGun);
  PlaceRandomPayloads(PayloadEnum::kPayload_SentryGun, MatchSpec::GetRandomSentryGunCount());
  PlaceListedPayloads(PayloadEnum::kPayload_Electromagnet);
  PlaceRandomPayloads(PayloadEnum::kPayload_Electromagnet, MatchSpec::GetRandomElectromagnetCount());
  PlaceListedPayloads(PayloadEnum::kPayload_OilBarrel);
  PlaceRandomPayloads(PayloadEnum::kPayload_OilBarrel, MatchSpec::GetRandomBarrelCount());
  PlaceListedPayloads(PayloadEnum::kPayload_Mine);
  PlaceRandomPayloads(PayloadEnum::kPayload_Mine, MatchSpec::GetRandomMineCount());
  // Tank mines have no listed entries, so they have only the random step. It follows the listed
  // mines, whose ids are then already reserved in the shared pool.
  PlaceRandomPayloads(PayloadEnum::kPayload_TankMine, MatchSpec::GetRandomTankMineCount());
  PlaceCrates();
}

FLOW_DATA_DEFINE_CHAIN(LandscapeObjectMan, BaseManager, m_Ld)

uint32_t LandscapeObjectMan::RestoreData(const uint8_t* pIn) {
  // The manager's own block comes first and the base class's data directly after it. The return
  // value is the total number of bytes read, which lets a derived or calling reader step past
  // them.
  FlowData::Restore(this, "LandscapeObjectMan", &m_Ld, pIn, kOwnDataSize);
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string LandscapeObjectMan::GetDataMemberName(uint32_t uOffset) {
  // Offsets follow the same layout as RestoreData: those below kOwnDataSize belong to this class,
  // and the rest are shifted down so that the base class counts from 0.
  if (uOffset < kOwnDataSize) return "LandscapeObjectMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void LandscapeObjectMan::GetChecksumText(std::string& strOut) {
  // The text of the own block goes before the base class's text, in the order of the data itself.
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
