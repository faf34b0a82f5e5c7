/*
 * Keeps a pool of payload objects per kind and lends them to whoever fires, drops or places
 * something, so a drop reuses an object instead of creating one. Initialize fills the pools and
 * gives each object a handle made of its kind and its place in the pool; the handle lookups, the
 * input lists and the snapshot check depend on that numbering. Spawn picks an object, drops and
 * resumes it, and may note its handle in the input lists. QueryPayloadPermissions later passes
 * gadget input to the noted payloads and removes those that have left play. Placement on the
 * landscape goes through the same Spawn and then moves the object to its place.
 */
#include "game/equipment/PayloadMan.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/TargetPayload.h"
#include "game/equipment/TimeBombPayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/AirStrikePayload.h"
#include "game/equipment/BazookaPayload.h"
#include "game/equipment/BulletPayload.h"
#include "game/equipment/HelicopterGunPayload.h"
#include "game/equipment/TankGunPayload.h"
#include "game/equipment/HomingMissilePayload.h"
#include "game/equipment/RagnavorPayload.h"
#include "game/equipment/DonkeyPayload.h"
#include "game/equipment/GoldenBazookaPayload.h"
#include "game/equipment/GrenadePayload.h"
#include "game/equipment/SilverGrenadePayload.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/FlameThrowerPayload.h"
#include "game/equipment/CarpetBombPayload.h"
#include "game/equipment/StinkingCarpetBombPayload.h"
#include "game/equipment/VozuzurUzadirBombWhitePayload.h"
#include "game/equipment/VozuzurUzadirBombRedPayload.h"
#include "game/equipment/VozuzurUzadirBombBluePayload.h"
#include "game/equipment/HolyHandGrenadePayload.h"
#include "game/equipment/ClusterBombPayload.h"
#include "game/equipment/ClusterFragmentPayload.h"
#include "game/equipment/BananaBombPayload.h"
#include "game/equipment/BananaFragmentPayload.h"
#include "game/equipment/SuperBananaBombPayload.h"
#include "game/equipment/SuperBananaFragmentPayload.h"
#include "game/equipment/MortarPayload.h"
#include "game/equipment/MortarFragmentPayload.h"
#include "game/equipment/DynamitePayload.h"
#include "game/equipment/BazookaPiePayload.h"
#include "game/equipment/GasGrenadePayload.h"
#include "game/equipment/ClusterBombMk2Payload.h"
#include "game/equipment/ClusterFragmentMk2Payload.h"
#include "game/equipment/PoisonedDynamitePayload.h"
#include "game/equipment/HolyMineGrenadePayload.h"
#include "game/equipment/StickyGrenadePayload.h"
#include "game/equipment/DelayedClusterBombPayload.h"
#include "game/equipment/DelayedClusterFragmentPayload.h"
#include "game/equipment/KX7BazookaPayload.h"
#include "game/equipment/MingVasePayload.h"
#include "game/equipment/MingVaseFragmentPayload.h"
#include "game/equipment/TurkeyBombPayload.h"
#include "game/equipment/StaticMortarFragmentPayload.h"
#include "game/equipment/StaticMortarPayload.h"
#include "game/equipment/OilFirePayload.h"
#include "game/equipment/StaticFlameThrowerPayload.h"
#include "game/effects/FlameMan.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/equipment/BunkerBusterPayload.h"
#include "game/equipment/DodgyPhoneBatteryPayload.h"
#include "game/equipment/PoisonPayload.h"
#include "game/equipment/TankMinePayload.h"
#include "game/equipment/SheepPayload.h"
#include "game/equipment/SheepOnARopePayload.h"
#include "game/equipment/SheepOnALongRopePayload.h"
#include "game/equipment/GoatOnARopePayload.h"
#include "game/equipment/SuperSheepPayload.h"
#include "game/equipment/SuperFlatulenceSheepPayload.h"
#include "game/equipment/OldLadyPayload.h"
#include "game/equipment/AgileOldLadyPayload.h"
#include "game/equipment/SkunkPayload.h"
#include "game/equipment/SmallMinionPayload.h"
#include "game/equipment/SmallMinion2Payload.h"
#include "game/equipment/BigMinionPayload.h"
#include "game/equipment/SheepLauncherPayload.h"
#include "game/equipment/BarbecuedSheepPayload.h"
#include "game/equipment/ElectricSheepPayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/app/GameOptions.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "game/match/ActivityMan.h"

inline constexpr GUID CLSID_PayloadMan = {0x07735AD5, 0xD0D7, 0x4141, {0x9A, 0xD4, 0x06, 0xDD, 0x47, 0x18, 0x09, 0x81}};

static const QebClassInfo s_PayloadManInfo = {"PayloadMan", 0, sizeof(PayloadMan), &CLSID_PayloadMan, &g_GameUnit,
                                              0, 0, 0, nullptr, nullptr};
XEntityClass PayloadMan::c_class(&s_PayloadManInfo, &BaseManager::c_class, &QebCreateTracked<PayloadMan>,
                                 kCategoryEntity, nullptr);

namespace PayloadManLocal {

// Takes the line from the caller, so that the report names the place of the failed check and not
// this helper. The callers go on after a report, so each of them handles the bad case itself as
// well.
void Report(int iLine, const char* pszText) { QebAssertFailed("PayloadMan", iLine, pszText); }

// Objects per kind 1..81 and whether a full pool gives up its oldest.
const PayloadMan::PoolSpec kPools[PayloadMan::kPayload_Max] = {
    {0, false}, {8, true},   {10, true}, {3, true},   {1, true},   {12, true}, {1, true},   {6, true},  {1, true},
    {15, true}, {1, true},   {3, true},  {3, true},   {1, true},   {0, false}, {64, false}, {15, true}, {1, true},
    {1, true},  {16, true},  {64, false}, {16, true}, {64, true},  {3, true},  {10, false}, {8, false}, {6, true},
    {15, true}, {1, true},   {8, false}, {1, true},   {10, true},  {1, true},  {1, true},   {1, true},  {12, true},
    {15, true}, {1, true},   {1, true},  {1, true},   {1, true},   {1, true},  {15, true},  {1, true},  {1, true},
    {1, true},  {6, true},   {1, true},  {16, false}, {8, true},   {1, true},  {10, false}, {6, true},  {1, true},
    {10, true}, {1, true},   {12, true}, {8, false},  {1, true},   {3, true},  {1, true},   {12, false}, {8, false},
    {8, true},  {1, true},   {12, true}, {2, true},   {1, true},   {2, true},  {1, true},   {7, true},  {7, true},
    {1, true},  {1, true},   {1, true},  {8, true},   {10, true},  {8, true},  {33, true},  {3, true},  {15, true},
    {64, true},
};

// Kinds that never hold a shot open, whatever their payloads do.
bool IsAlwaysSettled(int32_t iKind) {
  // 82 (kPayload_Max) belongs in this list: IsKindSettledDepth lets that value through its range
  // test and would otherwise use it as a pool index. 0 is listed too, so the empty kind is settled
  // without a look at its pool.
  static const int32_t kKinds[] = {0, 1, 2, 16, 19, 20, 21, 22, 25, 26, 29, 31, 48, 49, 52, 57, 62, 75, 76, 81, 82};
  for (const int32_t k : kKinds)
    if (k == iKind) return true;
  return false;
}

// Flame thrower, oil fire and static flame thrower. Spawn exempts these three from the physics
// entity limit.
bool IsFlameKind(int32_t iKind) { return iKind == 20 || iKind == 22 || iKind == 81; }

}  // namespace PayloadManLocal

// Kinds outside 0..81 get an empty specification. It is static because the function returns a
// reference, which must outlive the call.
const PayloadMan::PoolSpec& PayloadMan::GetPoolSpec(int32_t iKind) {
  static const PoolSpec kNone = {0, false};
  return iKind >= 0 && iKind < kPayload_Max ? PayloadManLocal::kPools[iKind] : kNone;
}

namespace PayloadManLocal {

// The kinds whose class is built, with the class that fills their pools.
// A kind missing here keeps a pool of base objects that are never dropped.
struct KindClass {
  // Compared with the pool's kind; kKindClasses is searched from the top, so with two rows for one
  // kind the first would win.
  int32_t m_Kind;
  BasePayload* (*m_pfnCreate)();
};
// Gives each class a plain function of one common type, whose address can stand in the table. The
// new object has no owner yet; CreatePayloadOfKind wraps it.
template <class T>
BasePayload* CreateKind() {
  return new T;
}
// Both the choice of class and the answer of IsKindBuilt come from this table, so one row switches
// a kind on. The row alone is not enough: the kind also needs a count above 0 in kPools, or Spawn
// refuses it for want of a pool. The order of the rows has no meaning.
const KindClass kKindClasses[] = {
    {PayloadEnum::kPayload_Poison, &CreateKind<PoisonPayload>},
    {PayloadEnum::kPayload_Mine, &CreateKind<MinePayload>},
    {PayloadEnum::kPayload_SentryGun, &CreateKind<SentryGunPayload>},
    {PayloadEnum::kPayload_SentryGunLite, &CreateKind<SentryGunLitePayload>},
    {PayloadEnum::kPayload_OilBarrel, &CreateKind<BarrelPayload>},
    {PayloadEnum::kPayload_Target, &CreateKind<TargetPayload>},
    {PayloadEnum::kPayload_UnwantedPresent, &CreateKind<TimeBombPayload>},
    {PayloadEnum::kPayload_ReallyUnwantedPresent, &CreateKind<ReallyUnwantedPresentPayload>},
    {PayloadEnum::kPayload_Electromagnet, &CreateKind<ElectromagnetPayload>},
    {PayloadEnum::kPayload_IndustrialElectromagnet, &CreateKind<IndustrialElectromagnetPayload>},
    {PayloadEnum::kPayload_TankMine, &CreateKind<TankMinePayload>},
    {PayloadEnum::kPayload_Bazooka, &CreateKind<BazookaPayload>},
    {PayloadEnum::kPayload_TankGun, &CreateKind<TankGunPayload>},
    {PayloadEnum::kPayload_HelicopterGun, &CreateKind<HelicopterGunPayload>},
    {PayloadEnum::kPayload_Bullet, &CreateKind<BulletPayload>},
    {PayloadEnum::kPayload_GoldenBazooka, &CreateKind<GoldenBazookaPayload>},
    {PayloadEnum::kPayload_Grenade, &CreateKind<GrenadePayload>},
    {PayloadEnum::kPayload_SilverGrenade, &CreateKind<SilverGrenadePayload>},
    {PayloadEnum::kPayload_FlameThrower, &CreateKind<FlameThrowerPayload>},
    {PayloadEnum::kPayload_OilFire, &CreateKind<OilFirePayload>},
    {PayloadEnum::kPayload_StaticFlameThrower, &CreateKind<StaticFlameThrowerPayload>},
    {PayloadEnum::kPayload_CarpetBomb, &CreateKind<CarpetBombPayload>},
    {PayloadEnum::kPayload_StinkingCarpetBomb, &CreateKind<StinkingCarpetBombPayload>},
    {PayloadEnum::kPayload_VozuzurUzadirBombBlue, &CreateKind<VozuzurUzadirBombBluePayload>},
    {PayloadEnum::kPayload_VozuzurUzadirBombRed, &CreateKind<VozuzurUzadirBombRedPayload>},
    {PayloadEnum::kPayload_VozuzurUzadirBombWhite, &CreateKind<VozuzurUzadirBombWhitePayload>},
    {PayloadEnum::kPayload_HolyHandGrenade, &CreateKind<HolyHandGrenadePayload>},
    {PayloadEnum::kPayload_ClusterBomb, &CreateKind<ClusterBombPayload>},
    {PayloadEnum::kPayload_ClusterFragment, &CreateKind<ClusterFragmentPayload>},
    {PayloadEnum::kPayload_BananaBomb, &CreateKind<BananaBombPayload>},
    {PayloadEnum::kPayload_BananaFragment, &CreateKind<BananaFragmentPayload>},
    {PayloadEnum::kPayload_SuperBananaBomb, &CreateKind<SuperBananaBombPayload>},
    {PayloadEnum::kPayload_SuperBananaFragment, &CreateKind<SuperBananaFragmentPayload>},
    {PayloadEnum::kPayload_Mortar, &CreateKind<MortarPayload>},
    {PayloadEnum::kPayload_MortarFragment, &CreateKind<MortarFragmentPayload>},
    {PayloadEnum::kPayload_Dynamite, &CreateKind<DynamitePayload>},
    {PayloadEnum::kPayload_BazookaPie, &CreateKind<BazookaPiePayload>},
    {PayloadEnum::kPayload_GasGrenade, &CreateKind<GasGrenadePayload>},
    {PayloadEnum::kPayload_ClusterBombMk2, &CreateKind<ClusterBombMk2Payload>},
    {PayloadEnum::kPayload_ClusterFragmentMk2, &CreateKind<ClusterFragmentMk2Payload>},
    {PayloadEnum::kPayload_PoisonedDynamite, &CreateKind<PoisonedDynamitePayload>},
    {PayloadEnum::kPayload_HolyMineGrenade, &CreateKind<HolyMineGrenadePayload>},
    {PayloadEnum::kPayload_StickyGrenade, &CreateKind<StickyGrenadePayload>},
    {PayloadEnum::kPayload_DelayedClusterBomb, &CreateKind<DelayedClusterBombPayload>},
    {PayloadEnum::kPayload_DelayedClusterFragment, &CreateKind<DelayedClusterFragmentPayload>},
    {PayloadEnum::kPayload_KX7Bazooka, &CreateKind<KX7BazookaPayload>},
    {PayloadEnum::kPayload_KX7SentryGun, &CreateKind<KX7SentryGunPayload>},
    {PayloadEnum::kPayload_MingVase, &CreateKind<MingVasePayload>},
    {PayloadEnum::kPayload_MingVaseFragment, &CreateKind<MingVaseFragmentPayload>},
    {PayloadEnum::kPayload_TurkeyBomb, &CreateKind<TurkeyBombPayload>},
    {PayloadEnum::kPayload_StaticMortar, &CreateKind<StaticMortarPayload>},
    {PayloadEnum::kPayload_StaticMortarFragment, &CreateKind<StaticMortarFragmentPayload>},
    {PayloadEnum::kPayload_AirStrike, &CreateKind<AirStrikePayload>},
    {PayloadEnum::kPayload_DemonStrike, &CreateKind<DemonStrikePayload>},
    {PayloadEnum::kPayload_HomingMissile, &CreateKind<HomingMissilePayload>},
    {PayloadEnum::kPayload_HomingClustile, &CreateKind<HomingClustilePayload>},
    {PayloadEnum::kPayload_Ragnavor, &CreateKind<RagnavorPayload>},
    {PayloadEnum::kPayload_Donkey, &CreateKind<DonkeyPayload>},
    {PayloadEnum::kPayload_AngryDonkey, &CreateKind<AngryDonkeyPayload>},
    {PayloadEnum::kPayload_Rozeveradur, &CreateKind<RozeveradurPayload>},
    {PayloadEnum::kPayload_BunkerBuster, &CreateKind<BunkerBusterPayload>},
    {PayloadEnum::kPayload_MegaBunkerBuster, &CreateKind<MegaBunkerBusterPayload>},
    {PayloadEnum::kPayload_TripleBunkerBuster, &CreateKind<TripleBunkerBusterPayload>},
    {PayloadEnum::kPayload_DodgyPhoneBattery, &CreateKind<DodgyPhoneBatteryPayload>},
    {PayloadEnum::kPayload_ChargedDodgyPhoneBattery, &CreateKind<ChargedDodgyPhoneBatteryPayload>},
    {PayloadEnum::kPayload_ElectricSheepBolt, &CreateKind<ElectricSheepBoltPayload>},
    {PayloadEnum::kPayload_Sheep, &CreateKind<SheepPayload>},
    {PayloadEnum::kPayload_SheepLauncher, &CreateKind<SheepLauncherPayload>},
    {PayloadEnum::kPayload_BarbecuedSheep, &CreateKind<BarbecuedSheepPayload>},
    {PayloadEnum::kPayload_ElectricSheep, &CreateKind<ElectricSheepPayload>},
    {PayloadEnum::kPayload_SheepOnARope, &CreateKind<SheepOnARopePayload>},
    {PayloadEnum::kPayload_SheepOnALongRope, &CreateKind<SheepOnALongRopePayload>},
    {PayloadEnum::kPayload_GoatOnARope, &CreateKind<GoatOnARopePayload>},
    {PayloadEnum::kPayload_SuperSheep, &CreateKind<SuperSheepPayload>},
    {PayloadEnum::kPayload_SuperFlatulenceSheep, &CreateKind<SuperFlatulenceSheepPayload>},
    {PayloadEnum::kPayload_OldLady, &CreateKind<OldLadyPayload>},
    {PayloadEnum::kPayload_AgileOldLady, &CreateKind<AgileOldLadyPayload>},
    {PayloadEnum::kPayload_Skunk, &CreateKind<SkunkPayload>},
    {PayloadEnum::kPayload_SmallMinion, &CreateKind<SmallMinionPayload>},
    {PayloadEnum::kPayload_SmallMinion2, &CreateKind<SmallMinion2Payload>},
    {PayloadEnum::kPayload_BigMinion, &CreateKind<BigMinionPayload>},
};

// Handed to FlowCreateTaskObject in Initialize. The class test there drops an object of another
// class, should the id ever name one.
inline constexpr GUID CLSID_FlameManClass = {0x6FF507A8, 0x83A6, 0x432E, {0x93, 0x18, 0xA7, 0x85, 0xB7, 0x01, 0x4D, 0x9D}};

// A kind without a row still gets a plain BasePayload, so its pool has its full count and its
// handles resolve; Spawn is what keeps such objects out of play.
BasePayload* CreatePooled(int32_t iKind) {
  for (const KindClass& k : kKindClasses)
    if (k.m_Kind == iKind) return k.m_pfnCreate();
  return new BasePayload;
}

}  // namespace PayloadManLocal

// Puts the raw pointer into a QebPtr at once, so that no caller has to hold an unowned object.
QebPtr<BasePayload> PayloadMan::CreatePayloadOfKind(int32_t iKind) {
  return QebPtr<BasePayload>(PayloadManLocal::CreatePooled(iKind));
}

// Asks whether the kind has a class, not whether it has objects: a kind with a row and a pool
// count of 0 is built and still cannot be spawned.
bool PayloadMan::IsKindBuilt(int32_t iKind) {
  for (const PayloadManLocal::KindClass& k : PayloadManLocal::kKindClasses)
    if (k.m_Kind == iKind) return true;
  return false;
}

// Fills a drop with neutral values; callers then overwrite what they know. The array holds x, y, x
// velocity and y velocity, in the drop's own y direction, so callers with the opposite sign must
// negate y first.
PayloadDrop::PayloadDrop(int32_t iKind, const float (&afPosVel)[4], int32_t iSimID) {
  // Has to come first, as it wipes the whole object; the lines below then set the fields whose
  // neutral value is not zero. It also bars members with constructors or virtual functions from
  // PayloadDrop.
  std::memset(this, 0, sizeof(*this));
  m_Kind = iKind;
  m_Position[0] = afPosVel[0];
  m_Position[1] = afPosVel[1];
  m_Velocity[0] = afPosVel[2];
  m_Velocity[1] = afPosVel[3];
  // -1 stands for "nobody" here, because 0 is a usable index.
  m_Launcher = m_OwnerZarn = m_OwnerTeam = m_PlacedObjectID = -1;
  m_SimulationID = iSimID;
  m_SpawnTime = -1.0f;
  m_Facing = 2;
  m_FuseTime = -1.0f;
  m_Reserved2 = 1;
  m_TakeGadgetInput = true;
  m_MagnetByte1 = 1;
  m_Reserved6 = -1;
}

// The creation time of -1 means "not given", and the two users read it differently:
// PlaceLandscapePayloadAndGet takes 0, the Spawn overload for these parameters takes the current
// logical time. The simulation id of -1 stands for the real match.
PayloadMan::SpawnParams::SpawnParams(int32_t iKind, float fX, float fY, int32_t iOwner)
    : m_Kind(iKind),
      m_fX(fX),
      m_fY(fY),
      m_Owner(iOwner),
      m_fCreationTime(-1.0f),
      m_fVelX(0.0f),
      m_fVelY(0.0f),
      m_Flags(0),
      m_SimID(-1),
      m_OwnerTeam(kNoTeam) {}

// Makes the new manager the current instance even when another one exists; that case is reported,
// but the newer object wins.
PayloadMan::PayloadMan() {
  if (c_pTheInstance != nullptr) PayloadManLocal::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Zero marks a free slot in the input lists. No payload can have handle 0, since the pools that
  // are filled start at kind 1.
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  // Payload trails follow their payload by its handle.
  EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, &BasePayload::FindFollowedPayload);
  ActivityMan::SetOwnerResolver(kActivitySource_Payload, &BasePayload::FindFollowedPayload);
}

PayloadMan::~PayloadMan() {
  // Only the current instance clears the pointer and the effects resolver, so an older manager
  // that dies late does not unhook its successor.
  if (c_pTheInstance == this) {
    c_pTheInstance = nullptr;
    EffectsMan::SetFollowResolver(EffectsMan::kFollowSource_Payload, nullptr);
  }
}

// Builds the round's state in a fixed order: flame manager, empty pools, new objects, arming
// radius, shared randoms, input lists. It can run again on the same manager, as it reuses a flame
// manager child and clears the pools before filling them.
void PayloadMan::Initialize() {
  MarkLogicalDataWritten();
  TaskObject::Initialize();
  // The flame manager comes first, so it groups the flames before they run.
  FlameMan* pFlames = nullptr;
  // Looks for a flame manager left among the children by an earlier run, so that a second one is
  // not linked beside it. The first match is kept.
  ForEachTaskChild(this, [&pFlames](TaskObject* pChild) {
    if (pFlames == nullptr && pChild->GetClass()->IsKindOf(&FlameMan::c_class)) pFlames = static_cast<FlameMan*>(pChild);
  });
  if (pFlames != nullptr) {
    pFlames->Initialize();  // a second initialisation empties the slots
  } else {
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(PayloadManLocal::CLSID_FlameManClass, "FlameMan");
    // If creation fails or gives another class, pFlames stays null. The pools are then still
    // built, and the flames are simply not registered with any manager.
    if (pObject && pObject->GetClass()->IsKindOf(&FlameMan::c_class)) {
      pFlames = static_cast<FlameMan*>(pObject.Get());
      pFlames->Initialize();
      // Linked before the pool loop adds its payloads, which gives the manager its place ahead of
      // them among the children.
      TaskMan::LinkChild(this, pFlames);
      pFlames->Initialize();
    }
  }
  // Drops the pointers of an earlier round. Kind 0 is covered here as well, but the next loop
  // starts at 1, so its pool stays empty.
  for (Pool& pool : m_Pools) {
    pool.m_Replace = false;
    pool.m_Objects.clear();
  }
  for (int32_t iKind = 1; iKind < kPayload_Max; ++iKind) {
    const PoolSpec& spec = PayloadManLocal::kPools[iKind];
    Pool& pool = m_Pools[iKind];
    pool.m_Replace = spec.m_Replace;
    // Reserves the full count up front, so the pushes below do not regrow the vector.
    pool.m_Objects.reserve(spec.m_Count);
    for (uint32_t i = 0; i < spec.m_Count; ++i) {
      QebPtr<BasePayload> p = CreatePayloadOfKind(iKind);
      // Kind and handle are set before AddChild or Initialize, because a payload with an input
      // link registers it at Initialize with its handle as owner number.
      p->SetPayloadID(iKind);
      // The sixth mine (kind 19, i = 5) gets 19 * kMaxPerPool + 5, which GetPayloadByHandle splits
      // again by division and remainder. A count in kPools must not exceed kMaxPerPool, or the
      // last handles of one kind would run into the next kind's.
      p->SetHandle(static_cast<uint32_t>(iKind) * kMaxPerPool + i);
      // Pools of kinds not built yet stay outside the task tree: their
      // objects never enter play, so their blocks could only add unchanging
      // bytes to every snapshot (hundreds of kilobytes per tick).
      if (IsKindBuilt(iKind))
        AddChild(p.Get());
      else
        p->Initialize();
      // A pooled object rests until Spawn drops and resumes it.
      p->Suspend();
      // The class test covers whatever derives from FirePayload and makes the cast valid; going by
      // kind numbers would need a change here for each new flame kind.
      if (pFlames != nullptr && p->GetClass()->IsKindOf(&FirePayload::c_class))
        pFlames->RegisterFlame(static_cast<FirePayload*>(p.Get()));
      // Pushed in the order of i, so the place in the vector equals the remainder of the handle.
      // Erasing or reordering single entries later would break the lookup by handle.
      pool.m_Objects.push_back(p);
    }
  }
  // Outside AI simulations the built kinds' payloads carry their meshes.
  uint32_t uBuilt = 0, uMeshes = 0, uNamed = 0;
  // This pass only counts for the log line below and changes no payload.
  for (int32_t iKind = 1; iKind < kPayload_Max; ++iKind)
    for (const QebPtr<BasePayload>& p : m_Pools[iKind].m_Objects) {
      if (IsKindBuilt(iKind)) ++uBuilt;
      if (p->GetPayloadMesh() != nullptr) {
        ++uMeshes;
        if (p->GetPayloadMeshName()[0] != '\0') ++uNamed;
      }
    }
  if (!IsInSimulation())
    MatchFlowLog("PayloadMan: %u of the %u pooled payloads of built kinds carry a mesh, %u of them of kinds that name one",
                 uMeshes, uBuilt, uNamed);
  // The widest arming reach of the placed kinds, for the AI's hazard map.
  m_fMaxArmedRadius = 0.0f;
  // One object stands for its whole kind, and the largest radius wins: kinds with 30, 55 and 40
  // give 55. Kinds with an empty pool yield null and are passed over.
  for (int32_t iKind = 1; iKind < kPayload_Max; ++iKind) {
    BasePayload* p = GetFirstOfKind(iKind);
    if (p != nullptr && p->GetClass()->IsKindOf(&MinePayload::c_class))
      m_fMaxArmedRadius = std::max(m_fMaxArmedRadius, static_cast<MinePayload*>(p)->GetArmRadius());
    if (p != nullptr && p->GetClass()->IsKindOf(&SentryGunPayload::c_class))
      m_fMaxArmedRadius = std::max(m_fMaxArmedRadius, static_cast<SentryGunPayload*>(p)->GetArmedRadius());
  }
  // Every machine draws the same sixteen numbers at the same point; an AI
  // simulation must not disturb the match's stream.
  for (float& f : m_Ld.m_SharedRandoms) f = IsInSimulation() ? 0.0f : QebLogicalRandomFloat();
  // The pools have just been rebuilt and nothing is in play, so no handle may survive in the lists
  // or in the two last-input fields.
  std::memset(m_Ld.m_InputList, 0, sizeof(m_Ld.m_InputList));
  std::memset(m_Ld.m_WeaponInputList, 0, sizeof(m_Ld.m_WeaponInputList));
  m_Ld.m_LastInputPayload = m_Ld.m_LastWeaponInputPayload = 0;
  m_Ld.m_RoundRandomWord = 0;
}

// Has no work of its own per step and just returns the fixed logic step. Input comes in through
// QueryPayloadPermissions instead.
float PayloadMan::LogicUpdate(float) { return TaskMan::kLogicStep; }

// Logs and resets the round's counters, then lets go of the pooled objects. Lookups by kind or
// handle give null from here until Initialize fills the pools again; old handles in the input
// lists do no harm, since GetPayloadByHandle compares the index with the pool's size.
void PayloadMan::OnRemoved() {
  MatchFlowLog("PayloadMan: the round dropped %u payloads, %u of them with a camera activity the flow waited on",
               m_uDrops, m_uFlowDrops);
  m_uDrops = m_uFlowDrops = 0;
  for (Pool& pool : m_Pools) pool.m_Objects.clear();
}

// Gives the objects really present, which is 0 before Initialize and after OnRemoved; GetPoolSpec
// gives the planned count.
uint32_t PayloadMan::GetPoolSize(int32_t iKind) const {
  return iKind >= 0 && iKind < kPayload_Max ? static_cast<uint32_t>(m_Pools[iKind].m_Objects.size()) : 0u;
}

// Includes the base objects of kinds that are not built.
uint32_t PayloadMan::GetTotalPooled() const {
  uint32_t n = 0;
  for (const Pool& pool : m_Pools) n += static_cast<uint32_t>(pool.m_Objects.size());
  return n;
}

// Returns the first object not in play, or in a full pool the one with the earliest drop time if
// the kind may replace. With drop times 12, 7 and 7 the second object is chosen, since an equal
// time does not displace the earlier find. Nothing is reserved: FindDropSpace asks only to probe
// with the object's mask, and a later call may get the same one.
BasePayload* PayloadMan::FindFreePayload(int32_t iKind) {
  if (iKind < 0 || iKind >= kPayload_Max) return nullptr;
  Pool& pool = m_Pools[iKind];
  if (pool.m_Objects.empty()) return nullptr;
  BasePayload* pOldest = nullptr;
  for (const QebPtr<BasePayload>& p : pool.m_Objects) {
    // The search ends at the first idle object, so pOldest matters only when the loop runs to its
    // end.
    if (!p->IsInPlay(true, false)) return p.Get();
    if (pOldest == nullptr || p->GetDropTime() < pOldest->GetDropTime()) pOldest = p.Get();
  }
  return pool.m_Replace ? pOldest : nullptr;
}

// Answers whether FindFreePayload would find something in a filled pool. A replacing kind can
// always give up its oldest, so its objects need no look; a kind such as the sentry gun (8
// objects, no replacing) is unavailable once all 8 are in play.
bool PayloadMan::IsKindAvailable(int32_t iKind) {
  if (iKind < 0 || iKind >= kPayload_Max) return false;
  if (m_Pools[iKind].m_Replace) return true;
  for (const QebPtr<BasePayload>& p : m_Pools[iKind].m_Objects)
    if (!p->IsInPlay(true, false)) return true;
  return false;
}

// Hands out the first pooled object for reading a kind's settings, whether or not it is in play at
// the moment. Null for a bad kind or an empty pool.
BasePayload* PayloadMan::GetPayloadTemplate(int32_t iKind) const {
  if (iKind < 0 || iKind >= kPayload_Max || m_Pools[iKind].m_Objects.empty()) return nullptr;
  return m_Pools[iKind].m_Objects.front().Get();
}

// The way into play for each drop of the real match. The checks run from the cheapest refusal to
// the choice of an object, and each refusal returns null before any payload is touched, so callers
// must expect null even for a valid kind.
BasePayload* PayloadMan::Spawn(const PayloadDrop& drop) {
  MarkLogicalDataWritten();
  // A shot simulation's drop belongs to that simulation's own pools.
  if (drop.m_SimulationID != -1) return c_pfnSimulationDrop != nullptr ? c_pfnSimulationDrop(drop) : nullptr;
  // A kind out of range or without a pool is refused before any pool is
  // looked at.
  if (drop.m_Kind <= kPayload_None || drop.m_Kind >= kPayload_Max || m_Pools[drop.m_Kind].m_Objects.empty()) {
    // 82 gets a report of its own in addition to the general one below.
    if (drop.m_Kind == kPayload_Max) PayloadManLocal::Report(__LINE__, "Enum != kPayload_Max");
    // The range is tested before the name is asked for, because GetPayloadName would raise its own
    // report for an id outside 0..82.
    const std::string strText = std::string("payload kind ") +
                                (drop.m_Kind >= 0 && drop.m_Kind <= kPayload_Max
                                     ? PayloadEnum::GetPayloadName(drop.m_Kind)
                                     : "[unknown payload]") +
                                " has no pool";
    PayloadManLocal::Report(__LINE__, strText.c_str());
    return nullptr;
  }
  // Pools of such kinds hold plain BasePayload objects, so without this test the drop would
  // succeed with the base behaviour.
  if (!IsKindBuilt(drop.m_Kind)) {
    // Never let a kind fly as another: its own logic is not here yet.
    const std::string strText =
        std::string("payload kind ") + PayloadEnum::GetPayloadName(drop.m_Kind) + " is not built yet";
    PayloadManLocal::Report(__LINE__, strText.c_str());
    return nullptr;
  }
  // Flame kinds may enter play even when the physics manager is at its entity limit; other kinds
  // are refused there. Without a physics manager the limit is not tested.
  if (!PayloadManLocal::IsFlameKind(drop.m_Kind)) {
    const PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
    if (pPhysics != nullptr && pPhysics->GetNumEntities() >= PhysicsMan::kMaxEntities) return nullptr;
  }
  // May be an object still in play when the kind replaces its oldest; the Drop below then starts
  // it anew under the same handle.
  BasePayload* p = FindFreePayload(drop.m_Kind);
  if (p == nullptr) return nullptr;
  // Dropped first and resumed second, so the payload runs only once its new state is in place.
  p->Drop(drop);
  p->Resume();
  // Notes the payload as a receiver of gadget input. The handle goes into the first zero slot;
  // when no slot is free the list stays as it is and the payload flies without an entry.
  if (drop.m_TakeGadgetInput) {
    const uint32_t uHandle = p->GetHandle();
    m_Ld.m_LastInputPayload = uHandle;
    if (uHandle != 0) {
      for (uint32_t& slot : m_Ld.m_InputList)
        if (slot == 0) {
          slot = uHandle;
          break;
        }
    }
    // Weapons are kept in a second list besides the first, with its own last entry.
    if (EquipEnum::IsWeapon(p->GetEquipID())) {
      m_Ld.m_LastWeaponInputPayload = uHandle;
      for (uint32_t& slot : m_Ld.m_WeaponInputList)
        if (slot == 0) {
          slot = uHandle;
          break;
        }
    }
  }
  return p;
}

void PayloadMan::SpawnPayload(const PayloadDrop& drop) { Spawn(drop); }
BasePayload* PayloadMan::SpawnPayloadAndGet(const PayloadDrop& drop) { return Spawn(drop); }

bool PayloadMan::PlaceLandscapePayload(const SpawnParams& params, bool bPlaceOnGround, bool bRandomPlacement,
                                       uint32_t uRandomCount) {
  return PlaceLandscapePayloadAndGet(params, bPlaceOnGround, bRandomPlacement, uRandomCount) != nullptr;
}

// Spawns at the given point and then finds the final place: random placement goes before placing
// on the ground when both are asked for. Null means that the spawn was refused or that no random
// place was found; in the second case the payload has already left play again.
BasePayload* PayloadMan::PlaceLandscapePayloadAndGet(const SpawnParams& params, bool bPlaceOnGround,
                                                     bool bRandomPlacement, uint32_t uRandomCount) {
  // The parameters carry y with the opposite sign to the drop: a placement at (120, 300) becomes a
  // drop at (120, -300). The velocity is zero, as placed objects start at rest.
  const float afPosVel[4] = {params.m_fX, -params.m_fY, 0.0f, 0.0f};
  PayloadDrop drop(params.m_Kind, afPosVel, params.m_SimID);
  drop.m_OwnerTeam = params.m_OwnerTeam;
  drop.m_PlacedObjectID = params.m_ObjectID;
  // An unset (negative) creation time becomes 0, the start of the match, and not the current time.
  drop.m_SpawnTime = params.m_fCreationTime < 0.0f ? 0.0f : params.m_fCreationTime;
  drop.m_Dud = params.m_Dud;
  drop.m_MagnetByte1 = params.m_Attract;
  drop.m_MagnetByte2 = params.m_Everlasting;
  drop.m_SettleOnDrop = params.m_PlaceOnGround;
  drop.m_FallOnDrop = params.m_ParachuteIn;
  BasePayload* pPayload = Spawn(drop);
  if (pPayload == nullptr) return nullptr;
  // The level's objects lie there from the start: nothing for the camera
  // to follow, nothing for the flow to wait on.
  pPayload->SetActivityFlag(false);
  pPayload->SetActivityInterest(Interest::kInterest_None);
  // Level events find a placed mine, barrel, magnet or target by its object
  // id.
  if (params.m_SimID == -1 && params.m_ObjectID != -1)
    if (ES_System* pEvents = ES_System::PeekInstance()) {
      // Both mine kinds share one event type. Whatever is neither a mine nor a target is
      // registered as a barrel, magnets included.
      const bool bMine = params.m_Kind == PayloadEnum::kPayload_Mine || params.m_Kind == PayloadEnum::kPayload_TankMine;
      const bool bTarget = params.m_Kind == PayloadEnum::kPayload_Target;
      const uint32_t uType = bMine ? ES_Types::GAME_MINE : bTarget ? ES_Types::GAME_TARGET : ES_Types::GAME_BARREL;
      // The type fills the upper half of the id and the object id the lower 16 bits. Object 5
      // gives (type << 16) | 5; object ids that agree in their lower 16 bits would share an entry.
      pEvents->GetEntityManager().RegisterEntity(
          XID::FromU32((uType << 16) | (static_cast<uint32_t>(params.m_ObjectID) & 0xFFFFu)), pPayload);
    }
  if (bRandomPlacement) {
    // On failure PlaceRandomly has taken the payload out of play itself, so there is nothing to
    // undo here.
    if (!PlaceRandomly(*pPayload, params.m_Kind, uRandomCount)) return nullptr;
  } else if (bPlaceOnGround) {
    const CollisionVec2 p = pPayload->GetLegacyPosition();
    // The world's lower edge with its sign turned to match the legacy position, whose y grows
    // downwards. With a lower edge of -1000, fBottom is 1000; a payload at 998.5 may still try
    // 999.5, but not 1000.5.
    const float fBottom = -DestructibleEntity::GetWorldBounds().bottom;
    float y = p.y;
    // Down one unit at a time while free, no further than the world's bottom.
    while (y + 1.0f <= fBottom && pPayload->MoveIfFreeXY(p.x, y + 1.0f)) y += 1.0f;
  }
  // Saves the motion after the payload has been moved, so the stored state is that of its final
  // place and not of the spawn point.
  if (pPayload->IsInPlay(false, false)) pPayload->SaveLastMotion();
  return pPayload;
}

// Builds a placement request by kind, lets the landscape manager find and settle a place, and
// takes the payload out of play if either step fails.
bool PayloadMan::PlaceRandomly(BasePayload& payload, int32_t iKind, uint32_t uCount) {
  LandscapeMan* pLand = LandscapeMan::GetInstance();
  LandscapeMan::PlacementParams request;
  request.pEntity = &payload;
  const char* pszLabel = "Payload Barrel/Magnet";
  float fRadius = payload.GetPlacementAvoidRadius();
  if (iKind == PayloadEnum::kPayload_Mine || iKind == PayloadEnum::kPayload_TankMine) {
    // Mines keep what would set them off, and creatures, out of their reach.
    pszLabel = "Payload Mine";
    // The cast relies on both mine kinds being filled from mine classes in kKindClasses; the
    // caller passes the kind of the payload it has just spawned.
    request.avoidMask = static_cast<MinePayload&>(payload).GetTriggerMask() | kPlaceAvoidCreatures;
  } else if (iKind == PayloadEnum::kPayload_SentryGun) {
    pszLabel = "Payload Sentry";
    request.avoidMask = kPlaceAvoidCreatures;
  } else {
    const CollisionMask* pMask = payload.GetCollisionMask();
    // A payload without a mask counts as size 0, which leaves its radius at 0.
    const int32_t iSize = pMask == nullptr ? 0 : std::max(pMask->GetWidth(), pMask->GetHeight());
    // Replaces the radius read from the payload: a mask of 20 by 30 gives 0.6 * 30 = 18.
    fRadius = 0.6f * static_cast<float>(iSize);
    request.avoidMask = kPlaceAvoidCreatures | kPlaceAvoidVehicles | kPlaceAvoidStaticGuns;
  }
  // Static guns are avoided by each kind, including mines and sentry guns, whose branches do not
  // set that bit.
  request.avoidMask |= kPlaceAvoidStaticGuns;
  // Starting value that the option may replace; the larger of this and the payload's own radius is
  // used below.
  float fOption = 10.0f;
  GameOptions::GetFloat("LandscapeObjects.StaticGuns.AvoidRadius", fOption);
  // The margin is added only to a real radius: 18 becomes 43, while 0 stays 0 and leaves the
  // choice to fOption.
  if (fRadius > 0.0f) fRadius += 25.0f;
  request.avoidRadius = std::max(fOption, fRadius);
  const CollisionRect bounds = DestructibleEntity::GetWorldBounds();
  // Half of an equal share of the world's width. For a width of 1000 and 4 objects this is 1000 /
  // 5 * 0.5 = 100. The added 1 also prevents a division by zero when the count is 0.
  request.spacingRadius = (bounds.right - bounds.left) / static_cast<float>(uCount + 1) * 0.5f;
  request.attemptsPerRadius = 100;
  CollisionVec2 found;
  bool bAreaAboveClear = false;
  // No landscape manager, no place: the object leaves play as one that found
  // no place would.
  if (pLand == nullptr || !pLand->FindPlacementPosition(request, found, bAreaAboveClear, pszLabel) ||
      !pLand->SettleEntity(payload, found.x, found.y)) {
    payload.RemoveFromPlay();
    return false;
  }
  // Read back after settling, because the payload may rest elsewhere than at the place found. The
  // sign of y is turned for SetPositionXY, so (120, 300) is stored as (120, -300).
  const CollisionVec2 at = payload.GetLegacyPosition();
  payload.SetPositionXY(at.x, -at.y);
  return true;
}

BasePayload* PayloadMan::GetFirstOfKind(int32_t iKind) {
  if (iKind < 0 || iKind >= kPayload_Max || m_Pools[iKind].m_Objects.empty()) return nullptr;
  return m_Pools[iKind].m_Objects[0].Get();
}

// Undoes the numbering from Initialize. Null for 0, for a kind of 82 or more and for an index past
// the pool's end; the payload may be out of play, so callers that care must ask IsInPlay as well.
BasePayload* PayloadMan::GetPayloadByHandle(uint32_t uHandle) {
  const uint32_t uKind = uHandle / kMaxPerPool;
  const uint32_t uIndex = uHandle % kMaxPerPool;
  if (uHandle == 0 || uKind >= static_cast<uint32_t>(kPayload_Max)) return nullptr;
  const Pool& pool = m_Pools[uKind];
  if (uIndex >= pool.m_Objects.size()) return nullptr;
  BasePayload* p = pool.m_Objects[uIndex].Get();
  // Confirms that the object at that place still carries the handle asked for, in case a pool's
  // order and its handles ever part.
  return p->GetHandle() == uHandle ? p : nullptr;
}

bool PayloadMan::IsHandleInPlay(uint32_t uHandle) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  return p != nullptr && p->IsInPlay(false, false);
}

int32_t PayloadMan::GetVisionTeam(uint32_t uHandle) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  return p != nullptr ? p->GetVisionTeam() : kNoTeam;
}

// Answers false for a payload that is gone, out of play or shows no timer, and also when its
// remaining time is -1. In that last case fTime has already been written, so callers must go by
// the return value.
bool PayloadMan::GetFuseTime(uint32_t uHandle, float& fTime) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  if (p == nullptr || !p->IsInPlay(false, false) || !p->ShowsFuseTimer()) return false;
  fTime = p->GetFuseTimeRemaining();
  return fTime != -1.0f;
}

// Writes x and y pairs without gaps and returns the number of pairs, so pXY needs room for 2 *
// uMax floats. With three payloads of which the second is out of play, the result is 2 and entries
// 0 to 3 are filled.
uint32_t PayloadMan::GetPositionsOfKind(int32_t iKind, float* pXY, uint32_t uMax) {
  if (iKind < 0 || iKind >= kPayload_Max || pXY == nullptr) return 0;
  uint32_t n = 0;
  for (const QebPtr<BasePayload>& p : m_Pools[iKind].m_Objects) {
    if (n >= uMax) break;
    if (!p->IsInPlay(false, false)) continue;
    const CollisionVec2 pos = p->GetPosition();
    pXY[2 * n] = pos.x;
    pXY[2 * n + 1] = pos.y;
    ++n;
  }
  return n;
}

// Answers for mine and sentry gun equipment from the first pooled payload of its kind. Where no
// radius can be read it returns the largest finite float, so callers must be ready for an
// unlimited reach.
float PayloadMan::GetArmedRadius(int32_t iEquip) {
  const uint32_t uKind = EquipEnum::GetPayloadID(iEquip);
  // Only reports. A kind out of range then finds no payload in GetFirstOfKind and ends at the
  // largest float.
  if (uKind >= static_cast<uint32_t>(kPayload_Max)) PayloadManLocal::Report(__LINE__, "payloadID < kPayload_Max");
  if (iEquip == EquipEnum::kEquip_Mine || iEquip == EquipEnum::kEquip_TankMine) {
    if (uKind != static_cast<uint32_t>(PayloadEnum::kPayload_Mine) &&
        uKind != static_cast<uint32_t>(PayloadEnum::kPayload_TankMine))
      PayloadManLocal::Report(__LINE__, "payloadID == kPayload_Mine || payloadID == kPayload_TankMine");
    BasePayload* p = GetFirstOfKind(static_cast<int32_t>(uKind));
    // The class is tested before the cast, since the equipment table could name a kind whose pool
    // holds another class.
    if (p != nullptr && p->GetClass()->IsKindOf(&MinePayload::c_class))
      return static_cast<MinePayload*>(p)->GetArmRadius();
    return 3.4028235e38f;
  }
  if (iEquip == EquipEnum::kEquip_SentryGun || iEquip == EquipEnum::kEquip_SentryGunLite) {
    BasePayload* p = GetFirstOfKind(static_cast<int32_t>(uKind));
    if (p != nullptr && p->GetClass()->IsKindOf(&SentryGunPayload::c_class))
      return static_cast<SentryGunPayload*>(p)->GetArmedRadius();
    return 3.4028235e38f;
  }
  PayloadManLocal::Report(__LINE__, "!\"Invalid equip passed to PayloadMan::GetArmedRadius\"");
  return 3.4028235e38f;
}

float PayloadMan::GetMaxArmedRadius() const {
  // Written as a negated comparison so that NaN is reported too. The value is returned even after
  // a report.
  if (!(m_fMaxArmedRadius > 0.0f))
    PayloadManLocal::Report(__LINE__, "m_fMaxArmedRadius > 0.0f && \"No m_fMaxArmedRadius value (missing Equip data?!\"");
  return m_fMaxArmedRadius;
}

// Looks up the equipment's payload kind and reads the first pooled object, in play or not.
// Equipment without a pooled payload gives 0.
float PayloadMan::GetExplosionRange(int32_t iEquip) {
  BasePayload* p = GetFirstOfKind(static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip)));
  return p != nullptr ? p->GetExplosionRange() : 0.0f;
}

float PayloadMan::GetMaxShockDamage(int32_t iEquip) {
  BasePayload* p = GetFirstOfKind(static_cast<int32_t>(EquipEnum::GetPayloadID(iEquip)));
  return p != nullptr ? p->GetExplosion().m_ShockDamageMax : 0.0f;
}

float PayloadMan::GetPlacementAvoidRadius(int32_t iEquip) {
  const uint32_t uKind = EquipEnum::GetPayloadID(iEquip);
  if (uKind >= static_cast<uint32_t>(kPayload_Max)) {
    PayloadManLocal::Report(__LINE__, "payloadID < kPayload_Max");
    return 0.0f;
  }
  BasePayload* p = GetFirstOfKind(static_cast<int32_t>(uKind));
  return p != nullptr ? p->GetPlacementAvoidRadius() : 0.0f;
}

// A kind is settled when none of its payloads is in play, drowning ones aside, and the same holds
// for each kind its payloads can release. If kind 8 chains kind 9, a fragment of kind 9 in play
// keeps kind 8 unsettled after the shell itself has gone.
bool PayloadMan::IsKindSettledDepth(int32_t iKind, int32_t iDepth) {
  if (PayloadManLocal::IsAlwaysSettled(iKind)) return true;
  // Unknown kinds must not hold up a shot, so they count as settled.
  if (iKind < 0 || iKind > kPayload_Max) return true;
  // A chain of kinds that names itself would never end.
  if (iDepth > kPayload_Max) return false;
  for (const QebPtr<BasePayload>& p : m_Pools[iKind].m_Objects) {
    if (p->IsInPlay(false, false) && !p->IsDrowning()) return false;
    // Idle payloads are asked for their chained kinds too, because the one that released the
    // fragments may already be back in the pool. 0 and kPayload_Max both mark an unused place.
    for (uint32_t i = 0; i < BasePayload::kMaxChainedKinds; ++i) {
      const int32_t iChained = p->GetChainedPayloadID(i);
      if (iChained == 0 || iChained == kPayload_Max) continue;
      if (!IsKindSettledDepth(iChained, iDepth + 1)) return false;
    }
  }
  return true;
}

bool PayloadMan::IsKindSettled(int32_t iKind) { return IsKindSettledDepth(iKind, 0); }

// Unlike IsKindSettled this follows no chains; it asks each payload in play directly and stops at
// the first that holds the turn.
bool PayloadMan::AnyPayloadHoldsTurnEnd() const {
  for (const Pool& pool : m_Pools)
    for (const QebPtr<BasePayload>& p : pool.m_Objects)
      if (p->IsInPlay(false, false) && p->HoldsTurnEnd()) return true;
  return false;
}

// Reaches each pooled payload, resting ones included, so a payload's handler must not assume that
// it is in play. The two notifications below work the same way.
void PayloadMan::NotifyRoundStart() {
  for (Pool& pool : m_Pools)
    for (const QebPtr<BasePayload>& p : pool.m_Objects) p->OnRoundStart();
}

void PayloadMan::NotifyRoundEnd() {
  for (Pool& pool : m_Pools)
    for (const QebPtr<BasePayload>& p : pool.m_Objects) p->OnRoundEnd();
}

void PayloadMan::NotifyTurnStart() {
  for (Pool& pool : m_Pools)
    for (const QebPtr<BasePayload>& p : pool.m_Objects) p->OnTurnStart();
}

// Marks the turn's equipment as in use for a shot that is reported by kind and not spawned here.
// The kind is only checked, not stored, and an AI simulation leaves the match's statistics alone.
void PayloadMan::NoteLegacyFire(uint32_t uPayloadKind) {
  if (uPayloadKind <= static_cast<uint32_t>(PayloadEnum::kPayload_None) ||
      uPayloadKind >= static_cast<uint32_t>(PayloadEnum::kPayload_Max)) {
    PayloadManLocal::Report(__LINE__, "payloadType > kPayload_None && payloadType < kPayload_Max");
    return;
  }
  if (IsInSimulation()) return;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(true);
}

// Passes the query to the payloads in the input lists and tidies both lists on the way. It works
// on copies, which are written back at the end, so an unchanged list need not be marked as
// written.
void PayloadMan::QueryPayloadPermissions(PayloadInputQuery& rQuery) {
  uint32_t aInput[kMaxInputPayloads];
  uint32_t aWeapon[kMaxInputPayloads];
  std::memcpy(aInput, m_Ld.m_InputList, sizeof(aInput));
  std::memcpy(aWeapon, m_Ld.m_WeaponInputList, sizeof(aWeapon));
  enum Result { kEmpty, kKept, kMoved };
  // Hands the input to a payload in play; drops an entry whose payload left
  // play, moving the following ones down.
  const auto examine = [this, &rQuery](uint32_t* pList, uint32_t i, bool bDeliver) {
    BasePayload* p = GetPayloadByHandle(pList[i]);
    // An empty slot or a handle that finds no object is left where it is; nothing is moved down
    // for it.
    if (p == nullptr) return kEmpty;
    if (p->IsInPlay(false, false)) {
      if (bDeliver) p->HandleGadgetInput(rQuery);
      return kKept;
    }
    // From {5, 7, 9, 0} with 5 out of play at index 0, the loop gives {7, 9, 9, 0}, and the line
    // after it clears the third entry: {7, 9, 0, 0}.
    uint32_t j = i;
    for (; j + 1 < kMaxInputPayloads && pList[j + 1] != 0; ++j) pList[j] = pList[j + 1];
    pList[j] = 0;
    return kMoved;
  };
  // A move keeps the index where it is, so a second bound limits the total number of rounds
  // whatever the lists contain.
  uint32_t uGuard = 0;
  for (uint32_t i = 0; i < kMaxInputPayloads && uGuard < 4 * kMaxInputPayloads; ++uGuard) {
    const Result eInput = examine(aInput, i, true);
    // The weapon list delivers only where the input list has no payload at this index; otherwise
    // it is just tidied.
    const Result eWeapon = examine(aWeapon, i, eInput == kEmpty);
    // The following entry has moved into this place and would be skipped if the index went on.
    if (eInput == kMoved || eWeapon == kMoved) continue;  // the same index again
    ++i;
  }
  // The last entry that is not zero, or 0 for an empty list, so a payload that has left play does
  // not remain recorded as the last receiver.
  const auto last = [](const uint32_t* pList) {
    uint32_t u = 0;
    for (uint32_t i = 0; i < kMaxInputPayloads; ++i)
      if (pList[i] != 0) u = pList[i];
    return u;
  };
  // Marked only where the lists or their last entries changed: the query
  // comes every tick a creature aims, mostly with nothing in play.
  SetLogical(m_Ld.m_LastInputPayload, last(aInput));
  SetLogical(m_Ld.m_LastWeaponInputPayload, last(aWeapon));
  SetLogical(m_Ld.m_InputList, aInput);
  SetLogical(m_Ld.m_WeaponInputList, aWeapon);
}

// --- the earlier form's names ---

uint32_t PayloadMan::Spawn(const SpawnParams& params) {
  // Both y values change sign on the way into the drop: position (10, 20) with velocity (3, 4)
  // becomes 10, -20, 3, -4.
  const float afPosVel[4] = {params.m_fX, -params.m_fY, params.m_fVelX, -params.m_fVelY};
  PayloadDrop drop(params.m_Kind, afPosVel, params.m_SimID);
  drop.m_OwnerZarn = params.m_Owner;
  drop.m_OwnerTeam = params.m_OwnerTeam;
  const TaskMan* pTasks = TaskMan::GetInstance();
  // Without a given time the payload counts as dropped now, which matters because FindFreePayload
  // gives up the earliest drop first. Without a task manager the time is 0.
  drop.m_SpawnTime = params.m_fCreationTime >= 0.0f ? params.m_fCreationTime
                                                     : (pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f);
  BasePayload* p = Spawn(drop);
  // 0 is never a payload's handle, so it can stand for a refused drop.
  return p != nullptr ? p->GetHandle() : 0u;
}

// False when the handle is unknown or the payload has already left play, so a second call is
// harmless. Its entry in the input lists stays until the next QueryPayloadPermissions.
bool PayloadMan::Remove(uint32_t uHandle) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  if (p == nullptr || !p->IsInPlay(false, false)) return false;
  p->RemoveFromPlay();
  return true;
}

// Counts up to the first zero slot, which relies on the lists having no gaps: Spawn fills the
// first zero, and QueryPayloadPermissions moves later entries down.
uint32_t PayloadMan::GetNumTrackedPayloads() const {
  uint32_t n = 0;
  while (n < kMaxInputPayloads && m_Ld.m_InputList[n] != 0) ++n;
  return n;
}

uint32_t PayloadMan::GetTrackedPayload(uint32_t uIndex) const {
  if (uIndex >= kMaxInputPayloads) {
    PayloadManLocal::Report(__LINE__, "(0 <= nIndex) && (nIndex < size)");
    return 0;
  }
  return m_Ld.m_InputList[uIndex];
}

// Also answers for a payload that is out of play, with whatever position the object has; ask
// IsHandleInPlay first where that matters.
bool PayloadMan::GetPayloadPosition(uint32_t uHandle, float& fX, float& fY) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  if (p == nullptr) return false;
  const CollisionVec2 pos = p->GetPosition();
  fX = pos.x;
  fY = pos.y;
  return true;
}

int32_t PayloadMan::GetPayloadTeam(uint32_t uHandle) {
  BasePayload* p = GetPayloadByHandle(uHandle);
  return p != nullptr ? p->GetOwnerTeam() : kNoTeam;
}

// --- snapshot ---

bool PayloadMan::IsValidBlock(const PayloadData& data) const {
  // Checks each entry of a list. Zero slots pass wherever they stand, since they name no payload.
  const auto listOk = [](const uint32_t* pList, uint32_t uCount) {
    for (uint32_t i = 0; i < uCount; ++i) {
      const uint32_t u = pList[i];
      if (u == 0) continue;
      const uint32_t uKind = u / kMaxPerPool;
      if (uKind == 0 || uKind >= static_cast<uint32_t>(kPayload_Max)) return false;
      // Measured against the planned pool sizes and not the live pools. For the sentry gun (kind
      // 25, 8 objects) index 7 passes and index 8 does not; a kind with a count of 0 accepts no
      // handle.
      if (u % kMaxPerPool >= PayloadManLocal::kPools[uKind].m_Count) return false;
    }
    return true;
  };
  if (!listOk(data.m_InputList, kMaxInputPayloads) || !listOk(data.m_WeaponInputList, kMaxInputPayloads))
    return false;
  // The two single handles go through the same test as a list of two.
  const uint32_t aLast[2] = {data.m_LastInputPayload, data.m_LastWeaponInputPayload};
  if (!listOk(aLast, 2)) return false;
  // The negated comparison refuses NaN as well. The round's random word is not tested, as each bit
  // pattern is a possible value.
  for (const float f : data.m_SharedRandoms)
    if (!(f >= 0.0f && f <= 1.0f)) return false;
  return true;
}

// Puts this class's own block in front of the base manager's. RestoreData and GetDataMemberName
// below must keep that order.
FLOW_DATA_DEFINE_CHAIN(PayloadMan, BaseManager, m_Ld)

uint32_t PayloadMan::RestoreData(const uint8_t* pIn) {
  // Copied into a local first, so that the check reads a proper object whatever the alignment of
  // pIn, and m_Ld stays untouched if the block is refused.
  PayloadData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A block from outside is used only when every handle names a pooled
  // payload and every shared random lies in [0, 1]; else it is refused whole.
  if (IsValidBlock(incoming))
    FlowData::Restore(this, "PayloadMan", &m_Ld, pIn, kOwnDataSize);
  else
    PayloadManLocal::Report(__LINE__, "0 && \"restored PayloadMan block refused\"");
  // The base part is restored even after a refusal, and the full size is returned either way, so
  // the reader stays in step with the data that follows.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

// Offsets below kOwnDataSize lie in this class's block; larger ones are reduced by that size and
// passed to the base, which counts from its own start.
std::string PayloadMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "PayloadMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

// Own text first and base text second, in the order of the blocks in the snapshot.
void PayloadMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
