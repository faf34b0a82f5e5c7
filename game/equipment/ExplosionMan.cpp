/*
 * Keeps live explosions packed in the first m_Count slots and takes each through its stages.
 * AddExplosion fills the next slot and starts what is seen, heard and felt at once; LogicUpdate
 * counts the slot down, applies it through c_pfnApply and later removes it. RemoveExplosion closes
 * the gap with the last entry, so a slot index holds only until the next removal, and
 * m_ShotSources must move in step with the list. Land damage leaves through NetGame, returns
 * through QueueLandDamage and waits in m_LandQueue for the next LogicUpdate. Code that changes
 * m_Ld during play has to call MarkLogicalDataWritten.
 */
#include "game/equipment/ExplosionMan.h"

#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/LogicalData.h"
#include "game/netplay/NetGame.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_ExplosionMan = {
    0x6DA5BF8A, 0x5999, 0x4FCE, {0xAF, 0xC3, 0xDB, 0xED, 0xB8, 0x30, 0x7C, 0xFB}};

static const QebClassInfo s_ExplosionManInfo = {"ExplosionMan", 0, sizeof(ExplosionMan), &CLSID_ExplosionMan,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ExplosionMan::c_class(&s_ExplosionManInfo, &BaseManager::c_class, &QebCreateTracked<ExplosionMan>,
                                   kCategoryEntity, nullptr);

namespace ExplosionManLocal {

// 'Pos2' as the trackable queries spell it (first letter in the low byte).
constexpr uint32_t kPos2 = 0x32736F50u;

void Report(int iLine, const char* pszText) { QebAssertFailed("ExplosionMan", iLine, pszText); }

float LogicalTime() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}

// Rapid-fire tools shake the camera on every shot: a remote player's
// stream of them would shake this machine's camera without pause.
bool IsRapidFireEquip(int32_t iEquip) {
  return iEquip == 26 || iEquip == 59 || iEquip == 6 || iEquip == 86 || iEquip == 51;
}

// The network game's land-damage queue: every event, made here or received,
// is inserted into the manager's ordered queue.
void QueueLandDamage(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength,
                     bool bOverride) {
  // The coordinates arrive as unsigned 16-bit values and are read back as signed ones: 65533
  // becomes -3. Without a manager the event is dropped.
  ExplosionMan* pMan = ExplosionMan::GetInstance();
  if (pMan == nullptr) return;
  LandDamageEvent event;
  event.m_Order = uOrder;
  event.m_X = static_cast<int16_t>(uX);
  event.m_Y = static_cast<int16_t>(uY);
  event.m_Radius = uRadius;
  event.m_Strength = uStrength;
  event.m_OverrideIndestructible = bOverride ? 1 : 0;
  event.m_Pad = 0;
  pMan->AddLandDamageEvent(event);
}

}  // namespace ExplosionManLocal

// With a null hook LogicUpdate still marks explosions as applied and lets them expire, but they
// reach no entity.
void ExplosionMan::SetApplyHook(ApplyHook pfnApply) { c_pfnApply = pfnApply; }
// With a null hook a simulation's explosion is swallowed: AddExplosion still answers true and
// leaves the list alone.
void ExplosionMan::SetSimulationHook(SimulationHook pfnApply) { c_pfnSimulation = pfnApply; }

// The registered function looks the manager up on each call, so it may be installed before a
// manager exists and stays usable when one is replaced. pfnLog may be null.
void ExplosionMan::InstallStartUpHooks(void (*pfnLog)(const char* pszLine)) {
  NetGame::SetLandDamageQueue(&ExplosionManLocal::QueueLandDamage);
  if (pfnLog != nullptr) pfnLog(WS_DestructionManager::kLeastFormLine);
}

// One instance is expected at a time. A second one is reported, then takes over as the instance
// that GetInstance answers.
ExplosionMan::ExplosionMan() {
  if (c_pTheInstance != nullptr) ExplosionManLocal::Report(__LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // Explosions own their activities as the manager and their slot.
  ActivityMan::SetOwnerResolver(kActivitySource_Explosion,
                                [](uint32_t) -> Trackable* { return ExplosionMan::GetInstance(); });
  for (ExplosionEntry& e : m_Ld.m_List) ResetEntry(e);
  m_Ld.m_Count = m_Ld.m_Reserved0 = m_Ld.m_Serial = m_Ld.m_Reserved1 = 0;
}

ExplosionMan::~ExplosionMan() {
  // Only the current instance clears the pointer, so destroying an older manager late does not
  // unhook the newer one.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Returns a slot to its free state, padding included: the list is hashed and copied as raw bytes,
// so stale padding would make two equal lists differ.
void ExplosionMan::ResetEntry(ExplosionEntry& entry) {
  entry.m_Activity = -1;
  entry.m_ExpiryTime = 0.0f;
  entry.m_ApplyDelay = 0;
  entry.m_Desc = ExplosionDesc();
  entry.m_Applied = 0;
  entry.m_Pad[0] = entry.m_Pad[1] = entry.m_Pad[2] = 0;
}

// Puts the manager back to an empty round. m_ShotSources and m_LandQueue lie outside m_Ld and are
// cleared on their own. The option members get their defaults before the options are read over
// them, so an earlier round's values do not linger.
void ExplosionMan::Initialize() {
  MarkLogicalDataWritten();
  TaskObject::Initialize();
  for (ExplosionEntry& e : m_Ld.m_List) ResetEntry(e);
  m_Ld.m_Count = m_Ld.m_Reserved0 = m_Ld.m_Serial = m_Ld.m_Reserved1 = 0;
  m_LandQueue.clear();
  for (ShotSource& source : m_ShotSources) source = ShotSource();
  m_SoilCutOutDamage = 0.0f;
  m_bAllIndestructible = false;
  bool bLegacy = false;
  GameOptions::GetFloat("?SoilCutOutDamage", m_SoilCutOutDamage);
  GameOptions::GetBool("?AllIndestructableLand", m_bAllIndestructible);
  GameOptions::GetBool("?UseLegacyExplosionYOffsetMode", bLegacy);
  c_bLegacyYOffsetMode = bLegacy;
}

// The serial is raised before use, so the first handle after Initialize carries 1. It lives in
// m_Ld: a restored snapshot goes on numbering from where the snapshot stood.
ExplosionHandle ExplosionMan::NewExplosionHandle() {
  MarkLogicalDataWritten();
  return ExplosionHandle{ExplosionHandle::kMatchManager, ++m_Ld.m_Serial};
}

// Compares the range at which the shock still deals m_SoilCutOutDamage with the radius of the cut.
// A range of 30 against a gouge radius of 40 gives 0.75, and 60 against 40 is held at 1. Ranges up
// to 1 count as none. Without a gouge radius there is nothing to divide by, so the answer is
// plainly 1 or 0.
float ExplosionMan::GetCutOutStrength(const ExplosionDesc& desc) const {
  float r = desc.GetShockRangeForDamage(m_SoilCutOutDamage);
  if (r <= 1.0f) r = 0.0f;
  if (!(desc.m_LandGougeRadius > 0.0f)) return r > 0.0f ? 1.0f : 0.0f;
  const float s = r / desc.m_LandGougeRadius;
  return s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
}

// Only sends the event off; the land itself changes when the event has come back into m_LandQueue
// and LogicUpdate drains it. The position is converted first, since both the event and the heat
// hook take world coordinates.
void ExplosionMan::MakeLandDamage(const ExplosionDesc& desc, bool bOverrideIndestructible) {
  const XVector2f world = desc.GetWorldPosition();
  NetGame::MakeLandDamageEvent(world.x, world.y, desc.m_LandGougeRadius, GetCutOutStrength(desc),
                               bOverrideIndestructible);
  // The AI's influence map heats the square where land was cut.
  if (c_pfnHeat != nullptr) c_pfnHeat(world.x, world.y);
}

void ExplosionMan::StartParticleEffect(const ExplosionDesc& desc, const XVector2f& world) {
  if (desc.m_ParticleHash == 0) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  // Effects are found by the catalogue's hash of their names: the same
  // hash the description keeps.
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float afAt[2] = {world.x, world.y};
  // A result other than 0 means that nothing was queued, so neither tally moves.
  if (pEffects->SpawnTransientParticleById(static_cast<int32_t>(desc.m_ParticleHash), kEffectMode, afAt, kWhite) != 0)
    return;
  ++m_uEffectsQueued;
  // Queued and found are counted apart: a hash that the catalogue does not know raises only the
  // first tally, which shows up in the line OnRemoved logs.
  const ParticleMan* pParticles = ParticleMan::GetInstance();
  if (pParticles != nullptr && pParticles->FindEffectByHash(static_cast<int32_t>(desc.m_ParticleHash)) != nullptr)
    ++m_uEffectsFound;
}

// The order matters here: the slot is filled and its activity made while m_Count still names the
// new index, and only then is the count raised. NoteLastExplosionSource relies on the newest
// explosion being the last entry when this returns.
bool ExplosionMan::AddExplosion(const ExplosionDesc& desc) {
  MarkLogicalDataWritten();
  if (desc.m_SimulationID != ExplosionDesc::kInvalidSimID) {
    // A shot simulation's explosion: its physics only, nothing shown or cut.
    if (c_pfnSimulation != nullptr) c_pfnSimulation(desc.m_SimulationID, desc);
    return true;
  }
  if (!desc.HasHandle()) ExplosionManLocal::Report(__LINE__, "Handle.IsValid() || SimulationID != Simulation::kInvalidSimID");
  if (!desc.m_RangeSet) ExplosionManLocal::Report(__LINE__, "m_RangeSet");
  if (desc.m_Range == 0.0f) ExplosionManLocal::Report(__LINE__, "desc.GetRange() && \"Explosion range must be set\"");

  // A full list gives up slot 0. With 99 entries, removal moves entry 98 into slot 0 and leaves
  // the count at 98, so the new explosion takes slot 98. Slot 0 is therefore not always the
  // oldest.
  if (m_Ld.m_Count + 1 > kExplosionListSize) RemoveExplosion(0);
  ExplosionEntry& entry = m_Ld.m_List[m_Ld.m_Count];
  // Wipes the note left by the slot's last user; otherwise the new explosion could be logged under
  // an old payload.
  m_ShotSources[m_Ld.m_Count] = ShotSource();
  entry.m_Activity = -1;
  entry.m_ExpiryTime = ExplosionManLocal::LogicalTime() + kLifetime;
  entry.m_ApplyDelay = kApplyDelay;
  entry.m_Desc = desc;
  entry.m_Applied = 0;
  if (ActivityMan* pActivities = ActivityMan::GetInstance()) {
    // The activity is owned by slot number, and Peek answers position queries by that same number.
    // That is why RemoveExplosion must name the new owner when an entry moves.
    entry.m_Activity = pActivities->AddActivity(ActivityOwner::Of(kActivitySource_Explosion, 0, m_Ld.m_Count));
    if (entry.m_Activity != ActivityMan::kInvalidHandle) {
      pActivities->SetActivityFlag(entry.m_Activity, 1);
      pActivities->SetInterest(entry.m_Activity, desc.m_Interest);
    }
  }
  ++m_Ld.m_Count;

  const XVector2f world = desc.GetWorldPosition();
  // A shake needs some magnitude, some frequency and some duration, each tested over its parts.
  // Magnitude (0, 3), frequency (10, 0) and durations 0 and 0.5 pass, as 9, 100 and 0.5 are all
  // above 0.
  const bool bShake = desc.m_ShakeMagnitude.x * desc.m_ShakeMagnitude.x +
                              desc.m_ShakeMagnitude.y * desc.m_ShakeMagnitude.y > 0.0f &&
                      desc.m_ShakeFrequency.x * desc.m_ShakeFrequency.x +
                              desc.m_ShakeFrequency.y * desc.m_ShakeFrequency.y > 0.0f &&
                      (desc.m_ShakeDuration > 0.0f || desc.m_ShakeFadeOffDuration > 0.0f);
  if (bShake) {
    const GadgetMan* pGadgets = GadgetMan::GetInstance();
    // The tool asked about is the one GadgetMan holds now, not one kept in the description. The
    // shake is dropped only when that tool is rapid-fire and the turn is not local.
    const bool bQuiet = pGadgets != nullptr && ExplosionManLocal::IsRapidFireEquip(pGadgets->GetCurrentEquip()) &&
                        !NetGame::IsTurnRivalLocal();
    if (CameraMan* pCamera = CameraMan::GetInstance(); pCamera != nullptr && !bQuiet)
      pCamera->StartShake(desc.m_ShakeMagnitude.x, desc.m_ShakeMagnitude.y, desc.m_ShakeFrequency.x,
                          desc.m_ShakeFrequency.y, desc.m_ShakeDuration, desc.m_ShakeFadeOffDuration);
  }
  // Skipping the call also keeps the heat hook from being told, since no land is cut.
  if (!m_bAllIndestructible) MakeLandDamage(desc, false);
  ++m_uStarted;
  StartParticleEffect(desc, world);
  if (desc.m_SoundName[0] != '\0') SoundMan::PlaySoundAt(desc.m_SoundName, world);
  RumbleForExplosion(desc);
  return true;
}

void ExplosionMan::RumbleForExplosion(const ExplosionDesc& desc) {
  PadInteractionMan* pPad = PadInteractionMan::GetInstance();
  if (pPad == nullptr) return;
  const XVector2f world = desc.GetWorldPosition();
  pPad->RequestRumble(world.x, world.y, desc.m_RumbleSmall, desc.m_RumbleLarge, desc.m_RumbleDuration,
                      desc.m_RumbleDropoffStart, desc.m_RumbleDropoffEnd, -1);
}

// Cuts land without taking a slot, so there is no shake, sound or later damage to entities. The
// override gets past m_bAllIndestructible here and travels on with the event to the destruction
// manager.
void ExplosionMan::DamageLand(const ExplosionDesc& desc, bool bOverrideIndestructible) {
  if (desc.m_SimulationID != ExplosionDesc::kInvalidSimID) return;
  if (m_bAllIndestructible && !bOverrideIndestructible) return;
  MakeLandDamage(desc, bOverrideIndestructible);
}

// Removes by moving the last entry into the hole: with 5 entries, removing slot 1 brings the count
// to 4, copies entry 4 into slot 1 and resets slot 4. uIndex has to be a slot in use.
void ExplosionMan::RemoveExplosion(uint32_t uIndex) {
  MarkLogicalDataWritten();
  if (uIndex >= kExplosionListSize) {
    ExplosionManLocal::Report(__LINE__, "(Index < kExplosionListSize) && \"Explosion Index out of range\"");
    return;
  }
  if (m_Ld.m_Count == 0) return;
  --m_Ld.m_Count;
  ExplosionEntry& freed = m_Ld.m_List[uIndex];
  ActivityMan* pActivities = ActivityMan::GetInstance();
  // Must come before the slot is overwritten, because the entry holds the only handle by which its
  // activity is ended here.
  if (freed.m_Activity != -1 && pActivities != nullptr) pActivities->RemoveActivity(freed.m_Activity);
  freed.m_ExpiryTime = 0.0f;
  ExplosionEntry& last = m_Ld.m_List[m_Ld.m_Count];
  if (uIndex != m_Ld.m_Count) {
    freed = last;
    m_ShotSources[uIndex] = m_ShotSources[m_Ld.m_Count];
    // The moved explosion keeps its activity, which still names the old slot as its owner.
    if (freed.m_Activity != -1 && pActivities != nullptr)
      pActivities->SetActivityOwner(freed.m_Activity, ActivityOwner::Of(kActivitySource_Explosion, 0, uIndex));
  }
  // Serves both cases: when the last slot itself was removed, freed and last are the same entry.
  ResetEntry(last);
  m_ShotSources[m_Ld.m_Count] = ShotSource();
}

// Has to follow its AddExplosion directly, before another explosion is added or one is removed, as
// it labels whatever entry is last.
void ExplosionMan::NoteLastExplosionSource(int32_t iTeam, int32_t iEquip, bool bChained) {
  if (m_Ld.m_Count == 0 || m_Ld.m_Count > kExplosionListSize) return;
  const ExplosionEntry& entry = m_Ld.m_List[m_Ld.m_Count - 1];
  ShotSource& source = m_ShotSources[m_Ld.m_Count - 1];
  source.bSet = true;
  source.iTeam = iTeam;
  source.iEquip = iEquip;
  source.bChained = bChained;
  source.iCause = entry.m_Desc.m_Cause;
  source.fX = entry.m_Desc.m_X;
  source.fY = entry.m_Desc.m_Y;
}

bool ExplosionMan::ShotSource::Matches(const ExplosionDesc& desc) const {
  // Exact float comparison is right here because fX and fY were copied from the same description.
  // If the entry has been moved or replaced since, the match fails and the log line is left out.
  return bSet && iCause == desc.m_Cause && fX == desc.m_X && fY == desc.m_Y;
}

void ExplosionMan::LogShot(const ShotSource& source, int32_t iDamage) {
  const char* pszEquip = EquipEnum::GetEquipName(source.iEquip);  // never null
  MatchFlowLog("ExplosionMan: team %d's %s payload (%s) landed and exploded: %d damage to creatures", source.iTeam,
               source.bChained ? "chained"
                               : GadgetMan::GetKindName(static_cast<int32_t>(EquipEnum::GetGadgetType(source.iEquip))),
               pszEquip, iDamage);
}

// Keeps the queue sorted and stable: with orders 3, 5, 5 waiting, a new 5 goes last and a new 4
// goes behind the 3. Offline, where each order is 0, events stay in the order they came.
void ExplosionMan::AddLandDamageEvent(const LandDamageEvent& event) {
  const int16_t iOrder = static_cast<int16_t>(event.m_Order);
  auto it = m_LandQueue.begin();
  while (it != m_LandQueue.end() && static_cast<int32_t>(it->m_Order) <= iOrder) ++it;
  m_LandQueue.insert(it, event);
}

float ExplosionMan::LogicUpdate(float) {
  // Queued explosions are applied, counted down and expired here.
  if (m_Ld.m_Count != 0) MarkLogicalDataWritten();
  // m_Count is read afresh on each pass, so an explosion appended by the apply hook is met later
  // in this same loop and has its first countdown step at once. Counting goes 2 to 1, 1 to 0, then
  // apply.
  for (uint32_t i = 0; i < m_Ld.m_Count; ++i) {
    ExplosionEntry& e = m_Ld.m_List[i];
    if (e.m_Applied) continue;
    if (e.m_ApplyDelay == 0) {
      if (c_pfnApply != nullptr) {
        // Copied first: applying may start further explosions.
        const ShotSource source = m_ShotSources[i];
        const bool bFromShot = source.Matches(e.m_Desc);
        const int32_t iDamage = c_pfnApply(e.m_Desc);
        if (bFromShot) LogShot(source, iDamage);
      }
      e.m_Applied = 1;
    } else {
      --e.m_ApplyDelay;
    }
  }
  const float fTime = ExplosionManLocal::LogicalTime();
  for (uint32_t i = 0; i < m_Ld.m_Count; ++i)
    if (m_Ld.m_List[i].m_ExpiryTime > 0.0f && fTime >= m_Ld.m_List[i].m_ExpiryTime) RemoveExplosion(i);
  // Drained after the apply loop, so events that returned during it are cut in this update too.
  // Without a world the events are dropped, as the queue is cleared either way.
  if (!m_LandQueue.empty()) {
    WS_System* pWorld = WS_System::PeekInstance();
    for (const LandDamageEvent& ev : m_LandQueue) {
      if (pWorld == nullptr) break;
      // Event coordinates are whole units, so the half aims at the middle of the unit: 120 becomes
      // 120.5. A strength of 65535 turns back into 1.
      pWorld->GetDestructionManager().Add(fTime, static_cast<float>(ev.m_X) + 0.5f,
                                                    static_cast<float>(ev.m_Y) + 0.5f, 0.0f,
                                                    static_cast<float>(ev.m_Radius),
                                                    static_cast<float>(ev.m_Strength) / 65535.0f,
                                                    ev.m_OverrideIndestructible != 0);
    }
    m_LandQueue.clear();
  }
  return TaskMan::kLogicStep;
}

float ExplosionMan::GraphicalUpdate(float) { return TaskMan::kLogicStep; }

void ExplosionMan::OnRemoved() {
  MatchFlowLog("ExplosionMan: the round started %u explosions, %u particle effects queued, %u of them found in the "
               "catalogue",
               m_uStarted, m_uEffectsQueued, m_uEffectsFound);
  // The manager outlives the round, so the tallies start again from 0 for the next one.
  m_uStarted = m_uEffectsQueued = m_uEffectsFound = 0;
}

// A bad index still writes (0, 0), so the caller's query does not keep an old value.
void ExplosionMan::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  if (uFourCC != ExplosionManLocal::kPos2) return;
  if (uArgument >= m_Ld.m_Count) {
    ExplosionManLocal::Report(__LINE__, "!\"OUT-OF-BOUNDS uSubIndex given to GetExplosionPosition!\"");
    query.SetVector2(0.0f, 0.0f);
    return;
  }
  const XVector2f world = m_Ld.m_List[uArgument].m_Desc.GetWorldPosition();
  query.SetVector2(world.x, world.y);
}

// The note in m_ShotSources keeps the old epicentre, so an explosion moved from here no longer
// matches it and is not logged as a payload's.
void ExplosionMan::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t uArgument) {
  MarkLogicalDataWritten();
  if (uFourCC != ExplosionManLocal::kPos2) return;
  if (uArgument >= m_Ld.m_Count) {
    ExplosionManLocal::Report(__LINE__, "!\"OUT-OF-BOUNDS uSubIndex given to SetExplosionPosition!\"");
    return;
  }
  m_Ld.m_List[uArgument].m_Desc.m_X = query.m_Value[0];
  m_Ld.m_List[uArgument].m_Desc.m_Y = query.m_Value[1];
}

// The limits follow from what LogicUpdate does with the block: a count above 99 would run past the
// list, and a negative delay would count down without meeting 0, so that explosion would not be
// applied. Delay, activity, applied flag and sound name are checked in all 99 slots, the
// description's flags only in slots in use.
bool ExplosionMan::IsValidBlock(const uint8_t* pBlock) {
  // Read field by field from the raw bytes: a flag byte other than 0 or 1
  // must not be loaded as a bool.
  const auto u32 = [pBlock](size_t uAt) {
    uint32_t v;
    std::memcpy(&v, pBlock + uAt, 4);
    return v;
  };
  const uint32_t uCount = u32(offsetof(ExplosionData, m_Count));
  if (uCount > kExplosionListSize) return false;
  for (uint32_t i = 0; i < kExplosionListSize; ++i) {
    const size_t uEntry = i * sizeof(ExplosionEntry);
    const int32_t iActivity = static_cast<int32_t>(u32(uEntry + offsetof(ExplosionEntry, m_Activity)));
    const int32_t iDelay = static_cast<int32_t>(u32(uEntry + offsetof(ExplosionEntry, m_ApplyDelay)));
    if (pBlock[uEntry + offsetof(ExplosionEntry, m_Applied)] > 1 || iDelay < 0 || iDelay > kApplyDelay ||
        iActivity < -1)
      return false;
    const size_t uDesc = uEntry + offsetof(ExplosionEntry, m_Desc);
    if (i < uCount) {
      for (const size_t uFlag : {offsetof(ExplosionDesc, m_RangeSet), offsetof(ExplosionDesc, m_LimitDamage),
                                 offsetof(ExplosionDesc, m_DegradeDamage), offsetof(ExplosionDesc, m_ZarnFlag),
                                 offsetof(ExplosionDesc, m_ZarnReacted)})
        if (pBlock[uDesc + uFlag] > 1) return false;
    }
    // The name is used as a C string, so a terminator must lie within its own array.
    if (std::memchr(pBlock + uDesc + offsetof(ExplosionDesc, m_SoundName), 0, ExplosionDesc::kMaxNameLen + 1) ==
        nullptr)
      return false;
  }
  return true;
}

FLOW_DATA_DEFINE_CHAIN(ExplosionMan, BaseManager, m_Ld)

uint32_t ExplosionMan::RestoreData(const uint8_t* pIn) {
  // A block from outside is used only whole and sound: a bad count, flag
  // or delay keeps the current list.
  if (IsValidBlock(pIn)) FlowData::Restore(this, "ExplosionMan", &m_Ld, pIn, kOwnDataSize);
  // The size is counted even when the block was refused, so the base class reads from its own
  // offset.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

// Offsets run through this class's data first: 0 to 23379 are the list (99 x 236 + 16 bytes), and
// 23380 is the base class's byte 0.
std::string ExplosionMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ExplosionMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void ExplosionMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
