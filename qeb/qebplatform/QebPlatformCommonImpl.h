// The base of the target and of its parts: the configuration and the data
// dictionary they were set up with, the code of every page the store target
// knows (0 for a page the dictionary lacks: no real page has code 0, so its
// handler is never reached), and the two slots every part answers on the
// pump thread (Update, and HandlePage: true when the part took the page).
#pragma once

#include <atomic>
#include <cstdint>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

// The pages of the page-code table, in the order they are looked up.
enum PageCodeEnum : uint32_t {
  kPage_DialogAck,
  kPage_TranslationAck,
  kPage_MainMenuAck,
  kPage_IsChunkInstalled,
  kPage_BridgeOpenReq,
  kPage_BridgeKillReq,
  kPage_PortalOpenReq,
  kPage_PortalKillReq,
  kPage_PortalStopped,
  kPage_PortalSetOnlinePresence,
  kPage_PortalPostActivityFeed,
  kPage_PortalAwardAchievements,
  kPage_PortalReadAchievements,
  kPage_PortalGivePlayerAwards,
  kPage_PortalOnlineAccessReq,
  kPage_PortalOnlineMultiAccessReq,
  kPage_PortalLeaderboardsAccessReq,
  kPage_PortalPlayerStatsAccessReq,
  kPage_PortalUserPrivilegesReq,
  kPage_PortalWriteMultiLeaderboard,
  kPage_PortalWriteLeaderboard,
  kPage_PortalWriteLeaderboardData,
  kPage_PortalReadLeaderboard,
  kPage_PortalReadLeaderboardRst,
  kPage_PortalPromptLoginReq,
  kPage_PortalUserSelectorReq,
  kPage_PortalTextVerify,
  kPage_PortalPostSocialNetworkLink,
  kPage_FinderAnnounceReq,
  kPage_FinderUpdateReq,
  kPage_FinderDiscoverReq,
  kPage_FinderTrueMatchReq,
  kPage_FinderKillReq,
  kPage_FinderCanAdvertise,
  kPage_SetPlatformBuildInfo,
  kPage_SessionUpdateReq,
  kPage_MatchAttr,
  kPage_MatchStatus,
  kPage_MatchStatusAck,
  kPage_GetLastError,
  kPage_OnlineKillReq,
  kPage_ConfabOpenReq,
  kPage_ConfabData,
  kPage_ConfabKillReq,
  kPage_ConfabReservationReq,
  kPage_ConfabReservationRst,
  kPage_ConfabVoiceEnable,
  kPage_ConfabVoiceSetMicMode,
  kPage_ConfabVoiceSetMuted,
  kPage_ConfabVoiceSetMicOffDelay,
  kPage_ConfabVoiceUseSpeakers,
  kPage_ConfabVoiceUseHeadset,
  kPage_ConfabVoiceActivateMicrophone,
  kPage_ConfabMatchData,
  kPage_UmpireOpenReq,
  kPage_UmpireKillReq,
  kPage_UmpireEnterPlay,
  kPage_UmpireLeavePlay,
  kPage_TargetInsertRival,
  kPage_TargetUpdateRival,
  kPage_TargetRemoveRival,
  kPage_TargetSetNamedValue,
  kPage_TargetConfabRst,
  kPage_TargetUpdateInvolved,
  kPage_TargetLockPadPairing,
  kPage_TargetUnlockPadPairing,
  kPage_ListDLCEnumReq,
  kPage_GoingToSleep,
  kPage_WakingFromSleep,
  kPage_CommunityPlaceReq,
  kPage_OpenAppReq,
  kPage_AchievementsReq,
  kPage_InvitesReq,
  kPage_InviteToLobby,
  kPage_InviteCheck,
  kPage_EnableInvites,
  kPage_CheckForInvitesReq,
  kPage_GamerDetailsReq,
  kPage_CommunitySessionsReq,
  kPage_VoiceChannelSelectorReq,
  kPage_NewsDataSend,
  kPage_NewsDataRecv,
  kPage_NewsDataCheck,
  kPage_NewsDataCheckStop,
  kPage_FriendListReq,
  kPage_GetPlatformDataForServerCode,
  kPage_MonitorServerLoginStatus,
  kPage_OnlineDetailsReq,
  kPage_GamerAvatarReq,
  kPage_ResetUserStats,
  kPage_OskOpenReq,
  kPage_OskDataDen,
  kPage_OskKillReq,
  kPage_VideoRecordingOpenReq,
  kPage_VideoRecordingStartReq,
  kPage_VideoRecordingStopReq,
  kPage_VideoRecordingPublishReq,
  kPage_VideoRecordingCancelReq,
  kPage_VideoRecordingTimespanReq,
  kPage_VideoRecordingProhibitReq,
  kPage_VideoRecordingAddMetadataReq,
  kPage_SendRoomMessageReq,
  kPage_RecvRoomMessageReq,
  kPage_SmartGlassMessageReq,
  kPage_DeepLinkCheck,
  kPage_VoiceResponseOpenReq,
  kPage_VoiceResponseStartReq,
  kPage_VoiceResponseStopReq,
  kPage_WebBrowserOpenReq,
  kPage_VkInputOpenAck,
  kPage_VkInputDataSyn,
  kPage_VkInputKillAck,
  kPage_StorageOpenReq,
  kPage_StorageOpenAck,
  kPage_StorageEnumReq,
  kPage_StorageEnumAck,
  kPage_StorageLoadReq,
  kPage_StorageLoadAck,
  kPage_StorageDeleteReq,
  kPage_StorageDeleteAck,
  kPage_StorageSaveReq,
  kPage_StorageSaveAck,
  kPage_StorageChunkIsAvailable,
  kPage_LaunchAppData,
  kPage_PartyMembersReq,
  kPage_InviteParty,
  kPage_LeaderboardsEnumReq,
  kPage_ControllerConnection,
  kPage_DisplayUGCWarning,
  kPage_LaunchHelpReq,
  kPage_UpdateClanRosterReq,
  kPage_Limit,
};
static_assert(kPage_Limit == 131);

class CommonImpl : public ObjectImpl {
 public:
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Common; }
  virtual void Update() {}
  virtual bool HandlePage(DataPageImpl*) { return false; }

  // Keeps the configuration and the dictionary (replacing earlier ones) and
  // looks every page name up; a name the dictionary lacks is reported
  // ("Code != 0") and its entry stays 0.
  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict);
  QebScript::Datum* GetConfig() const { return m_pConfig.Get(); }
  DataDictImpl* GetDict() const { return m_pDict.Get(); }
  uint32_t GetPageCode(PageCodeEnum ePage) const { return ePage < kPage_Limit ? m_PageCodes[ePage] : 0; }
  // A new page of the named form, or null when the dictionary has none.
  ImplPtr<DataPageImpl> CreatePage(const char* pszForm) const;
  static const char* GetPageName(PageCodeEnum ePage);

 private:
  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_pDict;
  uint32_t m_PageCodes[kPage_Limit] = {};
};

// The online part's base: the traffic figures of the peer connections (0
// here; the store's part measures them) and the link figures and message
// bytes from which the confab's send load is estimated. The pump thread
// reports the link figures while the game thread adds message bytes and
// reads the load: all three are atomic.
class OnlineImpl : public CommonImpl {
 public:
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Online; }
  virtual uint32_t GetBytesSent() const { return 0; }
  virtual uint32_t GetBytesReceived() const { return 0; }
  virtual uint32_t GetRetryBytes() const { return 0; }
  virtual uint32_t GetPreemptBytes() const { return 0; }
  virtual float GetLossPercent() const { return 0.0f; }
  virtual void ResetStats() {}

  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings);
  // a: the used bytes, b: the capacity of the fullest peer send window.
  void SetLinkFigures(uint32_t a, uint32_t b);
  void AddMessageBytes(uint32_t uCount) { m_uMessageBytes.fetch_add(uCount); }
  // (message bytes + used) / capacity; the largest float without a capacity.
  float GetSendLoad() const;
  QebScript::Datum* GetSettings() const { return m_pSettings.Get(); }

 private:
  std::atomic<uint32_t> m_uLinkFirst{0};
  std::atomic<uint32_t> m_uLinkSecond{0};
  std::atomic<uint32_t> m_uMessageBytes{0};
  QebPtr<QebScript::Datum> m_pSettings;
};

// The system part's base: the shared settings and a queue of up to 16 news
// pages (the occupied slots are the first ones).
class SystemImpl : public CommonImpl {
 public:
  static constexpr int32_t kNewsSlots = 16;
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_System; }
  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings);
  QebScript::Datum* GetSettings() const { return m_pSettings.Get(); }
  int32_t GetNewsCount() const { return m_iNewsCount; }

 protected:
  ImplPtr<DataPageImpl> m_News[kNewsSlots];
  int32_t m_iNewsCount = 0;

 private:
  QebPtr<QebScript::Datum> m_pSettings;
};

// The persistence part's base.
class PersistImpl : public CommonImpl {
 public:
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Persist; }
};

}  // namespace QebPlatform
