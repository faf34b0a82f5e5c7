/*
 * Turns the data tree of a resource group into the typed record that readers take their fields
 * from. The list template's AddGroup calls a kind's ReadRecord, with a freshly built record for a
 * new group and with the previous record when a same-named group is replaced, so a field that is
 * not written keeps its default or its earlier value. Some kinds read their keys from the group's
 * top-level block, others from a named child of it. GetController finds a kind's one controller
 * through the resource-group manager, and the enabled queries at the end search the equipment and
 * vehicle lists.
 */
#include "game/saves/ResourceGroupControllers.h"

#include <cstring>

#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"

using QebScript::Datum;

// The position in the table is the enum value, so a new kind needs its text at the same index; one
// left out at the end would compile and leave a null pointer there. The text can differ from the
// enumerator's name: kResourceType_Missions (15) is "Mission" and kResourceType_UGCMissions (26)
// is "UGCMission".
const char* const g_aResourceTypeNames[kResourceType_Max] = {
    "Theme",        "Speech",      "GraveStone",    "Scheme",        "Script",        "ZarnAttachment",
    "ZarnClass",    "VictoryDance", "Fort",         "HealthBar",     "FeToy",         "GameToy",
    "Mood",         "PhysicsObject", "Contraption", "Mission",       "BonusMissions", "FMODEventFile",
    "EquipEnabled", "Help",        "DLC",           "ProgressLocks", "ShaderLibrary", "UGC",
    "ClanBadge",    "ClanTitle",   "UGCMission",    "FanFare",       "VehicleEnabled",
};

namespace ResourceGroupControllers {

// The script reader reports a missing expected key and leaves the field
// as it was; an optional ("?") key is silent.
void ReadText(const Datum* pBlock, const char* pszKey, XString& out) { QebScript::ToString(pBlock, pszKey, out); }

// The group's name is the name of its top-level block, not a key inside it, so GroupName is
// separate from the "Name" key that several records also read. Without a datum the text is left as
// it was.
void ReadName(const ResourceGroup& group, XString& out) {
  if (group.pDatum) out = group.pDatum->GetNameText();
}

// The cast is unchecked: Controller must be the class the manager holds for eType, or the result
// points at an object of another type. Callers must allow for null, which is the answer while
// there is no manager.
template <typename Controller>
Controller* ControllerOf(RGM_ResourceTypeEnum eType) {
  ResourceGroupMan* pMan = ResourceGroupMan::GetInstance();
  return pMan ? static_cast<Controller*>(pMan->GetController(eType)) : nullptr;
}

// The block a front-end list's record is read from, which these lists
// cannot do without: a missing group or block is reported and gives null.
const Datum* RequiredBlock(const ResourceGroup& group, const char* pszBlock, const char* pszNoGroup,
                           const char* pszNoBlock) {
  // AddGroup has already refused a group without a datum, so this guards direct calls of
  // ReadRecord, which is public.
  if (!group.pDatum) {
    QebAssertFailed("ResourceGroupControllers", __LINE__, pszNoGroup);
    return nullptr;
  }
  const Datum* pBlock = group.pDatum->FindChild(pszBlock);
  if (!pBlock) QebAssertFailed("ResourceGroupControllers", __LINE__, pszNoBlock);
  return pBlock;
}

// The fields that open every shown item's block.
template <typename Record>
void ReadShownItem(const Datum* pBlock, Record& record) {
  // IsReward is read here, before the callers test it to decide whether "RewardID" is expected.
  // Record can be any struct with IsReward, Name and Desc.
  QebScript::ToBool(pBlock, "IsReward", record.IsReward);
  ReadText(pBlock, "Name", record.Name);
  ReadText(pBlock, "Desc", record.Desc);
}

// Searches by name hash, so the match ignores case; a null name is looked up as the empty text. An
// entry of that name with Enabled false does not end the search, and a null controller counts as
// nothing enabled.
template <typename Controller>
bool IsEnabledIn(const Controller* pController, const char* pszName) {
  if (!pController) return false;
  const uint32_t uHash = QebScript::Token::CalcHash(pszName ? pszName : "");
  for (const auto& entry : pController->m_List)
    if (entry.group.pDatum->GetNameHash() == uHash && entry.record.Enabled) return true;
  return false;
}

}  // namespace ResourceGroupControllers

using ResourceGroupControllers::ControllerOf;
using ResourceGroupControllers::ReadName;
using ResourceGroupControllers::ReadShownItem;
using ResourceGroupControllers::RequiredBlock;
using ResourceGroupControllers::ReadText;

// In each of these accessors the kind passed must be the one the class was declared with in the
// header, since ControllerOf casts on the strength of it. The result is null while no manager
// exists.
RGTheme* RGTheme::GetController() { return ControllerOf<RGTheme>(kResourceType_Theme); }
RGSpeech* RGSpeech::GetController() { return ControllerOf<RGSpeech>(kResourceType_Speech); }
RGScheme* RGScheme::GetController() { return ControllerOf<RGScheme>(kResourceType_Scheme); }
RGZarnAttachment* RGZarnAttachment::GetController() {
  return ControllerOf<RGZarnAttachment>(kResourceType_ZarnAttachment);
}
RGVictoryDance* RGVictoryDance::GetController() { return ControllerOf<RGVictoryDance>(kResourceType_VictoryDance); }
RGFMODEventFile* RGFMODEventFile::GetController() { return ControllerOf<RGFMODEventFile>(kResourceType_FMODEventFile); }
RGEquipEnabled* RGEquipEnabled::GetController() { return ControllerOf<RGEquipEnabled>(kResourceType_EquipEnabled); }
RGDlc* RGDlc::GetController() { return ControllerOf<RGDlc>(kResourceType_DLC); }
RGProgressLocks* RGProgressLocks::GetController() { return ControllerOf<RGProgressLocks>(kResourceType_ProgressLocks); }
RGShaderLibrary* RGShaderLibrary::GetController() { return ControllerOf<RGShaderLibrary>(kResourceType_ShaderLibrary); }
RGUgc* RGUgc::GetController() { return ControllerOf<RGUgc>(kResourceType_UGC); }
RGUGCMissions* RGUGCMissions::GetController() { return ControllerOf<RGUGCMissions>(kResourceType_UGCMissions); }
RGFanfare* RGFanfare::GetController() { return ControllerOf<RGFanfare>(kResourceType_FanFare); }
RGVehicleEnabled* RGVehicleEnabled::GetController() {
  return ControllerOf<RGVehicleEnabled>(kResourceType_VehicleEnabled);
}
// The campaign's controller is the one for kResourceType_Missions; kResourceType_BonusMissions is
// a kind of its own and is not reached from here.
RGCampaign* RGCampaign::GetController() { return ControllerOf<RGCampaign>(kResourceType_Missions); }
RGGraveStone* RGGraveStone::GetController() { return ControllerOf<RGGraveStone>(kResourceType_GraveStone); }

// A theme's record is its name alone; the rest of its tree stays reachable through the entry's
// group.
HRESULT RGTheme::ReadRecord(ThemeStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  return S_OK;
}

// "SchemeFile" is looked up in the group's top-level block itself, with no child block between.
HRESULT RGScheme::ReadRecord(SchemeStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  ReadText(group.pDatum.Get(), "SchemeFile", record.SchemeFile);
  return S_OK;
}

// A new group without "Enabled" is reported and stays disabled. A replacing group without it keeps
// the earlier answer: if version 1 said true and version 2 lacks the key, the item remains
// enabled.
HRESULT RGEquipEnabled::ReadRecord(EquipEnabledStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  QebScript::ToBool(group.pDatum.Get(), "Enabled", record.Enabled);
  return S_OK;
}

// Same reading as for equipment, into the same record type but kept in the vehicle controller's
// own list.
HRESULT RGVehicleEnabled::ReadRecord(VehicleEnabledStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  QebScript::ToBool(group.pDatum.Get(), "Enabled", record.Enabled);
  return S_OK;
}

// The keys sit directly in the group's block. Author and UGCVersion_t are optional and silent when
// missing, the others are reported. UGCVersion_t plays no part in AddGroup's choice between
// same-named groups, which compares ResourceGroup::uVersion.
HRESULT RGUgc::ReadRecord(UGCStructDEF& record, const ResourceGroup& group) {
  const Datum* pBlock = group.pDatum.Get();
  ReadName(group, record.GroupName);
  ReadText(pBlock, "Title", record.Title);
  ReadText(pBlock, "Description", record.Description);
  ReadText(pBlock, "?Author", record.Author);
  ReadText(pBlock, "UGCHandle_t", record.UGCHandle_t);
  ReadText(pBlock, "PFileID_t", record.PFileID_t);
  QebScript::ToNumber(pBlock, "?UGCVersion_t", record.UGCVersion_t);
  return S_OK;
}

// Nothing is taken from the tree for this kind; the entry's group is what a reader has to go by.
// The same holds for the two readers that follow.
HRESULT RGFMODEventFile::ReadRecord(NoDataStructDEF& record, const ResourceGroup&) {
  record.uWord = 0;
  return S_OK;
}
HRESULT RGProgressLocks::ReadRecord(NoDataStructDEF& record, const ResourceGroup&) {
  record.uWord = 0;
  return S_OK;
}
HRESULT RGShaderLibrary::ReadRecord(NoDataStructDEF& record, const ResourceGroup&) {
  record.uWord = 0;
  return S_OK;
}

// The block is looked for before the name is read, so a group without a "DLC" child succeeds with
// GroupName untouched, which is empty on a new record. FindEntry still finds such a group, because
// it compares the datum's name and not the record's.
HRESULT RGDlc::ReadRecord(DLCStructDEF& record, const ResourceGroup& group) {
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("DLC") : nullptr;
  if (!pBlock) return S_OK;
  ReadName(group, record.GroupName);
  ReadText(pBlock, "Prerequisite", record.Prerequisite);
  return S_OK;
}

// The name is read first, so it is set even when the "Mission" child is missing; Name and
// MappedPath then keep what they had.
HRESULT RGUGCMissions::ReadRecord(UGCMissionStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("Mission") : nullptr;
  if (!pBlock) return S_OK;
  ReadText(pBlock, "Name", record.Name);
  ReadText(pBlock, "MappedPath", record.MappedPath);
  return S_OK;
}

// A missing "Speech" child is no error here: the entry keeps its name and otherwise its defaults.
HRESULT RGSpeech::ReadRecord(SpeechBankStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("Speech") : nullptr;
  if (!pBlock) return S_OK;
  QebScript::ToBool(pBlock, "IsReward", record.IsReward);
  ReadText(pBlock, "Name", record.Name);
  ReadText(pBlock, "?FileName", record.FileName);
  ReadText(pBlock, "Desc", record.Desc);
  ReadText(pBlock, "SpeechBankName", record.SpeechBankName);
  ReadText(pBlock, "SpeechBankRadioName", record.SpeechBankRadioName);
  ReadText(pBlock, "?ProgressRequired", record.ProgressRequired);
  // "RewardID" is an expected key and would be reported when missing, so it is asked for only on
  // rewards. A replaced record that stops being a reward keeps its old RewardID, so test IsReward
  // before using it.
  if (record.IsReward) ReadText(pBlock, "RewardID", record.RewardID);
  return S_OK;
}

// Fails when the "FanFare" child is missing, before anything is written to the record. AddGroup
// does not look at this result, so the group is listed all the same, on a new entry with an empty
// GroupName and default fields.
HRESULT RGFanfare::ReadRecord(FanFareStructDEF& record, const ResourceGroup& group) {
  const Datum* pBlock = RequiredBlock(group, "FanFare", "pFanFareGroup != NULL", "pFanFareGroupData != NULL");
  if (!pBlock) return E_FAIL;
  ReadName(group, record.GroupName);
  ReadShownItem(pBlock, record);
  ReadText(pBlock, "SoundName", record.SoundName);
  if (record.IsReward) ReadText(pBlock, "RewardID", record.RewardID);
  return S_OK;
}

// Requires its "VictoryDance" child in the same way as the fanfare reader. ProgressRequired is
// optional; a missing FEScaleMultiplier or FEOffset is reported and leaves the neutral 1 and zero
// vector of a new record.
HRESULT RGVictoryDance::ReadRecord(VictoryDanceStructDEF& record, const ResourceGroup& group) {
  const Datum* pBlock = RequiredBlock(group, "VictoryDance", "pVictoryDanceGroup != NULL", "pDanceData != NULL");
  if (!pBlock) return E_FAIL;
  ReadName(group, record.GroupName);
  ReadShownItem(pBlock, record);
  ReadText(pBlock, "AnimName", record.AnimName);
  ReadText(pBlock, "MappedPath", record.MappedPath);
  ReadText(pBlock, "FrontendResource", record.FrontendResource);
  ReadText(pBlock, "?ProgressRequired", record.ProgressRequired);
  QebScript::ToNumber(pBlock, "FEScaleMultiplier", record.FEScaleMultiplier);
  QebScript::ToVector(pBlock, "FEOffset", record.FEOffset);
  if (record.IsReward) ReadText(pBlock, "RewardID", record.RewardID);
  return S_OK;
}

// Unlike fanfares and victory dances, a gravestone without its block is accepted quietly and
// listed with its name and defaults.
HRESULT RGGraveStone::ReadRecord(GravestonesStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("Gravestone") : nullptr;
  if (!pBlock) return S_OK;
  ReadShownItem(pBlock, record);
  ReadText(pBlock, "Resource", record.Resource);
  ReadText(pBlock, "FEResource", record.FEResource);
  ReadText(pBlock, "MappedPath", record.MappedPath);
  QebScript::ToNumber(pBlock, "FEScaleMultiplier", record.FEScaleMultiplier);
  QebScript::ToVector(pBlock, "FEOffset", record.FEOffset);
  ReadText(pBlock, "?ProgressRequired", record.ProgressRequired);
  if (record.IsReward) ReadText(pBlock, "RewardID", record.RewardID);
  return S_OK;
}

// "Gravestone" is here the name of a group, not the child block of that name which ReadRecord
// looks for. The output gets the name as the descriptor spells it, and is left unchanged when no
// such group is listed, so the caller should set it beforehand.
void RGGraveStone::GetDefaultGravestoneName(XString* pOut) {
  if (!pOut) return;
  if (const ResourceGroup* pGroup = FindGroup("Gravestone")) *pOut = pGroup->pDatum->GetNameText();
}

// Reads the "Attachment" child; without one the record has only its name and the read still
// succeeds, leaving ExclusiveToPlatform unwritten too.
HRESULT RGZarnAttachment::ReadRecord(ZarnAttachmentsStructDEF& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("Attachment") : nullptr;
  if (!pBlock) return S_OK;
  ReadShownItem(pBlock, record);
  ReadText(pBlock, "Resource", record.Resource);
  ReadText(pBlock, "FEResource", record.FEResource);
  // Quietly first, so that a missing path is reported once, under its own name.
  if (FAILED(QebScript::ToString(pBlock, "?MappedPath", record.MappedPath)))
    ReadText(pBlock, "MappedPath", record.MappedPath);
  ReadText(pBlock, "Locator", record.Locator);
  QebScript::ToBool(pBlock, "CoversHead", record.CoversHead);
  QebScript::ToBool(pBlock, "CoversEyes", record.CoversEyes);
  QebScript::ToBool(pBlock, "CoversMouth", record.CoversMouth);
  QebScript::ToNumber(pBlock, "FEScaleMultiplier", record.FEScaleMultiplier);
  QebScript::ToVector(pBlock, "FEOffset", record.FEOffset);
  QebScript::ToVector(pBlock, "?FERotation", record.FERotation);
  ReadText(pBlock, "FEToyLocator", record.FEToyLocator);
  ReadText(pBlock, "?ProgressRequired", record.ProgressRequired);
  if (record.IsReward) ReadText(pBlock, "RewardID", record.RewardID);
  XString strPlatform;
  // Set back to all platforms before the optional key is read, so a replacing group that drops the
  // key lifts an earlier restriction instead of inheriting it. A text that matches none of the
  // three names also leaves it at all.
  record.ExclusiveToPlatform = ZarnAttachmentsStructDEF::kPlatform_All;
  if (SUCCEEDED(QebScript::ToString(pBlock, "?ExclusiveToPlatform", strPlatform))) {
    // Compared with case: "pc" is no platform of its own, so it is everywhere.
    if (strPlatform == "PC") record.ExclusiveToPlatform = ZarnAttachmentsStructDEF::kPlatform_PC;
    else if (strPlatform == "PS4") record.ExclusiveToPlatform = ZarnAttachmentsStructDEF::kPlatform_PS4;
    else if (strPlatform == "XB1") record.ExclusiveToPlatform = ZarnAttachmentsStructDEF::kPlatform_XB1;
  }
  return S_OK;
}

// The index in kTypes is returned as the kind and later cast to MissionType, so the table's order
// must follow that enum and the loop's bound its length. "Challenge" is lowered to "challenge" and
// gives 2; null is treated as empty text and gives -1.
int32_t RGCampaign::MissionKindOf(const char* pszType) {
  static const char* const kTypes[] = {"training", "campaign", "challenge", "bonus"};
  XString strLower = pszType ? pszType : "";
  strLower.MakeLower();
  for (int32_t i = 0; i < 4; ++i)
    if (strLower == kTypes[i]) return i;
  return -1;
}

HRESULT RGCampaign::ReadRecord(CampaignStruct& record, const ResourceGroup& group) {
  ReadName(group, record.GroupName);
  const Datum* pBlock = group.pDatum ? group.pDatum->FindChild("Mission") : nullptr;
  if (!pBlock) return S_OK;
  // The number is read into an unsigned temporary and stored only on success, so a mission without
  // a readable "Index" keeps -1 on a new record.
  uint32_t uIndex = static_cast<uint32_t>(record.Index);
  if (SUCCEEDED(QebScript::ToNumber(pBlock, "Index", uIndex))) record.Index = static_cast<int32_t>(uIndex);
  QebScript::ToNumber(pBlock, "?SheepQuota", record.SheepQuota);
  QebScript::ToNumber(pBlock, "?TotalSheep", record.TotalSheep);
  ReadText(pBlock, "?Name", record.Name);
  ReadText(pBlock, "?Title", record.Title);
  ReadText(pBlock, "?Theme", record.Theme);
  ReadText(pBlock, "?ThumbnailResource", record.ThumbnailResource);
  ReadText(pBlock, "?Goal", record.Goal);
  ReadText(pBlock, "?SubGoal1", record.SubGoal1);
  ReadText(pBlock, "?SubGoal2", record.SubGoal2);
  ReadText(pBlock, "?SubGoal3", record.SubGoal3);
  ReadText(pBlock, "?Hat", record.Hat);
  ReadText(pBlock, "?Req", record.Req);
  QebScript::ToNumber(pBlock, "?LevelChunkId", record.LevelChunkId);
  QebScript::ToNumber(pBlock, "?LevelChunkIdXbOne", record.LevelChunkIdXbOne);
  QebScript::ToNumber(pBlock, "?NearestMissionId", record.NearestMissionId);
  ReadText(pBlock, "?BossLevelTag", record.BossLevelTag);
  ReadText(pBlock, "?BonusLevelTag", record.BonusLevelTag);
  ReadText(pBlock, "?VideoName", record.VideoName);
  ReadText(pBlock, "?Unlocks", record.Unlocks);
  QebScript::ToBool(pBlock, "?ViewVideoOnComplete", record.ViewVideoOnComplete);
  QebScript::ToNumber(pBlock, "?Movie", record.Movie);
  // Without a "?Type" key the kind is left alone, which means training on a new record. An unknown
  // text is already stored in Type when the read fails, eMissionType keeps its earlier value, and
  // the medal times and briefing below are not reached.
  if (SUCCEEDED(QebScript::ToString(pBlock, "?Type", record.Type))) {
    const int32_t iKind = MissionKindOf(record.Type.c_str());
    if (iKind >= 0) record.eMissionType = static_cast<MissionType>(iKind);
    if (iKind < 0) {
      QebAssertFailed("RGCampaign", __LINE__, "0 && \"Cannot Identify type of Mission\"");
      return E_FAIL;
    }
  }
  // Each time is zeroed before its read, so a replacing group that lacks a medal time gets 0 and
  // not the previous group's time.
  record.MedalTimes.Gold = 0;
  QebScript::ToNumber(pBlock, "MedalTimes.Gold", record.MedalTimes.Gold);
  record.MedalTimes.Silver = 0;
  QebScript::ToNumber(pBlock, "MedalTimes.Silver", record.MedalTimes.Silver);
  record.MedalTimes.Bronze = 0;
  QebScript::ToNumber(pBlock, "MedalTimes.Bronze", record.MedalTimes.Bronze);
  ReadText(pBlock, "?Briefing", record.Briefing);
  return S_OK;
}

// Goes by the kind in the record, so a mission without a "Mission" block or a type counts as
// training. New groups typed "Bonus" and "bonus" and one without a type give 2 for bonus and 1 for
// training.
int RGCampaign::CountMissionsOfType(MissionType eType) const {
  int nCount = 0;
  for (const ResourceGroupEntry& entry : m_List)
    if (entry.record.eMissionType == eType) ++nCount;
  return nCount;
}

// Looks the controller up on every call and answers false while there is none, so asking before
// the groups are loaded reads as disabled.
bool RGIsEquipEnabled(const char* pszName) {
  return ResourceGroupControllers::IsEnabledIn(RGEquipEnabled::GetController(), pszName);
}

bool RGIsVehicleEnabled(const char* pszName) {
  return ResourceGroupControllers::IsEnabledIn(RGVehicleEnabled::GetController(), pszName);
}
