/*
 * Gives the store target's parts their common footing: Initialise keeps the configuration and
 * dictionary and turns the page names into codes, so that handlers can compare numbers instead of
 * strings. The online and system parts run that base step first, then add their settings and clear
 * their own counters. The online part also estimates the send load from three atomic figures,
 * which SetLinkFigures replaces and AddMessageBytes raises in between. The kind checks climb from
 * the class to its base, so a part also answers to the kinds it derives from.
 */
#include "qeb/qebplatform/QebPlatformCommonImpl.h"

#include <cfloat>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformCommonRealm, "QebPlatform::Common", 37);

namespace QebPlatform {

namespace {

// Indexed by PageCodeEnum, so the order here must follow the enum: kPage_BridgeOpenReq is 4 and
// names the fifth entry. A surplus name does not compile, but a name left out leaves a null
// pointer at the end, and two swapped names give two handlers each other's pages.
constexpr const char* kCommonPageNames[kPage_Limit] = {
    "DialogAck",
    "TranslationAck",
    "MainMenuAck",
    "IsChunkInstalled",
    "BridgeOpenReq",
    "BridgeKillReq",
    "PortalOpenReq",
    "PortalKillReq",
    "PortalStopped",
    "PortalSetOnlinePresence",
    "PortalPostActivityFeed",
    "PortalAwardAchievements",
    "PortalReadAchievements",
    "PortalGivePlayerAwards",
    "PortalOnlineAccessReq",
    "PortalOnlineMultiAccessReq",
    "PortalLeaderboardsAccessReq",
    "PortalPlayerStatsAccessReq",
    "PortalUserPrivilegesReq",
    "PortalWriteMultiLeaderboard",
    "PortalWriteLeaderboard",
    "PortalWriteLeaderboardData",
    "PortalReadLeaderboard",
    "PortalReadLeaderboardRst",
    "PortalPromptLoginReq",
    "PortalUserSelectorReq",
    "PortalTextVerify",
    "PortalPostSocialNetworkLink",
    "FinderAnnounceReq",
    "FinderUpdateReq",
    "FinderDiscoverReq",
    "FinderTrueMatchReq",
    "FinderKillReq",
    "FinderCanAdvertise",
    "SetPlatformBuildInfo",
    "SessionUpdateReq",
    "MatchAttr",
    "MatchStatus",
    "MatchStatusAck",
    "GetLastError",
    "OnlineKillReq",
    "ConfabOpenReq",
    "ConfabData",
    "ConfabKillReq",
    "ConfabReservationReq",
    "ConfabReservationRst",
    "ConfabVoiceEnable",
    "ConfabVoiceSetMicMode",
    "ConfabVoiceSetMuted",
    "ConfabVoiceSetMicOffDelay",
    "ConfabVoiceUseSpeakers",
    "ConfabVoiceUseHeadset",
    "ConfabVoiceActivateMicrophone",
    "ConfabMatchData",
    "UmpireOpenReq",
    "UmpireKillReq",
    "UmpireEnterPlay",
    "UmpireLeavePlay",
    "TargetInsertRival",
    "TargetUpdateRival",
    "TargetRemoveRival",
    "TargetSetNamedValue",
    "TargetConfabRst",
    "TargetUpdateInvolved",
    "TargetLockPadPairing",
    "TargetUnlockPadPairing",
    "ListDLCEnumReq",
    "GoingToSleep",
    "WakingFromSleep",
    "CommunityPlaceReq",
    "OpenAppReq",
    "AchievementsReq",
    "InvitesReq",
    "InviteToLobby",
    "InviteCheck",
    "EnableInvites",
    "CheckForInvitesReq",
    "GamerDetailsReq",
    "CommunitySessionsReq",
    "VoiceChannelSelectorReq",
    "NewsDataSend",
    "NewsDataRecv",
    "NewsDataCheck",
    "NewsDataCheckStop",
    "FriendListReq",
    "GetPlatformDataForServerCode",
    "MonitorServerLoginStatus",
    "OnlineDetailsReq",
    "GamerAvatarReq",
    "ResetUserStats",
    "OskOpenReq",
    "OskDataDen",
    "OskKillReq",
    "VideoRecordingOpenReq",
    "VideoRecordingStartReq",
    "VideoRecordingStopReq",
    "VideoRecordingPublishReq",
    "VideoRecordingCancelReq",
    "VideoRecordingTimespanReq",
    "VideoRecordingProhibitReq",
    "VideoRecordingAddMetadataReq",
    "SendRoomMessageReq",
    "RecvRoomMessageReq",
    "SmartGlassMessageReq",
    "DeepLinkCheck",
    "VoiceResponseOpenReq",
    "VoiceResponseStartReq",
    "VoiceResponseStopReq",
    "WebBrowserOpenReq",
    "VkInputOpenAck",
    "VkInputDataSyn",
    "VkInputKillAck",
    "StorageOpenReq",
    "StorageOpenAck",
    "StorageEnumReq",
    "StorageEnumAck",
    "StorageLoadReq",
    "StorageLoadAck",
    "StorageDeleteReq",
    "StorageDeleteAck",
    "StorageSaveReq",
    "StorageSaveAck",
    "StorageChunkIsAvailable",
    "LaunchAppData",
    "PartyMembersReq",
    "InviteParty",
    "LeaderboardsEnumReq",
    "ControllerConnection",
    "DisplayUGCWarning",
    "LaunchHelpReq",
    "UpdateClanRosterReq",
};

}  // namespace

bool CommonImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Common || ObjectImpl::IsKindOf(eClassId);
}

void CommonImpl::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict) {
  m_pConfig = pConfig;
  m_pDict = pDict;
  // Runs after m_pDict is replaced, since the lookups go through it. Without a dictionary the
  // whole table is set to 0, so no code of an earlier dictionary survives a second call.
  for (uint32_t i = 0; i < kPage_Limit; ++i) m_PageCodes[i] = m_pDict ? m_pDict->GetFormCode(kCommonPageNames[i]) : 0;
}

// Searches by the key of the name and not through m_PageCodes, so it also makes pages of forms
// that PageCodeEnum does not list.
ImplPtr<DataPageImpl> CommonImpl::CreatePage(const char* pszForm) const {
  const ImplPtr<DataFormImpl> form = m_pDict ? m_pDict->SearchForm(FieldKey(pszForm)) : nullptr;
  return form ? new DataPageImpl(form.Get()) : nullptr;
}

// kPage_Limit and anything above it give an empty string instead of a read past the table.
const char* CommonImpl::GetPageName(PageCodeEnum ePage) { return ePage < kPage_Limit ? kCommonPageNames[ePage] : ""; }

bool OnlineImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Online || CommonImpl::IsKindOf(eClassId);
}

void OnlineImpl::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings) {
  CommonImpl::Initialise(pConfig, pDict);
  // With the capacity at 0, GetSendLoad answers FLT_MAX until the first link report arrives.
  m_uLinkFirst = 0;
  m_uLinkSecond = 0;
  m_uMessageBytes = 0;
  m_pSettings = pSettings;
}

void OnlineImpl::SetLinkFigures(uint32_t a, uint32_t b) {
  // The members run opposite to the parameters: the used bytes go to m_uLinkSecond and the
  // capacity to m_uLinkFirst, which GetSendLoad divides by. The message bytes restart at 0, so the
  // load adds just those sent since this report.
  m_uLinkSecond = a;
  m_uLinkFirst = b;
  m_uMessageBytes = 0;
}

float OnlineImpl::GetSendLoad() const {
  // Loaded once, so the zero test and the division see the same capacity even if the pump thread
  // stores a new one meanwhile. With 300 message bytes, 500 used and a capacity of 1000 the load
  // is 0.8; it can pass 1.
  const uint32_t uFirst = m_uLinkFirst.load();
  if (uFirst == 0) return FLT_MAX;
  return (static_cast<float>(m_uMessageBytes.load()) + static_cast<float>(m_uLinkSecond.load())) /
         static_cast<float>(uFirst);
}

bool SystemImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_System || CommonImpl::IsKindOf(eClassId);
}

void SystemImpl::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings) {
  CommonImpl::Initialise(pConfig, pDict);
  m_pSettings = pSettings;
  // The count alone tells which slots are occupied; the pointers in m_News are left as they are.
  m_iNewsCount = 0;
}

bool PersistImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Persist || CommonImpl::IsKindOf(eClassId);
}

}  // namespace QebPlatform
