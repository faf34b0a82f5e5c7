/*
 * Gives crafting ingredients to the team that collects the crate. OnCollected rolls for each
 * ingredient in the contents, adds the winners to the team's stock, and shows them on the HUD and
 * in the commentary where the team is local. It does not play the pickup sound itself but marks it
 * in m_CogLd, and the next LogicUpdate outside a simulation plays it and clears the mark. That
 * block is also registered, restored and checksummed ahead of the base crate's data.
 */
#include "game/vehicles/CogCrate.h"

#include <cstdio>
#include <cstring>

#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gui/GuiText.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateContentList.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"

static const QebClassInfo s_CogCrateInfo = {"CogCrate", 0, sizeof(CogCrate), &CLSID_CogCrate, &g_GameUnit,
                                            0,          0, 0,                nullptr,         nullptr};
XEntityClass CogCrate::c_class(&s_CogCrateInfo, &BaseCrate::c_class, &QebCreateTracked<CogCrate>, kCategoryEntity,
                               nullptr);

namespace CogCrateLocal {

constexpr const char* kPickupSounds[4] = {"Zarns/HUD/Crafting_Pickup_Sauce", "Zarns/HUD/Crafting_Pickup_Paste",
                                          "Zarns/HUD/Crafting_Pickup_Seeds", "Zarns/HUD/Crafting_Pickup_Tears"};
constexpr const char* kTextKeys[4] = {"FE.Crafting.Sauce", "FE.Crafting.Paste", "FE.Crafting.Seeds",
                                      "FE.Crafting.Tears"};

// Whether the team's pickups are shown here: not for computer teams, nor,
// online, for players on other machines.
bool ShowsPickups(int32_t iTeam) {
  // A negative team means no collector team. It must be caught before the casts below turn it into
  // a huge index.
  if (iTeam < 0) return false;
  if (MatchSpec::IsAlive() && MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) return false;
  return NetSetup::IsUserLocal(static_cast<uint32_t>(iTeam));
}

}  // namespace CogCrateLocal

CogCrate::CogCrate() {
  std::memset(&m_CogLd, 0, sizeof(m_CogLd));
  m_CogLd.m_SoundType = -1;
}

void CogCrate::Initialize() {
  BaseCrate::Initialize();
  m_CogLd.m_SoundPending = 0;
  m_CogLd.m_SoundType = -1;
}

float CogCrate::LogicUpdate(float fLogicalTime) {
  const float fNext = BaseCrate::LogicUpdate(fLogicalTime);
  if (!IsInSimulation() && m_CogLd.m_SoundPending != 0) {
    const int32_t t = m_CogLd.m_SoundType;
    // The type indexes a table of four sounds, and -1 stands for none. The mark is cleared either
    // way, so a bad type is not tried again.
    if (t >= 0 && t < 4) {
      const auto p = GetPosition();
      SoundMan::PlaySoundAt(CogCrateLocal::kPickupSounds[t], XVector2f{p.x, p.y});
    }
    m_CogLd.m_SoundPending = 0;
  }
  return fNext;
}

void CogCrate::AddContents(int32_t iContent, int32_t iAmount) {
  // Negative amounts become 0 before the cast. Equal minimum and maximum then make the amount
  // fixed, and weight 100 makes the roll in OnCollected certain.
  const uint32_t uAmount = iAmount > 0 ? static_cast<uint32_t>(iAmount) : 0u;
  m_Contents.SetWeight(iContent, 100);
  m_Contents.SetAmountRange(iContent, uAmount, uAmount);
}

void CogCrate::OnCollected(DestructibleEntity* pCreature) {
  const int32_t iTeam = pCreature != nullptr ? pCreature->GetTeamIndex() : -1;
  uint32_t uGiven = 0;
  // Each ingredient is rolled on its own, so one crate can give several kinds or none at all.
  for (CrateContentList::ID i = CrateContentList::kFirstIngredient; i < CrateContentList::kFirstVehicle; ++i) {
    const uint32_t w = m_Contents.GetWeight(i);
    uint32_t uMin = 1, uMax = 1;
    m_Contents.GetAmountRange(i, uMin, uMax);
    // A list holding just this ingredient lets Pick choose an amount within its range without the
    // others competing.
    CrateContentList one;
    one.SetWeight(i, w);
    one.SetAmountRange(i, uMin, uMax);
    CrateContentList::ID id = 0;
    uint32_t uAmount = 0;
    one.Pick(id, uAmount);
    // Drawn even when the weight is 0, so the number of draws in this loop does not depend on the
    // weights. The draw runs from 0 to 99: weight 30 wins on 0 to 29, and weight 100 always wins.
    const uint32_t c = QebLogicalRandomIndex(100);
    if (!(c < w)) continue;
    ++uGiven;
    SetPickedContent(id);
    const int32_t t = CrateContentList::GetIngredientType(id);
    if (t < 0) continue;
    // An amount set on the crate replaces the picked one, but only for the first ingredient won.
    // With an amount of 5 and two winners, the first gives 5 and the second keeps its own pick.
    if (uGiven == 1 && GetAmount() >= 1) uAmount = static_cast<uint32_t>(GetAmount());
    if (TeamLogic* pTeams = TeamLogic::GetInstance(); pTeams != nullptr && iTeam >= 0) {
      uint32_t aCounts[TeamLogic::kIngredientTypes] = {0, 0, 0, 0};
      aCounts[t] = uAmount;
      pTeams->AddIngredients(static_cast<uint32_t>(iTeam), aCounts);
    }
    m_CogLd.m_SoundPending = 1;
    // There is room for one sound only, so when several ingredients are won the last one decides
    // which is heard.
    m_CogLd.m_SoundType = t;
    // The stock and the sound mark are already set by now. Only the HUD and commentary are skipped
    // for teams not shown here, so logical state does not differ between machines.
    if (!CogCrateLocal::ShowsPickups(iTeam)) continue;
    const auto position = GetPosition();
    if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr)
      pHud->ShowCrateContents(id, position.x, position.y, uAmount);
    if (CommentaryMan* pCommentary = CommentaryMan::GetInstance(); pCommentary != nullptr) {
      Gui::Text text(
          GuiTextLib::GetText(uAmount >= 255 ? "Com.Crate.Collected_Infinite" : "Com.Crate.Collected").c_str());
      text.ReplaceToken("Equip", GuiTextLib::GetText(CogCrateLocal::kTextKeys[t]).c_str());
      char szQuantity[16];
      std::snprintf(szQuantity, sizeof(szQuantity), "%u", uAmount);
      text.ReplaceToken("Quantity", szQuantity);
      pCommentary->AddMessage(XString(text.c_str()), false);
    }
  }
  FinishCollection();
}

void CogCrate::RegisterLogicalRanges() {
  BaseCrate::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_CogLd, &m_CogLd + 1);
}

FLOW_DATA_DEFINE_CHAIN(CogCrate, BaseCrate, m_CogLd)

uint32_t CogCrate::RestoreData(const uint8_t* pIn) {
  CogData incoming;
  // Copied to a local first, so the values can be checked before any live field changes.
  std::memcpy(&incoming, pIn, kOwnDataSize);
  if (incoming.m_SoundPending > 1 || incoming.m_SoundType < -1 || incoming.m_SoundType > 3) {
    QebAssertFailed("CogCrate", __LINE__, "0 && \"restored CogCrate block refused\"");
    // Returns the size of the whole chain although nothing was restored, which keeps the reader in
    // step with the data that follows.
    return kOwnDataSize + BaseCrate::GetDataSize();
  }
  FlowData::Restore(this, "CogCrate", &m_CogLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseCrate::RestoreData(pIn + kOwnDataSize);
}

std::string CogCrate::GetDataMemberName(uint32_t uOffset) {
  constexpr uint32_t kBlocks =
      kOwnDataSize + BaseCrate::kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize;
  // Offsets inside the first four blocks all get the crate's name. Later ones go to the base class
  // with this class's own block subtracted, since the base counts from its own start.
  if (uOffset < kBlocks) return "CogCrate";
  return BaseCrate::GetDataMemberName(uOffset - kOwnDataSize);
}

void CogCrate::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseCrate::GetChecksumText(strBase);
  // The crate's own block comes before the base text, in the same order as the stored data.
  strOut = FlowData::ChecksumText(&m_CogLd, kOwnDataSize) + strBase;
}
