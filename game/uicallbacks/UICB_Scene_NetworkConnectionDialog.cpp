/*
 * Runs the connection check as a state machine that advances by at most one state in an update,
 * apart from a cancel, which jumps to the error state first. The network setup does the two access
 * checks and the portal verifies the names; the start states launch a request and the wait states
 * poll it. All progress lives in one global record, while two shared flags say whether the check
 * serves an invitation or the leaderboards. Error and success both lead to the finished state,
 * which closes the dialog. Exit resets the record, and a resume starts the check over.
 */
#include "game/uicallbacks/UICB_Scene_NetworkConnectionDialog.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GuiTextLib.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/input/ZarnNameGenerator.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_NetworkConnectionDialogData gUICB_NetworkConnectionDialog_DATA;

namespace {

constexpr uint32_t kZarnsPerTeam = 8;

// The names the platform verifies, in the request's order: each saved
// team's name and its Zarns' names, then every scheme's display name.
void SendTextVerify(UICB_NetworkConnectionDialogData& data) {
  QebPlatform::Matron matron = Platform::GetMatron();
  data.m_TextVerifyRequest = matron.CreateDocket("PortalTextVerify");
  // A resumed dialog can send a second request, so entries left from the first must go or the
  // answer would no longer match in length.
  data.m_TextVerifyList.clear();
  const auto Add = [&](const XString& text) {
    data.m_Text = text;
    QebPlatform::Docket entry = matron.CreateDocket("TextVerify");
    // A string without a buffer is sent as empty text rather than skipped, because a missing entry
    // would shift the index of all later names.
    entry.SetString("Text", data.m_Text.c_str() ? data.m_Text.c_str() : "");
    data.m_TextVerifyList.push_back(entry);
  };
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // Without a team manager the count is 0, so the loop below is not entered and the null pointer
  // is not used.
  data.m_uTeamCount = pTeams ? pTeams->GetTeamCount() : 0u;
  for (uint32_t t = 0; t < data.m_uTeamCount; ++t) {
    const UserTeam team = pTeams->GetTeamCopy(static_cast<int32_t>(t));
    Add(team.GetTeamName());
    for (uint32_t z = 0; z < kZarnsPerTeam; ++z) Add(team.GetZarnName(z));
  }
  for (uint32_t s = 0; s < SchemeMan::GetNumSchemes(); ++s) Add(SchemeMan::GetSchemeDisplayName(s));
  data.m_TextVerifyRequest.SetVector("TextList", data.m_TextVerifyList);
  data.m_TextVerifyGopher = Platform::GetPortal().Send(data.m_TextVerifyRequest);
}

// The entries a request made now would hold: nine for each saved team and
// one for each scheme.
uint32_t EntriesNow() {
  const UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // With 2 teams and 5 schemes this gives 2 * 9 + 5 = 23 entries.
  return (pTeams ? pTeams->GetTeamCount() : 0u) * (1u + kZarnsPerTeam) + SchemeMan::GetNumSchemes();
}

// The invitation the dialog serves, if any, is declined.
void DeclineInvite() {
  // A cancel declines at once and the error state calls this again in the same update; clearing
  // the flag makes the second call do nothing.
  if (!gUICB_bConnectionCheckForInvite) return;
  Platform::CancelInvite();
  gUICB_bConnectionCheckForInvite = false;
}

}  // namespace

namespace UICB_Scene_NetworkConnectionDialog {

void ResetData() {
  gUICB_NetworkConnectionDialog_DATA = UICB_NetworkConnectionDialogData{};
  gUICB_bConnectionCheckForLeaderboards = false;
  g_bOnlineResetDone = true;
}

// A failed team or Zarn name gets a generated verified name, a failed
// scheme name the custom text. A gamer barred from user-made content fails
// every name; an answer without a readable "Pass" keeps its name. An answer
// that does not hold one entry for each name sent (or for each name there
// is now) is not applied at all: reading it would pair answers and names
// wrongly, so every name is kept.
bool ApplyTextVerify() {
  const UICB_NetworkConnectionDialogData& data = gUICB_NetworkConnectionDialog_DATA;
  const uint32_t uAnswers = data.m_TextVerifyGopher.GetLength();
  // The first comparison catches an answer of the wrong length, the second a change in the number
  // of names while the request was under way. Both must hold before positions in the answer can be
  // matched to names.
  if (uAnswers != data.m_TextVerifyList.size() || uAnswers != EntriesNow()) {
    QebPrintf("NetworkConnectionDialog: the name check answered %u entries for %u names: every name is kept\n",
              uAnswers, static_cast<unsigned>(data.m_TextVerifyList.size()));
    return false;
  }
  bool bAllFail = false;
  for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
    if (gamer.IsValid() && gamer.HasBan(QebPlatform::kBanType_NoUGC)) bAllFail = true;
  // Running position in the answer. Failed() must be called exactly once for each name, in the
  // order SendTextVerify added them: team 0 uses entries 0 to 8, team 1's own name is entry 9 and
  // its creature 2 is entry 12.
  uint32_t k = 0;
  const auto Failed = [&]() {
    // The position advances before the ban is looked at, so it stays in step on both paths.
    const uint32_t uAnswer = k++;
    if (bAllFail) return true;
    QebPlatform::Docket answer;
    answer = data.m_TextVerifyGopher.GetAnswer(uAnswer);
    bool bPass = true;
    return answer.GetBool("Pass", bPass) && !bPass;
  };
  if (UserTeamMan* pTeams = UserTeamMan::GetInstance()) {
    for (uint32_t t = 0; t < pTeams->GetTeamCount(); ++t) {
      // This is a copy, so replacements reach the manager only through the SetTeam call at the end
      // of the loop body, which is left out when no name failed.
      UserTeam team = pTeams->GetTeamCopy(static_cast<int32_t>(t));
      bool bChanged = false;
      // The names come from the save file: printed as arguments, cut.
      if (Failed()) {
        // Kept before the replacement is set, so that the log line can show both the entered and
        // the shown name.
        const XString entered = team.GetTeamName();
        team.SetVerifiedTeamName(ZarnNameGenerator::GetNextName());
        QebPrintf("NetworkConnectionDialog: the team name \"%.64s\" did not pass the name check: it shows as \"%s\"\n",
                  entered.c_str(), team.GetTeamName().c_str());
        bChanged = true;
      }
      for (uint32_t z = 0; z < kZarnsPerTeam; ++z) {
        if (!Failed()) continue;
        const XString entered = team.GetZarnName(z);
        team.SetVerifiedZarnName(z, ZarnNameGenerator::GetNextName());
        QebPrintf("NetworkConnectionDialog: creature %u of team \"%.64s\", \"%.64s\", did not pass the name check: it "
                  "shows as \"%s\"\n",
                  static_cast<unsigned>(z), team.GetTeamName().c_str(), entered.c_str(), team.GetZarnName(z).c_str());
        bChanged = true;
      }
      if (bChanged) pTeams->SetTeam(static_cast<int32_t>(t), team);
    }
  }
  // Schemes continue with the position the teams left off at, so this loop has to stay after the
  // team loop.
  for (uint32_t s = 0; s < SchemeMan::GetNumSchemes(); ++s)
    if (Failed()) SchemeMan::SetSchemeDisplayName(s, GuiTextLib::GetText("Gui.Custom").c_str());
  return true;
}

void StartMasterEvent(int32_t iEvent) {
  UICB_SceneSupport::StartEvent(gUICB_NetworkConnectionDialog_DATA.m_pMasterMenu, iEvent);
}

void ShowFailure() {
  // A failed name verification arrives here with result 0, because both access checks had passed
  // by then. It matches neither special case and so starts the general failure event.
  const int32_t iResult = gUICB_NetworkConnectionDialog_DATA.m_iLastResult;
  StartMasterEvent(iResult == NetSetup::kResult_AccessRestricted ? kEvent_Refused
                   : iResult == -1                               ? kEvent_Close
                                                                 : kEvent_Failed);
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_NetworkConnectionDialogData& data = gUICB_NetworkConnectionDialog_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_NetworkConnectionDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from NetworkConnectionDialog Screen\"");
  data.m_pCancelButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_Cancel",
      "gUICB_NetworkConnectionDialog_DATA.m_pCancelButton && \"Missing BTN_Cancel from NetworkConnectionDialog "
      "Screen\"");
  // Drops a press left over from the previous screen, which could otherwise count as a cancel in
  // the first update.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_NetworkConnectionDialogData& data = gUICB_NetworkConnectionDialog_DATA;
  NetSetup* pNet = NetSetup::GetInstance();
  const cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // A cancel needs input code 11 while the pointer is over the cancel button. It is handled ahead
  // of the switch, so the error state set here runs in this same update, whichever step the check
  // was in.
  if (UICB_SceneSupport::GetLastInputCode() == 11 && p2D && data.m_pCancelButton &&
      p2D->m_pItemUnderPointer == data.m_pCancelButton) {
    if (pNet && pNet->IsBusy()) pNet->RequestCancel();
    DeclineInvite();
    UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, false);
    // Overwrites any earlier result, so ShowFailure picks the close event instead of a failure
    // message.
    data.m_iLastResult = -1;
    data.m_eState = UICB_SND_State_Error;
  }
  // Cleared in every update, used or not, so a press elsewhere cannot turn into a cancel once the
  // pointer moves onto the button.
  UICB_SceneSupport::SetLastInputCode(0);
  const float fNow = QebGetTimeSeconds();
  switch (data.m_eState) {
    case UICB_SND_State_Init:
      data.m_fStartTime = fNow;
      QebPrintf("+++ UICB_SND_State_Available\n");
      data.m_eState = UICB_SND_State_Available;
      break;
    case UICB_SND_State_Available:
      // If the setup is absent or does not start the check, the state stays as it is and the next
      // update tries again.
      if (pNet && pNet->StartOnlineAccessCheck()) data.m_eState = UICB_SND_State_Wait_Available;
      break;
    case UICB_SND_State_Wait_Available:
      if (!pNet || pNet->IsBusy()) break;
      data.m_iLastResult = pNet->GetErrorCode();
      // Failures are retried by age: with a start at 10.0 s, a failure seen at 10.3 s goes back to
      // the available step, while one seen at 10.5 s is final because 0.5 is not below the limit.
      // The start time is not renewed by a retry.
      if (data.m_iLastResult == 0)
        data.m_eState = UICB_SND_State_Allowed;
      else
        data.m_eState = fNow - data.m_fStartTime < kRetrySeconds ? UICB_SND_State_Available : UICB_SND_State_Error;
      break;
    case UICB_SND_State_Allowed:
      // The flag selects which kind of access is checked, so it must keep its value until the text
      // step has read it too.
      if (pNet && pNet->StartAccessCheck(gUICB_bConnectionCheckForLeaderboards))
        data.m_eState = UICB_SND_State_Wait_Allowed;
      break;
    case UICB_SND_State_Wait_Allowed:
      if (!pNet || pNet->IsBusy()) break;
      data.m_iLastResult = pNet->GetErrorCode();
      if (data.m_iLastResult != 0) {
        // The error path bypasses the text step, where the flag is otherwise cleared, so it is
        // cleared here to keep it from affecting the next check.
        gUICB_bConnectionCheckForLeaderboards = false;
        data.m_eState = UICB_SND_State_Error;
      } else {
        data.m_eState = UICB_SND_State_Text_Verify_Init;
      }
      break;
    case UICB_SND_State_Text_Verify_Init:
      if (gUICB_bConnectionCheckForLeaderboards) {
        // The leaderboards show no names of the player's own making.
        QebPrintf("NetworkConnectionDialog: leaderboard access allowed, no names to check\n");
        data.m_eState = UICB_SND_State_Success;
      } else {
        SendTextVerify(data);
        data.m_eState = UICB_SND_State_Wait_Text_Verify;
      }
      gUICB_bConnectionCheckForLeaderboards = false;
      break;
    case UICB_SND_State_Wait_Text_Verify: {
      if (!data.m_TextVerifyGopher.IsValid()) {
        // No portal took the request: the names cannot be verified.
        data.m_eState = UICB_SND_State_Error;
        break;
      }
      const QebPlatform::Result result = data.m_TextVerifyGopher.GetResult();
      if (result == QebPlatform::kResult_Pending) break;
      if (result == QebPlatform::kResult_Success) {
        // The return value is not needed: an answer that does not fit leaves the names as they
        // are, and the check still succeeds.
        ApplyTextVerify();
        data.m_eState = UICB_SND_State_Success;
      } else {
        data.m_eState = UICB_SND_State_Error;
      }
      break;
    }
    case UICB_SND_State_Error:
      DeclineInvite();
      ShowFailure();
      data.m_eState = UICB_SND_State_Finished;
      break;
    case UICB_SND_State_Success:
      // An invitation takes several updates. The first pass below tells the platform to proceed
      // and sets this flag; later updates wait here until the invitation is no longer active, then
      // fall through to the success event, since the invite flag is already cleared.
      if (data.m_bWaitingForInvite) {
        if (Platform::IsInviteActive()) break;
        data.m_bWaitingForInvite = false;
      }
      // Holds back a quick success: a check started at 10.0 s does not get past this line before
      // 10.5 s.
      if (fNow < data.m_fStartTime + kRetrySeconds) break;
      if (gUICB_bConnectionCheckForInvite) {
        Platform::ProceedWithInvite();
        gUICB_bConnectionCheckForInvite = false;
        data.m_bWaitingForInvite = true;
        break;
      }
      StartMasterEvent(kEvent_Succeeded);
      data.m_eState = UICB_SND_State_Finished;
      break;
    case UICB_SND_State_Finished:
      // Runs again in each update until the scene goes away. The close event follows at least one
      // update after the result's event, and is held back while the exception dialog is shown.
      if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->SetPaused(false);
      if (!gRFlowSystem.IsExceptionDialogShown()) StartMasterEvent(kEvent_Close);
      break;
  }
  return 1;
}

int OnResume(cVI2_2DP* /*pCaller*/) {
  UICB_SceneSupport::SetLastInputCode(0);
  // Only the step is set back. The element pointers found on entry are still needed, and the first
  // step takes a new start time.
  gUICB_NetworkConnectionDialog_DATA.m_eState = UICB_SND_State_Init;
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  ResetData();
  return 1;
}

}  // namespace UICB_Scene_NetworkConnectionDialog

namespace UICBInterface_ALL_SCENE {
int UICallback_NetworkConnectionDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_NetworkConnectionDialog::OnEnter,
      .pfnUpdate = &UICB_Scene_NetworkConnectionDialog::OnUpdate,
      .pfnExit = &UICB_Scene_NetworkConnectionDialog::OnExit,
      .pfnResume = &UICB_Scene_NetworkConnectionDialog::OnResume};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
