// The files of an offline platform session, for tests, fuzz targets and
// benchmarks: the declarations of every page the store stack exchanges, the
// four configuration files (applet, matron, switch, store target) written
// into a folder, with auto-bridge, auto-portal and the store target first,
// and a switch without a pump thread for driving target parts directly.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformSwitchImpl.h"

namespace QebPlatformTest {

// A switch without a pump thread: the caller plays the pump, offering pages
// to parts itself and reading what they posted with PopMain.
class PumplessSwitch : public QebPlatform::SwitchImpl {
 public:
  using SwitchImpl::SwitchImpl;
  // Does nothing, as there is no thread to end. Pages still queued stay there, and PopMain can
  // take them after Stop as well as before it.
  void Stop() override {}
  // True from construction on, whether or not Stop was called, so a caller that polls for the end
  // of the switch gets its answer at the first call.
  bool IsStopped() override { return true; }
  // Both arguments are ignored: the Datum is neither read, changed nor kept. A test that wants a
  // target has to build its parts itself.
  void SelectTarget(const char*, QebScript::Datum*) override {}
  // Reports success without waking anything, so the posting side carries on as if a pump had been
  // told. The page waits in the queue until the caller takes it, however often Signal is called.
  QebPlatform::Result Signal() override { return QebPlatform::kResult_Success; }
  // Takes every posted page, oldest first.
  std::vector<QebPlatform::ImplPtr<QebPlatform::DataPageImpl>> TakeAll() {
    // Each element holds a reference of its own, so the pages stay alive for as long as the caller
    // keeps the vector, even though the queue has let go of them.
    std::vector<QebPlatform::ImplPtr<QebPlatform::DataPageImpl>> pages;
    // One pointer serves all rounds: push_back copies it and the next PopMain replaces it. The
    // loop ends when PopMain returns false, so an empty queue gives an empty vector.
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page;
    while (PopMain(page)) pages.push_back(page);
    // After three posts this holds three pages with the first one posted at the front, and a
    // second call straight afterwards returns none.
    return pages;
  }
  // Drops every posted page; returns how many there were.
  uint32_t Drain() {
    // Counts only successful pops, so 0 means that nothing had been posted since the queue was
    // last emptied.
    uint32_t uCount = 0;
    // Holds one page at a time. Its reference goes when the next page replaces it or the method
    // returns, so a page that nobody else holds is destroyed here, unlike in TakeAll.
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page;
    while (PopMain(page)) ++uCount;
    // Useful both as a check on how many pages a step posted and as a way to start the next step
    // with an empty queue.
    return uCount;
  }
};

// The game's virtual keyboard pages, which the applet file declares (the
// matron routes them to the game by the codes it finds when it opens).
inline const char* KeyboardForms() {
  // A fragment, not a whole block: WriteStackFiles puts it inside the data_forms braces of the
  // applet file, so it must stay balanced and bring no outer braces. The compiler joins the
  // adjacent literals, so a line break in this source is not one in the file; the space that opens
  // a continued literal keeps the fields apart. The literal lives as long as the program, and the
  // caller must not free it.
  return "  VkInputOpenReq = { GamerUsed = kClassId_Bool; GamerCode = kClassId_Uint64; MaxLen = kClassId_Uint32;"
         " Title = kClassId_String; Instructions = kClassId_String; Description = kClassId_String;"
         " Default = kClassId_String; ForceFocus = kClassId_Bool; }\n"
         "  VkInputOpenAck = { Result = kClassId_Uint32; } VkInputDataDen = { Input = kClassId_String; }\n"
         "  VkInputDataSyn = { Input = kClassId_String; } VkInputKillReq = { } VkInputKillAck = { Result = kClassId_Uint32; }\n";
}

// Declarations of every page the stack exchanges.
inline const char* StackForms() {
  // A whole data_forms block with its own braces, meant to stand inside the Target table. A form
  // may name another before its braces, as BridgeKillAck does with BridgeOpenAck. Where that other
  // form is declared in this text, it stands above its user, so keep that order when adding forms.
  // AppletMsg, which PadBinding names, is not declared here but in the applet file, so this block
  // is not complete without that file. As in KeyboardForms, the pointer is to a literal that is
  // never freed.
  return "data_forms = {\n"
         "  BridgeOpenReq = { } BridgeKillReq = { }\n"
         "  BridgeOpenAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  BridgeKillAck = BridgeOpenAck { } BridgeStopRst = BridgeOpenAck { }\n"
         "  BridgeInsertLogin = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
         " TargetLoginData = kClassId_DataPage; }\n"
         "  BridgeUpdateLogin = { LoginCode = kClassId_Uint64; TargetLoginData = kClassId_DataPage; }\n"
         "  BridgeRemoveLogin = { LoginCode = kClassId_Uint64; }\n"
         "  PortalLoginData = { LoginCode = kClassId_Uint64; LoginName = kClassId_String;"
         " TargetLoginData = kClassId_DataPage; }\n"
         "  PortalOpenReq = { LoginList = kClassId_Vector; }\n"
         "  PortalOpenAck = { Result = kClassId_Uint32; }\n"
         "  PortalKillReq = { } PartyMembersReq = { } PortalResendAchievements = { } PortalResendAwards = { }\n"
         "  PortalKillAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  PortalStopRst = PortalKillAck { }\n"
         "  PortalStopped = { Result = kClassId_Uint32; }\n"
         "  TargetGamerData = { }\n"
         "  PortalInsertGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; GamerName = kClassId_String;"
         " LoginCode = kClassId_Uint64; TargetGamerData = kClassId_DataPage; }\n"
         "  PortalUpdateGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; GamerName = kClassId_String;"
         " TargetGamerData = kClassId_DataPage; IsRealName = kClassId_Bool; }\n"
         "  PortalRemoveGamer = { Result = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
         "  PortalInsertBan = { GamerCode = kClassId_Uint64; BanType = kClassId_Sint32; }\n"
         "  PortalRemoveBan = PortalInsertBan { }\n"
         "  PortalPartyMembers = { Members = kClassId_Vector; }\n"
         "  PortalSocialNetworkCaps = { SocialNetworkCaps = kClassId_Uint32; }\n"
         "  PortalPromptLoginReq = { Gophid = kClassId_Uint32; MaxLogins = kClassId_Uint32; PadIndex = kClassId_Uint32; }\n"
         "  PortalSetOnlinePresence = { Gophid = kClassId_Uint32; PresenceMode = kClassId_String;"
         " GamerCode = kClassId_Uint64; }\n"
         "  TargetUpdateInvolved = { GamerCode = kClassId_Uint64; Involved = kClassId_Uint32; }\n"
         "  PadBinding = AppletMsg { GamerCode = kClassId_Uint64; Operation = kClassId_String;"
         " PadIndex = kClassId_Uint32; ArgUint = kClassId_Uint32; }\n"
         "  ControllerConnection = { GamerCode = kClassId_Uint64; Connected = kClassId_Bool;"
         " Reassigned = kClassId_Bool; Arg = kClassId_Sint32; ArgUint = kClassId_Uint32; }\n"
         "  PortalOnlineAccessReq = { Gophid = kClassId_Uint32; } PortalOnlineMultiAccessReq = PortalOnlineAccessReq { }\n"
         "  PortalUserPrivilegesReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " PrivilegeList = kClassId_Vector; }\n"
         "  TextData = { Text = kClassId_String; Pass = kClassId_Bool; }\n"
         "  PortalTextVerify = { Gophid = kClassId_Uint32; TextList = kClassId_Vector; }\n"
         "  ResetUserStats = { Gophid = kClassId_Uint32; ResetAchievements = kClassId_Bool; }\n"
         "  LeaderboardsEnumReq = { Gophid = kClassId_Uint32; }\n"
         "  StorageFileData = { GamerCode = kClassId_Uint64; Name = kClassId_String; Area = kClassId_String;"
         " Ext = kClassId_String; Exists = kClassId_Bool; Result = kClassId_Uint32; Data = kClassId_Buffer;"
         " FileCode = kClassId_Uint64; Date = kClassId_String; TitleText = kClassId_String;"
         " SubTitleText = kClassId_String; DescText = kClassId_String; IconDataWidth = kClassId_Uint32;"
         " IconDataHeight = kClassId_Uint32; IconDataBuffer = kClassId_Buffer; }\n"
         "  StorageOpenReq = { } StorageOpenAck = { Result = kClassId_Uint32; }\n"
         "  StorageEnumReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " StorageFileDataList = kClassId_Vector; }\n"
         "  StorageLoadReq = StorageEnumReq { } StorageSaveReq = StorageEnumReq { } StorageDeleteReq = StorageEnumReq { }\n"
         "  StorageEnumAck = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; StorageFileDataList = kClassId_Vector; }\n"
         "  StorageLoadAck = StorageEnumAck { } StorageSaveAck = StorageEnumAck { } StorageDeleteAck = StorageEnumAck { }\n"
         "  FinderGamerElem = { GamerCode = kClassId_Uint64; ClanCode = kClassId_Uint64; GamerName = kClassId_String;"
         " ClanName = kClassId_String; }\n"
         "  FinderAnnounceReq = { PubSlots = kClassId_Sint32; PriSlots = kClassId_Sint32; Mode = kClassId_String;"
         " AppletData = kClassId_DataPage; GamerList = kClassId_Vector; AllowForeverSearching = kClassId_Bool; }\n"
         "  FinderDiscoverReq = { MinSlots = kClassId_Sint32; MaxSlots = kClassId_Sint32; Mode = kClassId_String;"
         " GamerList = kClassId_Vector; AllowForeverSearching = kClassId_Bool; }\n"
         "  FinderOpenAck = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  FinderKillReq = { } FinderKillAck = { Result = kClassId_Uint32; } FinderStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
         "  TargetMatchData = { ConfabCode = kClassId_Uint64; } AppletMatchData = { LobbyID = kClassId_Uint64; }\n"
         "  FinderInsertMatch = { ConfabCode = kClassId_Uint64; TargetMatchData = kClassId_DataPage;"
         " AppletMatchData = kClassId_DataPage; }\n"
         "  FinderUpdateMatch = FinderInsertMatch { } FinderRemoveMatch = { ConfabCode = kClassId_Uint64; }\n"
         "  AchievementsDataItem = { AchievementName = kClassId_String; }\n"
         "  PortalAwardAchievements = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " AchievementsData = kClassId_Vector; }\n"
         "  PortalReadAchievements = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
         "  AwardDataItem = { AwardName = kClassId_String; }\n"
         "  PortalGivePlayerAwards = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64;"
         " AwardsList = kClassId_Vector; }\n"
         "  AchievementsReq = { Gophid = kClassId_Uint32; }\n"
         "  CommunityPlaceReq = { Gophid = kClassId_Uint32; CommunityURL = kClassId_String; }\n"
         "  OpenAppReq = { Gophid = kClassId_Uint32; OtherAppID = kClassId_Uint32; ExecutableName = kClassId_String; }\n"
         "  GamerDetailsReq = { Gophid = kClassId_Uint32; RequesterGamerCode = kClassId_Uint64;"
         " TargetGamerCode = kClassId_Uint64; ForLeaderBoard = kClassId_Bool; }\n"
         "  FriendListReq = { Gophid = kClassId_Uint32; GamerCode = kClassId_Uint64; }\n"
         "  FriendListEntryData = { ServerCode = kClassId_Uint64; Name = kClassId_String; }\n"
         "  FriendListData = { GamerCode = kClassId_Uint64; FriendData = kClassId_Vector; }\n"
         "  ListDLCEnumReq = { Gophid = kClassId_Uint32; }\n"
         "  ListDLCEnumData = { Path = kClassId_String; DisplayName = kClassId_String; Valid = kClassId_Bool; }\n"
         "  OskOpenReq = { GamerUsed = kClassId_Bool; GamerCode = kClassId_Uint64; Title = kClassId_String;"
         " Default = kClassId_String; Instructions = kClassId_String; Description = kClassId_String;"
         " MaxLen = kClassId_Uint32; Obfuscate = kClassId_Bool; ForceFocus = kClassId_Bool;"
         " ForAFileName = kClassId_Bool; NumbersOnly = kClassId_Bool; }\n"
         "  OskOpenAck = { Result = kClassId_Uint32; } OskDataSyn = { Input = kClassId_String; Canceled = kClassId_Bool; }\n"
         "  OskDataDen = { Input = kClassId_String; } OskKillReq = { } OskKillAck = { Result = kClassId_Uint32; }\n"
         "  NewsDataSend = { TextHash = kClassId_Uint32; Params = kClassId_Vector; Priority = kClassId_Uint32;"
         " Lifetime = kClassId_Uint32; MaxRepeats = kClassId_Uint32; ZoneFlags = kClassId_Uint32; }\n"
         "  NewsDataRecv = NewsDataSend { } NewsDataCheck = { Gophid = kClassId_Uint32; } NewsDataCheckStop = { }\n"
         "  DialogAck = { DialogCode = kClassId_Uint32; ButtonIdent = kClassId_String; GamerCode = kClassId_Uint64; }\n"
         "  MainMenuReq = { } InGameMenuReq = { }\n"
         "  Unanswered = { AllowForeverSearching = kClassId_Bool; GamerList = kClassId_Vector; }\n"
         "}\n";
}

// Writes the four files into the folder (which must exist); the applet
// file is "AppletConfig.txt". Extra keys go into the store target's file.
inline void WriteStackFiles(const std::filesystem::path& dir, const std::string& strExtraTargetKeys) {
  // Joins the name to the folder, so the files can point at one another wherever the folder lies.
  // A relative folder gives relative paths, which then depend on the current directory. The folder
  // is captured by reference, which is fine because neither lambda outlives this call.
  auto Path = [&dir](const char* pszName) { return (dir / pszName).string(); };
  // The stream is a temporary that dies at the end of the statement, so each file is flushed and
  // closed before the next is written, and all four are complete when the function returns.
  // Opening truncates, so a second call on the same folder replaces the files instead of adding to
  // them.
  auto Write = [&dir](const char* pszName, const std::string& text) { std::ofstream(dir / pszName) << text; };
  // The head of the chain: this file names the matron's file, which in turn names those of the
  // switch and the target. AppletMsg comes first in data_forms because DialogReq is built on it,
  // and the keyboard forms go between the two. The brace opened before AppletMsg is closed only
  // after DialogReq, so a form added here must go in before that last brace.
  Write("AppletConfig.txt",
        "Applet = {\n"
        "  matron_config = \"" + Path("Matron.txt") + "\";\n"
        "  data_forms = { AppletMsg = { Text = kClassId_String; }\n" + std::string(KeyboardForms()) +
        "    DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
        " Highlight = kClassId_String; Pri = kClassId_Uint32; } }\n"
        "  dialogs = { SteamNotRunning = { TitleIdent = \"Steam\"; } }\n"
        "}\n");
  // Steam is listed in both target tables with the same path, so a change of file name must be
  // made in both. The leaves of StorageRoot are area names, \"user\" or \"shared\", and the target
  // file's StorageMap has an entry for each. Audio under Saves and Options, for example, is
  // \"shared\", which StorageMap turns into \"Remote\". Keep the two in step: an area name added
  // here needs its entry there.
  Write("Matron.txt",
        "Matron = {\n"
        "  switch_vector = { __switch_Mswin__; }\n"
        "  switch_config = \"" + Path("Switch.txt") + "\";\n"
        "  target_vector = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
        "  targets = { Steam = \"" + Path("Steam.txt") + "\"; }\n"
        "  data_forms = { MatronStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
        "    GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n"
        "  StorageRoot = { Saves = { Slot = \"user\"; Options = { Keys = \"user\"; Audio = \"shared\"; } }"
        " Stats = \"user\"; }\n"
        "}\n");
  // Holds the single key that asks for the bridge to be opened automatically. The choice of target
  // is not made here but in the matron's file, where Steam is the only entry.
  Write("Switch.txt", "Switch = {\n  auto_bridge = true;\n}\n");
  // The first literal is made a std::string because two plain character pointers cannot be added.
  // The extra keys come last, just before the brace that closes Target, so they must be whole
  // entries, each with its own semicolon, such as \"some_key = 1;\"; an empty string adds nothing.
  // A key already set above would then stand in the file twice. Both storage areas map to the same
  // \"Remote\" entry, so files of the two areas are not kept apart by folder.
  Write("Steam.txt", std::string("Target = {\n") + StackForms() +
                         "  app_id = 480;\n  overlay = bottom_right;\n  auto_portal = true;\n"
                         "  portal_return_to_title_on_logout = false;\n  auto_confab = false;\n"
                         "  StorageMap = { user = \"Remote\"; shared = \"Remote\"; }\n" +
                         strExtraTargetKeys + "}\n");
}

}  // namespace QebPlatformTest
