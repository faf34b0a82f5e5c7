/*
 * Turns weapon hot keys, choices from the weapons panel, network selections and replayed
 * selections into equip requests to the current creature. Weapons are grouped in eight sections,
 * one per input channel; a cursor of section and column in the logical block remembers where
 * cycling stands. Input events only collect in the block, and LogicUpdate acts on them once per
 * tick, after rebuilding the crafted section. The same sections drive the keyboard lighting, which
 * shows for each section's keys whether the current or local team can use a weapon from it.
 */
#include "game/world/LegacyWeapons.h"

#include <cstring>
#include <string>

#include "common/worldsystem/WS_System.h"
#include "game/audio/ChromaEffect.h"
#include "game/audio/ChromaEffectData.h"
#include "game/audio/ChromaHardwareData.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/input/InputBinder.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

static const QebClassInfo s_LegacyWeaponsInfo = {
    "LegacyWeapons", 0, sizeof(LegacyWeapons), &CLSID_LegacyWeapons, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LegacyWeapons::c_class(&s_LegacyWeaponsInfo, &BaseEntity::c_class, &QebCreateTracked<LegacyWeapons>,
                                    kCategoryEntity, nullptr);

namespace LegacyWeaponsLocal {

constexpr const char* kLinkKey = "LegacyWeapons";
constexpr const char* kChannelNames[LegacyWeapons::kTotalSections] = {"Weapon1", "Weapon2", "Weapon3", "Weapon4",
                                                                      "Weapon5", "Weapon6", "Weapon7", "Weapon8"};
// Sections 0..6: five weapons of the panel each, in cycling order, ending
// with "Nothing". Section 7 is the current team's crafted weapons.
constexpr int32_t kFixedSections[7][LegacyWeapons::kSectionSize] = {
    {EquipEnum::kEquip_Bazooka, EquipEnum::kEquip_Grenade, EquipEnum::kEquip_ClusterBomb, EquipEnum::kEquip_BananaBomb,
     EquipEnum::kEquip_HolyHandGrenade, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_Shotgun, EquipEnum::kEquip_Uzi, EquipEnum::kEquip_JetPack, EquipEnum::kEquip_Parachute,
     EquipEnum::kEquip_SentryGun, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_FirePunch, EquipEnum::kEquip_BaseballBat, EquipEnum::kEquip_Prod,
     EquipEnum::kEquip_Electromagnet, EquipEnum::kEquip_Girder, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_Dynamite, EquipEnum::kEquip_Mine, EquipEnum::kEquip_Sheep, EquipEnum::kEquip_SuperSheep,
     EquipEnum::kEquip_OldLady, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_AirStrike, EquipEnum::kEquip_BunkerBuster, EquipEnum::kEquip_HomingMissile,
     EquipEnum::kEquip_Donkey, EquipEnum::kEquip_Ragnavor, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_SheepOnARope, EquipEnum::kEquip_CarpetBomb, EquipEnum::kEquip_DodgyPhoneBattery,
     EquipEnum::kEquip_UnwantedPresent, EquipEnum::kEquip_VEVEvivud, EquipEnum::kEquip_Nothing},
    {EquipEnum::kEquip_NinjaRope, EquipEnum::kEquip_BlowTorch, EquipEnum::kEquip_Teleport,
     EquipEnum::kEquip_ZarnSelect, EquipEnum::kEquip_SkipGo, EquipEnum::kEquip_Nothing},
};

// The program-wide lighting tables: each section's lighting keys and the
// state it was last shown with.
struct Lighting {
  // Filled by RebuildKeyLighting from the key bindings; a section without a bound key has an empty
  // list and lights nothing.
  std::vector<uint16_t> m_Keys[LegacyWeapons::kTotalSections];
  // The computed states are 0 to 2, so the initial 3 differs from each of them and forces the
  // first update to paint all sections.
  uint8_t m_Shown[LegacyWeapons::kTotalSections] = {3, 3, 3, 3, 3, 3, 3, 3};
};
// One table shared through a function-local static: it is made on first use and outlives any
// LegacyWeapons instance.
Lighting& GetLighting() {
  static Lighting s_Lighting;
  return s_Lighting;
}

// Takes the caller's line, so that the assertion points at the check that failed and not at this
// helper.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("LegacyWeapons.cpp", iLine, pszExpression); }

// The cavern flag the landscape manager derives and writes back to the
// world information; a world without one is open.
bool IsCavernLevel() {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetWorldInfo().m_bIsCavern;
}

Zarn* CurrentZarn() {
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  return pZarns != nullptr ? pZarns->GetCurrentZarnEntity() : nullptr;
}

// Asks the current creature for the equipment; it takes it on its next
// update.
void RequestEquip(int32_t iEquip, bool bFromPlayer) {
  // The request is dropped without a message when there is no creature or it is not current. The
  // flag is true for hot keys and the panel, and false for network, replay and starting
  // selections.
  if (Zarn* pZarn = CurrentZarn(); pZarn != nullptr && pZarn->IsCurrent()) pZarn->RequestCurrentEquip(iEquip, bFromPlayer);
}

uint32_t CurrentTeam() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetCurrentTeamIndex() : BaseTurnStats::kNoTeam;
}

ChromaKeyboardKeyData* EffectKeys(ChromaMan& rChroma, int32_t iId) {
  ChromaEffect* pEffect = rChroma.FindEffect(iId);
  // The kind must be checked before the cast below, because an effect's target may be another sort
  // of hardware data.
  if (pEffect == nullptr || pEffect->GetTarget() == nullptr ||
      pEffect->GetTarget()->GetKind() != ChromaHardwareData::kKeyboardKeys)
    return nullptr;
  return static_cast<ChromaKeyboardKeyData*>(pEffect->GetTarget());
}

}  // namespace LegacyWeaponsLocal

LegacyWeapons::LegacyWeapons() : m_ChannelMap(LegacyWeaponsLocal::kChannelNames, kTotalSections) {
  if (c_pTheInstance != nullptr) QebAssertFailed("LegacyWeapons.cpp", __LINE__, "c_pTheInstance == 0");
  std::memset(&m_Ld, 0, sizeof(m_Ld));
  m_Ld.m_Input.Clear();
  // kNothing is written explicitly after the memset and does not rely on zero bytes meaning no
  // weapon.
  m_Ld.m_LastSelected = kNothing;
  for (int32_t& iEquip : m_Ld.m_Crafted) iEquip = kNothing;
  c_pTheInstance = this;
  RebuildKeyLighting();
}

LegacyWeapons::~LegacyWeapons() {
  RemoveLightingEffects();
  // The registered link carries this object's address, so it has to go before the object does.
  LogicalGuiInput::UnregisterKey(LegacyWeaponsLocal::kLinkKey);
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

LegacyWeapons* LegacyWeapons::GetInstance() {
  // The constructor sets c_pTheInstance. This path makes the object without calling Initialize, so
  // no input link is registered yet.
  if (c_pTheInstance == nullptr) {
    // Held for the program's life, like an instance the tree keeps.
    LegacyWeapons* p = new LegacyWeapons;
    p->AddRef();
    if (c_pTheInstance == nullptr) QebAssertFailed("LegacyWeapons.cpp", __LINE__, "c_pTheInstance");
  }
  return c_pTheInstance;
}

void LegacyWeapons::Initialize() {
  // The watch on the logical block lives until the function returns, so it spans the writes below
  // and any early return.
  const auto watch = WatchLogical(m_Ld);
  using namespace LegacyWeaponsLocal;
  // A later round initialises the same instance again: its link is made anew.
  LogicalGuiInput::UnregisterKey(kLinkKey);
  LogicalGuiInput::RegisterLink(
      kLinkKey, 0, [](Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
        return static_cast<LegacyWeapons*>(LogicalGuiInput::GetHandlerData(pItem))
            ->OnInput(LogicalGuiInput::Event(pEvent));
      },
      this);
  // A simulation does not attach the link to the input node. The call adds it only once, so a
  // later round does not attach it twice.
  if (!IsInSimulation()) LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Zarn, kLinkKey, 0);
  m_Ld.m_Section = 0;
  m_Ld.m_Column = 0;
  m_Ld.m_LastSelected = kNothing;
  // A panel choice left from an earlier round is dropped here, so it is not equipped in the new
  // one.
  m_PendingEquip = kNothing;
  m_Ld.m_Reserved = 0;
  m_Ld.m_HotSeat = 0;
  for (int32_t& iEquip : m_Ld.m_Crafted) iEquip = kNothing;
  // Old effects are removed first; otherwise each round would add three more and lose the ids of
  // the earlier ones.
  RemoveLightingEffects();
  AddLightingEffects();
}

void LegacyWeapons::AddLightingEffects() {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  if (pChroma == nullptr) return;
  const uint32_t aColours[3] = {kColourUsable, kColourDelayed, kColourNone};
  for (uint32_t i = 0; i < 3; ++i) {
    // The order usable, delayed, none fixes what m_EffectIds[0] to [2] mean, and UpdateLighting
    // relies on it. The key sets start empty.
    const ChromaEffect effect(ChromaSolidColorData(0, aColours[i]), ChromaKeyboardKeyData());
    m_EffectIds[i] = pChroma->AddEffect(effect);
  }
}

void LegacyWeapons::RemoveLightingEffects() {
  ChromaMan* pChroma = ChromaMan::GetInstance();
  for (int32_t& iId : m_EffectIds) {
    // An id of -1 marks no effect, so calling this twice is harmless. The ids are reset even when
    // the lighting manager is already gone.
    if (pChroma != nullptr && iId >= 0) pChroma->RemoveEffect(iId);
    iId = -1;
  }
}

void LegacyWeapons::RebuildKeyLighting() {
  using namespace LegacyWeaponsLocal;
  if (ChromaMan::GetInstance() == nullptr) return;
  Lighting& rLighting = GetLighting();
  InputBinder* pBinder = UserMan::GetInputBinder(UserMan::GetPrimaryPeep());
  const InputSource* pKeyboard = InputSystem::FindSource("Keyboard");
  for (uint32_t s = 0; s < kTotalSections; ++s) {
    // Cleared before the lookup, so a section whose lookup fails ends with no keys and does not
    // keep its old ones.
    rLighting.m_Keys[s].clear();
    std::vector<std::string> names;
    if (pBinder == nullptr || pKeyboard == nullptr ||
        FAILED(pBinder->CollectActionNames(kChannelNames[s], pKeyboard, names)))
      continue;
    for (const std::string& strName : names) {
      const uint16_t uKey = ChromaMan::GetKeyCode(strName.c_str());
      // Bound keys without a lighting code are left out.
      if (uKey != ChromaKeyboardKeyData::kNoKey) rLighting.m_Keys[s].push_back(uKey);
    }
  }
  // The key lists may have changed while the states did not, so each section is marked as not
  // shown to make the next UpdateLighting repaint.
  for (uint8_t& uShown : rLighting.m_Shown) uShown = kLight_NotShown;
}

bool LegacyWeapons::RequestWeapon(int32_t iEquip) {
  // The choice is only stored here; LogicUpdate passes it to the creature in a tick when selection
  // is open. Returns false when no instance exists to store it.
  if (c_pTheInstance == nullptr) return false;
  c_pTheInstance->SetPendingEquip(iEquip);
  QebPrintf("LegacyWeapons: the weapons panel chose %s\n", EquipEnum::GetEquipName(iEquip));
  return true;
}

int32_t LegacyWeapons::GetSectionEntry(uint32_t uSection, uint32_t uColumn) const {
  if (uSection >= kTotalSections) {
    LegacyWeaponsLocal::Report(__LINE__, "(uSectionIndex < uTotalSections) && \"Invalid section index\"");
    return kNothing;
  }
  // A column past the end reads as kNothing, the same value that ends a section, so loops can stop
  // on it without checking the column themselves.
  if (uColumn >= kSectionSize) return kNothing;
  // The last section is the only one that changes during a game; the others come from the constant
  // table.
  if (uSection == kTotalSections - 1) return m_Ld.m_Crafted[uColumn];
  return LegacyWeaponsLocal::kFixedSections[uSection][uColumn];
}

bool LegacyWeapons::OnInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  // The keys' presses stay until LogicUpdate takes them (and resets the
  // block): while a gadget is busy and selection is closed they wait, so the
  // tree's per-tick update leaves them alone.
  if (rEvent.m_Kind == LogicalGuiInput::kLogicalEvent_Update) return false;
  // The event is only recorded against its section's channel. The block holds it until
  // UpdateHotKeys has read it and LogicUpdate resets it.
  m_Ld.m_Input.OnEvent(rEvent, m_ChannelMap, "LegacyWeapons.cpp",
                       "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
  return false;
}

void LegacyWeapons::RebuildCraftedSection() {
  const auto watch = WatchLogical(m_Ld);
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const uint32_t uTeam = LegacyWeaponsLocal::CurrentTeam();
  uint32_t uCount = 0;
  if (pTeams != nullptr && uTeam != BaseTurnStats::kNoTeam) {
    for (uint32_t uSlot = 0; uSlot < TeamLogic::kMaxUpgradedWeaponTypes; ++uSlot) {
      const int32_t iEquip = pTeams->GetUpgradeSlotEquip(uTeam, uSlot);
      // Ready weapons are packed to the front, because readers stop at the first kNothing. If only
      // slots 0 and 2 are ready, their weapons land in columns 0 and 1, and the rest is filled
      // with kNothing.
      if (iEquip != kNothing && pTeams->IsUpgradeSlotReady(uTeam, uSlot)) m_Ld.m_Crafted[uCount++] = iEquip;
    }
  }
  while (uCount < kSectionSize) m_Ld.m_Crafted[uCount++] = kNothing;
}

void LegacyWeapons::UpdateLighting() {
  using namespace LegacyWeaponsLocal;
  ChromaMan* pChroma = ChromaMan::GetInstance();
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pChroma == nullptr || pTeams == nullptr || pStats == nullptr) return;
  // On a shared screen the keys show what the playing team has; in a network
  // game or while the computer plays, what the local player's team has.
  const uint32_t uCurrent = pStats->GetCurrentTeamIndex();
  // The team index is tested before the computer-player lookup, so kNoTeam is not passed on.
  const bool bOwnTeam =
      TaskMan::IsNetworkGame() || (uCurrent != BaseTurnStats::kNoTeam && MatchSpec::IsAITeam(uCurrent));
  const int32_t iOwnTeam = bOwnTeam ? UserMan::GetPeepTeam(UserMan::GetPrimaryPeep()) : -1;
  const bool bCavern = IsCavernLevel();
  Lighting& rLighting = GetLighting();
  uint8_t aStates[kTotalSections];
  bool bChanged = false;
  for (uint32_t s = 0; s < kTotalSections; ++s) {
    uint8_t uState = kLight_None;
    // Looks for the best state in the section and stops at the first usable weapon. A delayed
    // weapon sets the middle state, and only a usable one further on can replace it.
    for (uint32_t c = 0; c < kSectionSize && uState != kLight_Usable; ++c) {
      const int32_t iEquip = GetSectionEntry(s, c);
      if (iEquip == kNothing) break;
      // A weapon barred in caverns does not count, even if the team has ammunition for it.
      if (bCavern && !EquipEnum::IsEnabledInCaverns(iEquip)) continue;
      // Both stay 0 when the local player has no team, so each section then shows as having
      // nothing.
      uint8_t uAmmo = 0, uDelay = 0;
      if (!bOwnTeam) {
        uAmmo = pTeams->GetCurrentTeamAmmo(iEquip);
        uDelay = pTeams->GetCurrentTeamEquipDelay(iEquip);
      } else if (iOwnTeam >= 0) {
        uAmmo = pTeams->GetAmmo(static_cast<uint32_t>(iOwnTeam), iEquip);
        uDelay = pTeams->GetEquipDelay(static_cast<uint32_t>(iOwnTeam), iEquip);
      }
      if (uAmmo == 0) continue;
      // Reached only with ammunition left: with 2 shots and a delay of 3 the weapon counts as
      // delayed, with a delay of 0 as usable.
      uState = uDelay == 0 ? kLight_Usable : kLight_Delayed;
    }
    aStates[s] = uState;
    bChanged |= uState != rLighting.m_Shown[s];
  }
  // The effects are touched only when at least one section differs from what was last shown.
  if (!bChanged) return;
  ChromaKeyboardKeyData* apKeys[3];
  for (uint32_t i = 0; i < 3; ++i) {
    apKeys[i] = EffectKeys(*pChroma, m_EffectIds[i]);
    // All three key sets are emptied and refilled from all sections, so a key that changes state
    // does not stay in its old colour.
    if (apKeys[i] != nullptr) apKeys[i]->ClearKeys();
  }
  for (uint32_t s = 0; s < kTotalSections; ++s) {
    rLighting.m_Shown[s] = aStates[s];
    // Effects run green, orange, red; states red, orange, green.
    ChromaKeyboardKeyData* pKeys = apKeys[2 - aStates[s]];
    if (pKeys == nullptr) continue;
    for (const uint16_t uKey : rLighting.m_Keys[s]) pKeys->AddKey(uKey);
  }
  pChroma->SetDirty();
}

void LegacyWeapons::SelectFromSection(uint32_t uSection) {
  const auto watch = WatchLogical(m_Ld);
  Zarn* pZarn = LegacyWeaponsLocal::CurrentZarn();
  // The creature's own equipment is compared with the cursor, which shows whether the weapon was
  // changed by something other than this section's keys.
  const int32_t iHeld = pZarn != nullptr ? pZarn->GetCurrentEquip() : kNothing;
  // Another section, or a weapon changed some other way, starts the section
  // from its first column; a second press moves on to the next weapon.
  if (m_Ld.m_Section != uSection || GetSectionEntry(m_Ld.m_Section, m_Ld.m_Column) != iHeld) {
    m_Ld.m_Section = uSection;
    m_Ld.m_Column = 0;
  } else if (GetSectionEntry(uSection, m_Ld.m_Column) != kNothing) {
    // In section 0 with the Bazooka held at column 0, a press moves to column 1, the Grenade. From
    // column 4 the next entry is kNothing, so the cursor returns to column 0.
    ++m_Ld.m_Column;
    if (m_Ld.m_Column >= kSectionSize || GetSectionEntry(uSection, m_Ld.m_Column) == kNothing) m_Ld.m_Column = 0;
  }
  // The cursor has already moved by now, even if nothing can be equipped. If the held weapon then
  // differs from the cursor's entry, the next press starts at the first column again.
  if (pZarn == nullptr || pZarn->IsInVehicle() || pZarn->IsUsingStaticGun()) return;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iTeam = pZarn->GetTeamIndex();
  if (pTeams == nullptr || iTeam < 0) return;
  uint32_t uColumn = m_Ld.m_Column;
  bool bWrapped = false;
  // Searches forward from the cursor for an available weapon. The first kNothing sends it back to
  // column 0 and the second ends it, so an empty section or one with nothing available also
  // finishes. With the Grenade unavailable, a press from the Bazooka passes column 1 and requests
  // the ClusterBomb in column 2.
  for (;;) {
    const int32_t iEquip = GetSectionEntry(uSection, uColumn);
    if (iEquip == kNothing) {
      if (bWrapped) return;
      bWrapped = true;
      uColumn = 0;
      continue;
    }
    if (pTeams->IsEquipAvailable(static_cast<uint32_t>(iTeam), iEquip)) {
      LegacyWeaponsLocal::RequestEquip(iEquip, true);
      m_Ld.m_LastSelected = iEquip;
      // The cursor is moved to the weapon actually requested, so the next press continues from
      // there.
      m_Ld.m_Column = uColumn;
      return;
    }
    ++uColumn;
  }
}

void LegacyWeapons::UpdateHotKeys() {
  const auto watch = WatchLogical(m_Ld);
  // Several sections pressed in one tick are handled in ascending order, each issuing its own
  // request.
  for (uint32_t s = 0; s < kTotalSections; ++s)
    if ((m_Ld.m_Input.GetState(static_cast<int32_t>(s)) & 0x18) != 0) SelectFromSection(s);
}

float LegacyWeapons::LogicUpdate(float fLogicalTime) {
  const auto watch = WatchLogical(m_Ld);
  // Comes first and also runs while selection is closed, so lighting and hot keys see this tick's
  // crafted weapons.
  RebuildCraftedSection();
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // While a gadget is busy and selection is closed, keys and selections wait
  // for the tick that takes them.
  if (pStats != nullptr && pStats->IsGadgetBusy() && !pStats->IsWeaponSelectAllowed()) return TaskMan::kLogicStep;
  UpdateLighting();
  UpdateHotKeys();
  // Must follow UpdateHotKeys: resetting earlier would lose the presses, and not resetting would
  // repeat them on the next tick.
  m_Ld.m_Input.Reset();
  if (m_PendingEquip != kNothing) {
    LegacyWeaponsLocal::RequestEquip(m_PendingEquip, true);
    // Cleared after the request, so one panel choice is passed on once.
    m_PendingEquip = kNothing;
  }
  int32_t iNetEquip = kNothing;
  // Network and replay selections are requested after the local ones of the same tick and are
  // marked as not coming from the player.
  if (NetGame::TakeRemoteEquipSelection(&iNetEquip, 1)) LegacyWeaponsLocal::RequestEquip(iNetEquip, false);
  // A played-back turn repeats its recorded selections.
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) {
    int32_t iSelection = kNothing;
    if (pReplay->ReadEquip(fLogicalTime, &iSelection)) LegacyWeaponsLocal::RequestEquip(iSelection, false);
  }
  // Not reached while a busy gadget keeps selection closed, so the flag then holds its previous
  // value.
  m_Ld.m_HotSeat = pStats != nullptr && pStats->IsInHotSeatTime() ? 1 : 0;
  return TaskMan::kLogicStep;
}

void LegacyWeapons::SelectStartingWeapon(int32_t iEquip, bool bChooseFirst) {
  const auto watch = WatchLogical(m_Ld);
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) return;
  int32_t iTaken = kNothing;
  // Moves the cursor to the first place that holds the weapon. A weapon in no section leaves the
  // cursor alone but is still requested below.
  auto Find = [&](int32_t iWanted) {
    for (uint32_t s = 0; s < kTotalSections; ++s)
      for (uint32_t c = 0; c < kSectionSize; ++c)
        if (GetSectionEntry(s, c) == iWanted) {
          m_Ld.m_Section = s;
          m_Ld.m_Column = c;
          return;
        }
  };
  if (pTeams->GetCurrentTeamAmmo(iEquip) != 0 && pTeams->GetCurrentTeamEquipDelay(iEquip) == 0) {
    m_Ld.m_LastSelected = iEquip;
    Find(iEquip);
    iTaken = iEquip;
  } else if (bChooseFirst) {
    // Goes through the sections in order and takes the first weapon that allows automatic
    // selection, has ammunition and has no delay.
    for (uint32_t s = 0; s < kTotalSections && iTaken == kNothing; ++s) {
      for (uint32_t c = 0; c < kSectionSize; ++c) {
        const int32_t iEntry = GetSectionEntry(s, c);
        if (iEntry == kNothing) break;
        if (!GadgetMan::IsAutoSelectNextTurn(iEntry)) continue;
        // The cursor and last selection follow each candidate before its ammunition is checked, so
        // if none is usable they stay at the last one tried.
        m_Ld.m_LastSelected = iEntry;
        m_Ld.m_Section = s;
        m_Ld.m_Column = c;
        if (pTeams->GetCurrentTeamAmmo(iEntry) != 0 && pTeams->GetCurrentTeamEquipDelay(iEntry) == 0) {
          iTaken = iEntry;
          break;
        }
      }
    }
  }
  if (iTaken == kNothing) return;
  Zarn* pZarn = LegacyWeaponsLocal::CurrentZarn();
  // The cursor has been set even when the creature is in a vehicle or at a static gun; only the
  // request is withheld.
  if (pZarn != nullptr && !pZarn->IsInVehicle() && !pZarn->IsUsingStaticGun()) LegacyWeaponsLocal::RequestEquip(iTaken, false);
}

bool LegacyWeapons::IsValidBlock(const Data& rData) {
  // SelectFromSection uses both values to index the section tables, so both must lie inside them.
  return rData.m_Section < kTotalSections && rData.m_Column < kSectionSize;
}

uint8_t LegacyWeapons::GetShownLightState(uint32_t uSection) {
  return uSection < kTotalSections ? LegacyWeaponsLocal::GetLighting().m_Shown[uSection] : static_cast<uint8_t>(kLight_NotShown);
}

const std::vector<uint16_t>& LegacyWeapons::GetSectionKeys(uint32_t uSection) {
  // A section out of range gives section 0's keys, since the returned reference must name an
  // existing list. It stays valid, but RebuildKeyLighting changes its contents.
  return LegacyWeaponsLocal::GetLighting().m_Keys[uSection < kTotalSections ? uSection : 0];
}

FLOW_DATA_DEFINE_CHAIN(LegacyWeapons, BaseEntity, m_Ld)

uint32_t LegacyWeapons::RestoreData(const uint8_t* pIn) {
  // The section and column index the tables: a block that would read past
  // them is refused whole.
  Data incoming;
  // Starts from the current values and restores into the copy, so m_Ld is not touched until the
  // block has been checked.
  std::memcpy(&incoming, &m_Ld, sizeof(incoming));
  const uint32_t uOwn = FlowData::Restore(this, "LegacyWeapons", &incoming, pIn, kOwnDataSize);
  if (IsValidBlock(incoming)) std::memcpy(&m_Ld, &incoming, sizeof(m_Ld));
  else LegacyWeaponsLocal::Report(__LINE__, "a restored LegacyWeapons block is out of range");
  // The own size is counted even when the block was refused, so the base class still reads from
  // the right position.
  return uOwn + BaseEntity::RestoreData(pIn + uOwn);
}

std::string LegacyWeapons::GetDataMemberName(uint32_t uOffset) {
  // Names the whole own block with one label; later offsets are passed to the base, counted from
  // the end of this block.
  if (uOffset < kOwnDataSize) return "LegacyWeapons";
  return BaseEntity::GetDataMemberName(uOffset - kOwnDataSize);
}

void LegacyWeapons::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseEntity::GetChecksumText(strBase);
  // Own block first, then the base, in the same order as RestoreData reads them.
  strOut = FlowData::ChecksumText(&m_Ld, kOwnDataSize) + strBase;
}
