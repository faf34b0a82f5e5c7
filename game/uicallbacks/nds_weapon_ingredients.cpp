/*
 * Answers UI queries about weapons and utilities: which ones to list, their names and pictures,
 * what they cost in ingredients and how many have been crafted. The list primer fills the query's
 * store with equipment contexts, and the others take such a context and write text, a number or a
 * texture into the query. A context index is one more than the equipment id, so index 0 names
 * nothing. Texts and ingredient counts come from the equipment's datum, while crafted counts come
 * from a section supplied by a callback that must be set beforehand. Number and description
 * primers return 0 when they have no data; picture primers show a blank texture and still return
 * 1.
 */
#include "game/uicallbacks/nds_weapon_ingredients.h"

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "qeb/qebscript/DatumAccess.h"

namespace NDSInterface_weapon_ingredients {
namespace {

// Null until SetCraftedSectionSource is called, and crafted counts stay blank until then. It is
// called afresh for each crafted count query, so the section's pointer is not held between
// queries.
CraftedSectionSource s_pfnCraftedSection = nullptr;

// The equipment of a valid equipment context (type and index not 0), or -1.
int32_t ValidEquip(const cNDS_Query& query) {
  // Ids at or past kEquip_Max become -1 as well, so callers need just one test for a negative id
  // before using it as a table row.
  const int32_t e = NDS_PanelEquip::EquipOf(query.m_ContextID);
  return e < EquipEnum::kEquip_Max ? e : -1;
}

// The number is 0 here just as for a real count of zero; the text tells them apart, a single space
// here against "0" from SetNumber.
void SetBlankNumber(cNDS_Query& query) {
  query.m_DisplayText = " ";
  query.m_bDisplayTextLiteral = true;
  query.m_Value = 0;
}

void SetNumber(cNDS_Query& query, uint32_t n) {
  query.m_DisplayText = NDS_InGame::Printf("%u", n).c_str();
  query.m_bDisplayTextLiteral = true;
  query.m_Value = static_cast<int32_t>(n);
}

// Golden and silver rows, and the plain rows while their reward
// substitutes stand in for them.
bool IsRewardSubstitute(int32_t id) { return EquipEnum::IsRewardWeapon(id); }

// Looks up one number in the equipment's datum by its key path. There are two ways to fail:
// without a datum the field is blanked, but when the key can't be read as a number the query's
// text and value are left as they came. Both return 0.
int IngredientCount(cNDS_Query* pQuery, const char* pszKey) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t e = ValidEquip(*pQuery);
  const QebScript::Datum* pData = e >= 0 ? EquipData::GetDatum(e) : nullptr;
  if (pData == nullptr) {
    SetBlankNumber(*pQuery);
    return 0;
  }
  uint32_t n = 0;
  if (QebScript::ToNumber(pData, pszKey, n) < 0) return 0;
  SetNumber(*pQuery, n);
  return 1;
}

}  // namespace

void SetCraftedSectionSource(CraftedSectionSource pfnSource) { s_pfnCraftedSection = pfnSource; }

// Adds up the plain weapon and its reward variant, since the weapon list leaves reward rows out.
// If id 12 had variant 60, with "?e12" at 3 and "?e60" at 2, the result would be 5. An id that is
// its own variant is counted once, and an entry that can't be read counts as 0.
uint32_t CraftedCount(const QebScript::Datum& section, int32_t iEquip) {
  auto countOf = [&section](int32_t id) {
    uint32_t n = 0;
    const std::string strKey = NDS_InGame::Printf("?e%u", static_cast<unsigned>(id));
    return QebScript::ToNumber(&section, strKey.c_str(), n) < 0 ? 0u : n;
  };
  uint32_t n = countOf(iEquip);
  const int32_t iSubstitute = EquipEnum::GetRewardVariant(iEquip);
  if (iSubstitute != iEquip) n += countOf(iSubstitute);
  return n;
}

// The ID store has to be created before its list is fetched, and the list needs its room allocated
// before ids are added. The return value is the number of entries, so an empty list gives 0 just
// as a failure does.
int NDSPRIMER_WeaponList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr || !pList->Allocate(127)) return 0;
  for (int32_t id = 0; id < kListedIds; ++id)
    if (RGIsEquipEnabled(EquipEnum::GetEquipName(id)) && (EquipEnum::IsWeapon(id) || EquipEnum::IsUtility(id)) &&
        !IsRewardSubstitute(id))
      pList->Add(NDS_PanelEquip::EquipXID(id));
  return pList->GetCount();
}

int NDSPRIMER_WeaponName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  // Index 13 asks for the key of id 12. The name travels as a title token, with the display text
  // kept to a space, and a null key becomes an empty token.
  const XString key = EquipEnum::GetPromptTextKey(static_cast<int32_t>(pQuery->m_ContextID.GetIndex()) - 1);
  pQuery->m_TitleToken = key.c_str() ? key.c_str() : "";
  return 1;
}

int NDSPRIMER_WeaponIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Set first, so that a context of another type or with an index out of range keeps the blank
  // texture while the primer still returns 1.
  pQuery->SetBlankTexture();
  const uint16_t k = pQuery->m_ContextID.GetIndex();
  // Indices 1 to 126 name the table's rows; one past it keeps the blank.
  if (pQuery->m_ContextID.GetType() == ES_Types::GAME_EQUIP && k >= 1 && k <= EquipEnum::kEquip_Max)
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, EquipEnum::GetIconResourceID(k - 1)));
  return 1;
}

int NDSPRIMER_WeaponIngredientsDescription(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t e = ValidEquip(*pQuery);
  const QebScript::Datum* pData = e >= 0 ? EquipData::GetDatum(e) : nullptr;
  if (pData == nullptr) {
    pQuery->m_DisplayText = " ";
    pQuery->m_bDisplayTextLiteral = true;
    pQuery->m_TitleToken = "";
    return 0;
  }
  const char* pszKey = nullptr;
  // A datum without a readable description leaves the title token untouched, and the primer still
  // returns 1.
  if (QebScript::AsText(pData, "?Ingredients.Description", pszKey) >= 0 && pszKey != nullptr)
    pQuery->m_TitleToken = pszKey;
  return 1;
}

int NDSPRIMER_IngredientTearsOfAZarn(cNDS_Query* pQuery) {
  return IngredientCount(pQuery, "?Ingredients.TearsOfAZarn");
}
int NDSPRIMER_IngredientTumpysSpecialSauce(cNDS_Query* pQuery) {
  return IngredientCount(pQuery, "?Ingredients.TumpysSpecialSauce");
}
int NDSPRIMER_IngredientBananaBombSeeds(cNDS_Query* pQuery) {
  return IngredientCount(pQuery, "?Ingredients.BananaBombSeeds");
}
int NDSPRIMER_IngredientStickyDonkeyPaste(cNDS_Query* pQuery) {
  return IngredientCount(pQuery, "?Ingredients.StickyDonkeyPaste");
}

// Passes the context through as the result, without setting text, number or texture.
int NDSPRIMER_WeaponContextA(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}
int NDSPRIMER_WeaponContextB(cNDS_Query* pQuery) { return NDSPRIMER_WeaponContextA(pQuery); }

int NDSPRIMER_CraftedWeaponCount(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const QebScript::Datum* pSection = s_pfnCraftedSection ? s_pfnCraftedSection() : nullptr;
  const int32_t e = ValidEquip(*pQuery);
  // Both the section and a valid id are needed. With both present, a weapon that was never crafted
  // shows "0" and returns 1, not a blank.
  if (pSection == nullptr || e < 0) {
    SetBlankNumber(*pQuery);
    return 0;
  }
  SetNumber(*pQuery, CraftedCount(*pSection, e));
  return 1;
}

int NDSPRIMER_WeaponBaseIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  int32_t e = ValidEquip(*pQuery);
  if (e < 0) {
    pQuery->SetBlankTexture();
    return 1;
  }
  const char* pszOf = nullptr;
  // A crafted variant takes the icon of the equipment its datum names as its base. If the datum or
  // that name is missing, e stays as it was and the variant's own icon is used.
  if (EquipEnum::IsCraftedVariant(e))
    if (const QebScript::Datum* pData = EquipData::GetDatum(e);
        pData != nullptr && QebScript::AsText(pData, "?Ingredients.IsAVariationOf", pszOf) >= 0 && pszOf != nullptr)
      e = EquipEnum::FindEquipID(pszOf);
  // The lookup by name may have replaced e, so its upper bound is tested again before it is used
  // for the icon; an id past the table gives resource 0.
  NDS_PanelEquip::SetIcon(*pQuery, e < EquipEnum::kEquip_Max ? EquipEnum::GetIconResourceID(e) : 0);
  return 1;
}

int NDSPRIMER_WeaponPreOrderPicture(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t e = ValidEquip(*pQuery);
  if (e < 0) {
    pQuery->SetBlankTexture();
    return 1;
  }
  // Starting from the blank index means that equipment which is not a crafted variant, or has no
  // datum, shows the blank texture.
  uint16_t t = cNDS_Query::kBlankTextureIndex;
  if (EquipEnum::IsCraftedVariant(e))
    if (const QebScript::Datum* pData = EquipData::GetDatum(e)) QebScript::ToNumber(pData, "?FEPreOrderBackground", t);
  pQuery->SetTexture(XID(cNDS_Query::kTextureType, t));
  return 1;
}

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // A primer added to this file needs a row here, as this table is all that the function
  // registers.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_WeaponList, kFieldWeaponList},
      {&NDSPRIMER_WeaponName, kFieldWeaponName},
      {&NDSPRIMER_WeaponIcon, kFieldWeaponIcon},
      {&NDSPRIMER_WeaponIngredientsDescription, kFieldWeaponIngredientsDescription},
      {&NDSPRIMER_IngredientTearsOfAZarn, kFieldIngredientTearsOfAZarn},
      {&NDSPRIMER_IngredientTumpysSpecialSauce, kFieldIngredientTumpysSpecialSauce},
      {&NDSPRIMER_IngredientBananaBombSeeds, kFieldIngredientBananaBombSeeds},
      {&NDSPRIMER_IngredientStickyDonkeyPaste, kFieldIngredientStickyDonkeyPaste},
      {&NDSPRIMER_WeaponContextA, kFieldWeaponContextA},
      {&NDSPRIMER_WeaponContextB, kFieldWeaponContextB},
      {&NDSPRIMER_CraftedWeaponCount, kFieldCraftedWeaponCount},
      {&NDSPRIMER_WeaponBaseIcon, kFieldWeaponBaseIcon},
      {&NDSPRIMER_WeaponPreOrderPicture, kFieldWeaponPreOrderPicture},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_weapon_ingredients
