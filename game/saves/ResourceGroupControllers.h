// The sixteen resource-group controllers and the records they read from
// each group's block. Each class reaches its one instance through
// GetController (the resource-group manager's, created on first use).
#pragma once

#include <cstdint>

#include "game/saves/ResourceGroupController.h"
#include "qeb/xbase/XString.h"
#include "qeb/xmath/XVector3.h"

// GroupName, here and in the records below, is the name of the group's top-level block as ReadName
// copies it.
struct ThemeStructDEF {
  XString GroupName;
};
// Stands in for a record in kinds whose readers take nothing from the tree; they just set the word
// to 0.
struct NoDataStructDEF {
  uint32_t uWord = 0;
};
struct SchemeStructDEF {
  XString GroupName;
  XString SchemeFile;
};
// Also the vehicles' record through the alias below, so a change here reaches both tables. Enabled
// starts false, which keeps an item off until its group says otherwise.
struct EquipEnabledStructDEF {
  XString GroupName;
  bool Enabled = false;
};
using VehicleEnabledStructDEF = EquipEnabledStructDEF;
// Both fields stay empty on a new record when the group has no "DLC" child.
struct DLCStructDEF {
  XString GroupName;
  XString Prerequisite;
};
// Name comes from the "Name" key of the "Mission" child and can differ from GroupName.
struct UGCMissionStructDEF {
  XString GroupName;
  XString Name;
  XString MappedPath;
};
struct UGCStructDEF {
  XString GroupName;
  XString Title;
  XString Description;
  XString Author;
  XString UGCHandle_t;
  XString PFileID_t;
  // A float read from an optional key; 0 on a new record means that none was given, or that it was
  // given as 0.
  float UGCVersion_t = 0.0f;
};
// IsReward decides whether RewardID is read at all, here and in the other records that have both.
struct SpeechBankStructDEF {
  bool IsReward = false;
  XString GroupName;
  XString Name;
  XString FileName;
  XString Desc;
  XString SpeechBankName;
  XString SpeechBankRadioName;
  XString ProgressRequired;
  XString RewardID;
};
struct FanFareStructDEF {
  bool IsReward = false;
  XString GroupName;
  XString Name;
  XString Desc;
  XString SoundName;
  XString RewardID;
};
// The initial values matter, since ReadRecord writes a field only when its key is found: scale 1
// and a zero offset leave the model as it is.
struct GravestonesStructDEF {
  bool IsReward = false;
  XString GroupName;
  XString Name;
  XString Desc;
  XString Resource;
  XString FEResource;
  XString MappedPath;
  float FEScaleMultiplier = 1.0f;
  XVector3f FEOffset{0.0f, 0.0f, 0.0f};
  XString ProgressRequired;
  XString RewardID;
};
struct VictoryDanceStructDEF {
  bool IsReward = false;
  XString GroupName;
  XString Name;
  XString Desc;
  XString AnimName;
  XString MappedPath;
  XString FrontendResource;
  XString ProgressRequired;
  float FEScaleMultiplier = 1.0f;
  XVector3f FEOffset{0.0f, 0.0f, 0.0f};
  XString RewardID;
};
struct ZarnAttachmentsStructDEF {
  // The reader maps the exact texts "PC", "PS4" and "XB1" to the first three values; kPlatform_All
  // is the answer for everything else.
  enum Platform : uint32_t { kPlatform_PC = 0, kPlatform_PS4 = 1, kPlatform_XB1 = 2, kPlatform_All = 3 };
  bool IsReward = false;
  XString GroupName;
  XString Name;
  XString Desc;
  XString Resource;
  XString FEResource;
  XString MappedPath;
  XString Locator;
  bool CoversHead = false;
  bool CoversEyes = false;
  bool CoversMouth = false;
  float FEScaleMultiplier = 1.0f;
  XVector3f FEOffset{0.0f, 0.0f, 0.0f};
  // Read from an optional key, unlike FEOffset, so a missing rotation is not reported and stays
  // zero.
  XVector3f FERotation{0.0f, 0.0f, 0.0f};
  XString FEToyLocator;
  XString ProgressRequired;
  XString RewardID;
  uint32_t ExclusiveToPlatform = kPlatform_All;
};

// The values are the indices MissionKindOf returns, which ReadRecord casts to this type;
// renumbering them means reordering its table as well.
enum MissionType : int32_t {
  kMissionType_Training = 0,
  kMissionType_Campaign = 1,
  kMissionType_Challenge = 2,
  kMissionType_Bonus = 3,
};

// One mission's record. Most of its keys are optional, so an empty text or an initial value
// usually means the descriptor did not give the key.
struct CampaignStruct {
  // -1 until an "Index" key has been read, which tells a mission without an index from mission 0.
  int32_t Index = -1;
  uint32_t SheepQuota = 0;
  uint32_t TotalSheep = 0;
  XString GroupName;
  XString Name;
  XString Title;
  XString Theme;
  XString ThumbnailResource;
  XString Goal;
  XString SubGoal1;
  XString SubGoal2;
  XString SubGoal3;
  XString Hat;
  XString Req;
  uint32_t LevelChunkId = 0;
  uint32_t LevelChunkIdXbOne = 0;
  // All bits set marks a value that was not given, because 0 could be a real one; Movie below
  // starts the same way.
  uint32_t NearestMissionId = 0xFFFFFFFFu;
  XString BossLevelTag;
  XString BonusLevelTag;
  XString VideoName;
  XString Unlocks;
  bool ViewVideoOnComplete = false;
  uint32_t Movie = 0xFFFFFFFFu;
  XString Type;
  // The kind worked out from Type. It starts as training, so that value alone does not show that
  // the mission named a type.
  MissionType eMissionType = kMissionType_Training;
  // Reset to 0 on each read that gets as far as the medal times, so 0 stands for a time that was
  // not given.
  struct {
    int32_t Gold = 0;
    int32_t Silver = 0;
    int32_t Bronze = 0;
  } MedalTimes;
  XString Briefing;
};

// Declares a controller class: its record, its kind and its accessor.
#define QEB_RG_CONTROLLER(Class, Record, Kind)                                     \
  class Class : public ResourceGroupController<Record, Kind> {                     \
   public:                                                                         \
    static Class* GetController();                                                 \
    HRESULT ReadRecord(Record& record, const ResourceGroup& group) override;       \
  }

// The kind named here is a template argument and must agree with the one GetController passes in
// the source file; nothing checks that the two match.
QEB_RG_CONTROLLER(RGTheme, ThemeStructDEF, kResourceType_Theme);
QEB_RG_CONTROLLER(RGSpeech, SpeechBankStructDEF, kResourceType_Speech);
QEB_RG_CONTROLLER(RGScheme, SchemeStructDEF, kResourceType_Scheme);
QEB_RG_CONTROLLER(RGZarnAttachment, ZarnAttachmentsStructDEF, kResourceType_ZarnAttachment);
QEB_RG_CONTROLLER(RGVictoryDance, VictoryDanceStructDEF, kResourceType_VictoryDance);
QEB_RG_CONTROLLER(RGFMODEventFile, NoDataStructDEF, kResourceType_FMODEventFile);
QEB_RG_CONTROLLER(RGEquipEnabled, EquipEnabledStructDEF, kResourceType_EquipEnabled);
QEB_RG_CONTROLLER(RGDlc, DLCStructDEF, kResourceType_DLC);
QEB_RG_CONTROLLER(RGProgressLocks, NoDataStructDEF, kResourceType_ProgressLocks);
QEB_RG_CONTROLLER(RGShaderLibrary, NoDataStructDEF, kResourceType_ShaderLibrary);
QEB_RG_CONTROLLER(RGUgc, UGCStructDEF, kResourceType_UGC);
QEB_RG_CONTROLLER(RGUGCMissions, UGCMissionStructDEF, kResourceType_UGCMissions);
QEB_RG_CONTROLLER(RGFanfare, FanFareStructDEF, kResourceType_FanFare);
QEB_RG_CONTROLLER(RGVehicleEnabled, VehicleEnabledStructDEF, kResourceType_VehicleEnabled);

#undef QEB_RG_CONTROLLER

// Written out because the macro's class body closes after ReadRecord and has no room for the two
// extra members.
class RGCampaign : public ResourceGroupController<CampaignStruct, kResourceType_Missions> {
 public:
  static RGCampaign* GetController();
  HRESULT ReadRecord(CampaignStruct& record, const ResourceGroup& group) override;
  // Walks the whole list on each call, so keep the result if it is needed repeatedly.
  int CountMissionsOfType(MissionType eType) const;
  // A mission's "?Type" text as its kind ("training" 0, "campaign" 1,
  // "challenge" 2, "bonus" 3, in any case); -1 for any other text.
  static int32_t MissionKindOf(const char* pszType);
};

class RGGraveStone : public ResourceGroupController<GravestonesStructDEF, kResourceType_GraveStone> {
 public:
  static RGGraveStone* GetController();
  HRESULT ReadRecord(GravestonesStructDEF& record, const ResourceGroup& group) override;
  // Accepts null and does nothing with it; the text is changed only when the default group is
  // listed.
  void GetDefaultGravestoneName(XString* pOut);
};

// The equipment and vehicle tables' rule: an item is enabled when an entry
// named after it has Enabled true; no entry means disabled.
bool RGIsEquipEnabled(const char* pszName);
bool RGIsVehicleEnabled(const char* pszName);
