// What the online lobby and the mid-match lobby share: leaving on a kick,
// the fade into the next match (once per start), the random landscape the
// lobby options describe (its rules taken at an option change, generated
// on the next drawn frame, its theme's backdrop behind both panels), the
// host's user-made level shown by its preview picture (downloaded first
// when needed), and the withdrawal of the local player's ready mark. Each
// works on a scene's own record, whose members carry the same names in
// both. Logic and render passes of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DTex.h"
#include "game/netplay/NetSetup.h"
#include "game/world/RLGRules.h"

class cVI2_2DMenu;
class cVI2_2DP;
class cVI2_2DScene;
class cRM_Texture;
class UGCDownloadHandler;

namespace UICB_OnlineLobbySupport {

// The lobby options of table 0 the screens read.
inline constexpr int32_t kOption_Theme = 4;
inline constexpr int32_t kOption_LandType = 5;
inline constexpr int32_t kOption_Variation = 6;
inline constexpr int32_t kOption_WorldSeed = 7;
inline constexpr int32_t kOption_Level = 8;
inline constexpr int32_t kOption_Buildings = 9;
inline constexpr int32_t kOption_UserLevel = 55;
// The reasons the screens leave the session for.
inline constexpr int32_t kLeaveReason_Kicked = NetSetup::kLeaveReason_Kicked;
inline constexpr int32_t kLeaveReason_PreviewFailed = 1337;
// Item indices of the host and guest panels' theme backers.
inline constexpr uint32_t kHostBackerIndex = 52;
inline constexpr uint32_t kGuestBackerIndex = 14;
// "ON USER 17", the kicked animation.
inline constexpr int32_t kEvent_User17 = 25;
// The ready button's bit while it shows the ready state.
inline constexpr uint32_t kReadyShownFlag = 0x04000000u;

// The scene's item of that table index when it is a texture; null (after
// reporting pszMissing) when the index is not in use, and null after a
// report naming the item when it is of another type.
cVI2_2DTex* FindTextureAt(cVI2_2DScene* pScene, uint32_t uIndex, const char* pszMissing);
// Presence mode 2 (the versus front end) and the primary user's presence
// published.
void UpdateLobbyPresence();
// The element of that name when it is a menu; null after reporting
// pszMissing otherwise.
cVI2_2DMenu* FindMenu(cVI2_2DScene* pScene, const char* pszName, const char* pszMissing);
// Open: its item flags hold both active bits.
bool IsMenuOpen(const cVI2_2DP* pMenu);

// On a kick: leaves the session (reason 10) and plays the item's "ON USER
// 17" (shown first; "pEventSystem != NULL" without events). True when the
// lobby was left.
bool CheckKicked(cVI2_2DP* pKickedItem);
// The match-start watch: bStartHandled cleared while the ready countdown
// has not run out; once the session is active and it has, the session
// stops admitting roaming players and the fade's "ON USER 2" runs once
// (the flow's interruptible flag cleared). True when the fade started.
bool WatchMatchStart(bool& bStartHandled, cVI2_2DP* pFadePoly);
// The rules the options of table 0 describe (the theme by option 4's text,
// its seed template by land type and variation, seed, buildings, level).
RLGRules RulesFromOptions(const NetSetup& net);
// The other way: the rules into the options of the current table (option
// 4's entry of the theme, then the selected values of 7 the world seed, 5
// the land type, 6 the variation, 9 the buildings as 1 or 0 and 8 the
// level, in that order). A rule without a theme is reported and selects no
// theme.
void WriteOptionsFromRules(NetSetup& net, const RLGRules& rules);
// The two rules make the same user seed.
bool SameLandscape(const RLGRules& a, const RLGRules& b);
// The theme's "FrontendBackground" on both backers once the generator has
// nothing pending.
void ShowThemeBackdrop(cVI2_2DTex* pHost, cVI2_2DTex* pGuest);
// Withdraws the local player's ready mark (when set): the button shows
// "FE.Multiplayer.Ready" again and loses its ready bit.
void ClearLocalReady(cVI2_2DP* pReadyButton);
// The download handler for a user level whose item is available (state 4
// or 5); null when none is.
UGCDownloadHandler* FindAvailableItem(uint64_t uId);
// The first handler of that id, in whatever state; null when none.
UGCDownloadHandler* FindItem(uint64_t uId);
// The preview's texture resource for the level: the old one unloaded and
// destroyed, a new one named "userLevels:/<id>.png" on the texture item.
// Null (after reporting pszFailed) when the resource cannot be made.
cRM_Texture* ReplacePreviewAsset(cRM_Texture* pOld, uint64_t uId, cVI2_2DTex* pTexture, const char* pszFailed);
// The old preview resource unloaded and destroyed (nothing for null).
void DestroyPreviewAsset(cRM_Texture* pAsset);
// The render pass: with the world not loading and the generator idle, a
// due generation from the applied rules (bRulesChanged cleared).
void GenerateIfDue(bool& bRulesChanged, const RLGRules& applied);

}  // namespace UICB_OnlineLobbySupport

// --- the parts both screens' records share (members of the same names) ---
namespace UICB_OnlineLobbySupport {

void SetItemActive(cVI2_2DP* pItem, bool bActive);
// A download handler for the user level's preview (the user-content
// manager's).
UGCDownloadHandler* AddPreviewDownload(uint64_t uId);
// The preview download, while one is watched: a handler waiting to start
// is started, a finished one shows the preview (pfnShow) and ends the
// watch. True (the watch ended) when the download failed.
bool WatchPreviewDownload(bool& bDownloading, UGCDownloadHandler* pHandler, cVI2_2DP* pLoadingPreviewer,
                          void (*pfnShow)());
// A new user level: its preview shown when its item is available, else the
// loading previewer shown, the picture hidden and a download started.
template <class Data>
void TakeUserLevel(Data& data, uint64_t uLevel, void (*pfnShow)()) {
  data.m_uPreviewId = uLevel;
  if (FindAvailableItem(uLevel)) {
    SetItemActive(data.m_pUGCLoadingPreviewer, false);
    pfnShow();
    return;
  }
  SetItemActive(data.m_pUGCLoadingPreviewer, true);
  SetItemActive(data.m_pUGCPreviewTexture, false);
  data.m_pDownloadHandler = AddPreviewDownload(uLevel);
  data.m_bDownloading = true;
}
// The new rules become the applied ones (a generation due) when they make
// another landscape.
template <class Data>
void TakeRules(Data& data, const RLGRules& rules) {
  if (SameLandscape(rules, data.m_AppliedRules)) return;
  data.m_bRulesChanged = true;
  data.m_AppliedRules = rules;
}
// The record to its start, its preview resource destroyed, the applied
// rules kept.
template <class Data>
void ResetRecord(Data& data) {
  DestroyPreviewAsset(data.m_pUGCPreviewAsset);
  RLGRules rules = data.m_AppliedRules;
  data = Data{};
  data.m_AppliedRules = rules;
}
// The elements both screens find, with the record's name in each report.
struct ScreenElements {
  cVI2_2DP* pFadePoly = nullptr;
  cVI2_2DTex* pHostBacker = nullptr;
  cVI2_2DTex* pGuestBacker = nullptr;
  cVI2_2DP* pMaster = nullptr;
  cVI2_2DP* pLoadingPreviewer = nullptr;
  cVI2_2DTex* pPreviewTexture = nullptr;
};
ScreenElements FindFirstElements(cVI2_2DScene* pScene, const char* pszRecord);
void FindPreviewElements(cVI2_2DScene* pScene, const char* pszRecord, ScreenElements& elements);
// Under an exception dialog of the flow the ready button is looked up
// again ("pReadyBtn" when missing) and the local player's mark withdrawn.
void WithdrawReadyUnderDialog(cVI2_2DScene* pScene);
// Leaving either screen: music track 0 stopped in every slot, the screen's
// record reset, the generated world committed.
void OnLeaveScreen(void (*pfnReset)());

}  // namespace UICB_OnlineLobbySupport
