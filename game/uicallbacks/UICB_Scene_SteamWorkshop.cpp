/*
 * Drives the workshop dialogs as a state machine over one global record, which holds the scene's
 * items and the current state. OnEnter clears the record, finds the items by name and hides both
 * dialogs; OnUpdate then runs one state per call, and OnExit clears the record again. The show and
 * start states set up a dialog and move on at once, while the waiting states stay until a press or
 * until UGCManager reports a result. Presses come from the shared last input code together with
 * the navigation focus, so OnUpdate clears that code at its end.
 */
#include "game/uicallbacks/UICB_Scene_SteamWorkshop.h"

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_TitledFrame.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/xbase/StandardWrappers.h"

// The item pointers are only borrowed from the scene: they are looked up in OnEnter, dropped in
// OnExit and never deleted here.
UICB_SteamWorkshopData gUICB_SteamWorkshop_DATA;

namespace {

// The dialog's title, body and the labels of its two buttons (null: the
// yes button is hidden).
struct DialogLayout {
  const char* pszTitle;
  const char* pszBody;
  const char* pszOkay;
  // Set in each layout below, because ApplyLayout always shows this button and passes its label on
  // without a null test.
  const char* pszCancel;
};
constexpr DialogLayout kChecking = {"FE.Title.Updating", "FE.Body.Updating", nullptr, "Gui.Common.Cancel"};
// The one layout with two buttons: here the cancel button carries "No" and the yes button is
// shown.
constexpr DialogLayout kUpdatesAvailable = {"FE.Updates.Available.Title", "FE.Updates.Available.Body",
                                            "Gui.Common.Yes", "Gui.Common.No"};
constexpr DialogLayout kNoUpdates = {"FE.No.Updates.Title", "FE.No.Updates.Body", nullptr, "Gui.Common.Okay"};
constexpr DialogLayout kDownloading = {"FE.Downloading.Title", "FE.Downloading.Body", nullptr, "Gui.Common.Cancel"};
constexpr DialogLayout kDownloadComplete = {"FE.Downloading.Completed.Title", "FE.Downloading.Completed.Body",
                                            nullptr, "Gui.Common.Okay"};

// The item's text (a text item's text, a button's label) becomes the key. A
// button that is a plain plate has no title of its own: its label is the
// first text item it holds.
void SetTextKey(cVI2_2DP* pItem, const char* pszKey) {
  if (!pItem) return;
  // A text item or a titled frame takes the key itself, so its children are not searched.
  if (dynamic_cast<cVI2_2DTxt*>(pItem) || dynamic_cast<cVI2_TitledFrame*>(pItem)) {
    pItem->SetTitleToken(pszKey);
    return;
  }
  // Only direct children are looked at, and the first text item wins. A button whose text sits
  // deeper keeps its old label.
  for (cVI2_2DP* pChild = pItem->GetFirstChild(); pChild; pChild = pChild->GetNext())
    if (auto* pLabel = dynamic_cast<cVI2_2DTxt*>(pChild)) {
      pLabel->SetTitleToken(pszKey);
      return;
    }
}

// Sets both texts and both buttons on every call, so nothing of the previous layout stays. Going
// from kUpdatesAvailable to kDownloading, for example, the null pszOkay hides the yes button that
// the question had shown.
void ApplyLayout(const DialogLayout& layout) {
  UICB_SteamWorkshopData& data = gUICB_SteamWorkshop_DATA;
  QebPrintf("UICB_Scene_SteamWorkshop: the dialog reads \"%s\"\n", layout.pszTitle);
  SetTextKey(data.m_pUpdateTitle, layout.pszTitle);
  SetTextKey(data.m_pUpdateBody, layout.pszBody);
  UICB_SceneSupport::SetActive(data.m_pBtnOkay, layout.pszOkay != nullptr);
  if (layout.pszOkay) SetTextKey(data.m_pBtnOkay, layout.pszOkay);
  UICB_SceneSupport::SetActive(data.m_pBtnCancel, true);
  SetTextKey(data.m_pBtnCancel, layout.pszCancel);
  // Comes last, after the buttons are switched on or off, so that the focus is rebuilt for the
  // buttons this layout leaves.
  if (data.m_pScene && data.m_pUpdateDialog) data.m_pScene->GetFocusSystem().Rebuild(data.m_pUpdateDialog, true);
}

// A press of the item in this update: an item press is the last input and
// the item has the focus.
bool Pressed(const cVI2_2DP* pItem) {
  // The null test matters beyond safety of access: with a missing item and nothing focused, the
  // comparison below would be null against null and count as a press.
  if (!pItem || UICB_SceneSupport::GetLastInputCode() != 11) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D && p2D->GetNavigation().GetFocusedItem() == pItem;
}

}  // namespace

namespace UICB_Scene_SteamWorkshop {

// A default record has state 0, which is kState_Idle, so a reset also stops whatever step the
// machine was in.
void Reset() { gUICB_SteamWorkshop_DATA = UICB_SteamWorkshopData(); }

int OnEnter(cVI2_2DP* pCaller) {
  // Must come before StoreCaller, since it would wipe the scene pointer that the lookups below
  // need.
  Reset();
  UICB_SteamWorkshopData& data = gUICB_SteamWorkshop_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  gUICB_bLobbyCreated = false;
  // Pairs each record member with its item name and the message for a missing item, so that one
  // loop fills them all. A new item needs a member in the record and a row here.
  const struct {
    cVI2_2DP* UICB_SteamWorkshopData::*pMember;
    const char* pszName;
    const char* pszMissing;
  } kElements[] = {
      {&UICB_SteamWorkshopData::m_pMaster, "MNU_Master",
       "gUICB_SteamWorkshop_DATA.m_pMaster && \"Missing MNU_Master from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pErrorDialog, "MNU_NetworkErrorDialog",
       "gUICB_SteamWorkshop_DATA.m_pErrorDialog && \"Missing MNU_NetworkErrorDialog from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pUpdateDialog, "MNU_DownloadDialog",
       "gUICB_SteamWorkshop_DATA.m_pUpdateDialog && \"Missing MNU_DownloadDialog from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pUpdateTitle, "TXT_Download_Title",
       "gUICB_SteamWorkshop_DATA.m_pUpdateTitle && \"Missing TXT_Download_Title from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pUpdateBody, "TXT_Download_Body",
       "gUICB_SteamWorkshop_DATA.m_pUpdateBody && \"Missing TXT_Download_Body from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pErrorBody, "TXT_Error_Body",
       "gUICB_SteamWorkshop_DATA.m_pErrorBody && \"Missing TXT_Error_Body from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pBtnCancel, "BTN_Download_Cancel",
       "gUICB_SteamWorkshop_DATA.m_pBtnCancel && \"Missing BTN_Download_Cancel from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pBtnOkay, "BTN_Download_Accept",
       "gUICB_SteamWorkshop_DATA.m_pBtnOkay && \"Missing BTN_Download_Accept from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pRefreshBtn, "BTN_Refresh",
       "gUICB_SteamWorkshop_DATA.m_pRefreshBtn && \"Missing BTN_Refresh from Steam workshop screen\""},
      {&UICB_SteamWorkshopData::m_pErrorOK, "BTN_ERROR_OK",
       "gUICB_SteamWorkshop_DATA.m_pErrorOK && \"Missing BTN_ERROR_OK from Steam workshop screen\""},
  };
  for (const auto& element : kElements)
    data.*element.pMember = UICB_SceneSupport::FindElement(data.m_pScene, element.pszName, element.pszMissing);
  // The page opens idle: the scene's entry shows every item, and neither
  // dialog may stand until the update machine opens it.
  UICB_SceneSupport::SetActive(data.m_pUpdateDialog, false);
  UICB_SceneSupport::SetActive(data.m_pErrorDialog, false);
  return 1;
}

// A state set in one call runs in the next. After a refresh press, that update only sets
// kState_StartCheck, the next one opens the dialog and starts the enumeration, and the one after
// that first asks for the result.
int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_SteamWorkshopData& data = gUICB_SteamWorkshop_DATA;
  UGCManager& content = UGCManager::GetInstance();
  switch (data.m_iState) {
    case kState_Idle:
      if (Pressed(data.m_pRefreshBtn)) data.m_iState = kState_StartCheck;
      break;
    case kState_StartCheck:
      UICB_SceneSupport::SetActive(data.m_pUpdateDialog, true);
      ApplyLayout(kChecking);
      content.EnumerateSubscribedItems();
      data.m_iState = kState_Checking;
      break;
    case kState_Checking:
      if (Pressed(data.m_pBtnCancel)) data.m_iState = kState_Close;
      // Failure is asked about before completion, so a failed enumeration leads to the error
      // dialog whatever the evaluation reports.
      if (content.HasEnumerationFailed())
        data.m_iState = kState_ShowError;
      else if (content.IsSubscribedEvaluationComplete())
        data.m_iState = content.AnyItemNeedsDownload() ? kState_ShowAvailable : kState_ShowNone;
      break;
    case kState_ShowAvailable:
      ApplyLayout(kUpdatesAvailable);
      data.m_iState = kState_WaitYesNo;
      break;
    case kState_WaitYesNo:
      if (Pressed(data.m_pBtnCancel))
        data.m_iState = kState_Close;
      else if (Pressed(data.m_pBtnOkay))
        data.m_iState = kState_StartDownloads;
      break;
    case kState_ShowNone:
      ApplyLayout(kNoUpdates);
      data.m_iState = kState_WaitNone;
      break;
    // Both end messages show a single button, the cancel item labelled "Okay", so one test serves
    // the two states.
    case kState_WaitNone:
    case kState_WaitComplete:
      if (Pressed(data.m_pBtnCancel)) data.m_iState = kState_Close;
      break;
    case kState_StartDownloads:
      ApplyLayout(kDownloading);
      content.StartAllDownloads();
      data.m_iState = kState_Downloading;
      break;
    case kState_Downloading:
      // Failures are looked at only once all items have finished, so one failed item does not cut
      // the others short. With three items of which one fails, the error dialog appears after the
      // third has ended.
      if (content.AreAllItemsFinished()) data.m_iState = content.AnyItemFailed() ? kState_ShowError : kState_ShowComplete;
      break;
    case kState_ShowError:
      // The update dialog goes before the error dialog comes up, so the two do not stand together.
      UICB_SceneSupport::SetActive(data.m_pUpdateDialog, false);
      ApplyLayout(kChecking);
      UICB_SceneSupport::SetActive(data.m_pErrorDialog, true);
      data.m_iState = kState_ErrorShown;
      break;
    case kState_ErrorShown:
      if (Pressed(data.m_pErrorOK)) {
        // Unlike kState_Close, this starts no event on the master menu: the screen stays and a
        // refresh can start a new check.
        UICB_SceneSupport::SetActive(data.m_pErrorDialog, false);
        data.m_iState = kState_Idle;
      }
      break;
    case kState_ShowComplete:
      ApplyLayout(kDownloadComplete);
      data.m_iState = kState_WaitComplete;
      break;
    case kState_Close:
      UICB_SceneSupport::SetActive(data.m_pUpdateDialog, false);
      ApplyLayout(kChecking);
      UICB_SceneSupport::StartEvent(data.m_pMaster, UICB_SceneSupport::kEvent_User2);
      // Going idle in the same update makes the closing event start once for each close.
      data.m_iState = kState_Idle;
      break;
    default:
      data.m_iState = kState_Idle;
      break;
  }
  // Cleared in every state, even one that reads no press, so a press lasts for one update.
  // Otherwise the code of an earlier press could count for whichever button has the focus in a
  // later state.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  return 1;
}

}  // namespace UICB_Scene_SteamWorkshop

namespace UICBInterface_ALL_SCENE {
int UICallback_SteamWorkshop(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_SteamWorkshop::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_SteamWorkshop::OnUpdate,
                                                         .pfnExit = &UICB_Scene_SteamWorkshop::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE
