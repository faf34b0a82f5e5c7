/*
 * Turns request pages from the work pipe into store calls, host folder listings or relayed pages,
 * and posts the answers to the main pipe through the switch. HandlePage tests the page's code and
 * passes it to one handler; work that must wait for a later pass leaves a pump behind, which
 * Update runs until the pump removes itself. Update and HandlePage do nothing useful until
 * Initialise has supplied the switch. The dialog state links both paths: the store callback
 * records a lost connection, Update raises the dialog, and the acknowledgement page frees its code
 * again.
 */
#include "qeb/qebplatform/QebPlatformSystemSteam.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/StandardWrappers.h"
#include "sys/base/SysPath.h"
#include "sys/store/SysStore.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformSystemSteamRealm, "QebPlatform::SystemSteam", 35);

namespace QebPlatform {

namespace {

// The install folder of another application is read into a buffer of this
// size; at most one byte less of it is used.
constexpr uint32_t kAppFolderBuffer = 1024;

// The value starts zeroed or empty, and the outcome of Get is not looked at, so a field that Get
// leaves unwritten arrives in the new page as 0, false or an empty text rather than as an
// indeterminate value.
template <class T>
void SystemCopyField(const DataPageImpl& from, DataPageImpl& to, const char* pszField) {
  T value{};
  from.Get(pszField, value);
  to.Set(pszField, value);
}

// The kind is tested before the downcast, because a static_cast to the wrong class would be
// undefined behaviour. An empty object and an object of another kind both give null, which callers
// must skip.
DataPageImpl* SystemPageOf(const Object& object) {
  ObjectImpl* pObject = object.GetImpl();
  return pObject != nullptr && pObject->IsKindOf(kClassId_DataPage) ? static_cast<DataPageImpl*>(pObject) : nullptr;
}

}  // namespace

// The store keeps a bare pointer to this object as the callback context, so each handle is kept
// for the destructor.
SystemSteam::SystemSteam() {
  m_uCallbacks[0] = sys::RegisterStoreCallback(sys::kStoreCallback_ServersConnected, this, &OnServerCallback);
  m_uCallbacks[1] = sys::RegisterStoreCallback(sys::kStoreCallback_ServerConnectFailure, this, &OnServerCallback);
  m_uCallbacks[2] = sys::RegisterStoreCallback(sys::kStoreCallback_ServersDisconnected, this, &OnServerCallback);
}

// Without this the store would go on calling OnServerCallback with a pointer to a destroyed
// object.
SystemSteam::~SystemSteam() {
  for (const uint32_t uHandle : m_uCallbacks) sys::UnregisterStoreCallback(uHandle);
}

void SystemSteam::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, QebScript::Datum* pSettings,
                             SwitchImpl* pSwitch) {
  SystemImpl::Initialise(pConfig, pDict, pSettings);
  m_pSwitch = pSwitch;
}

// A connect failure counts as a loss just like a disconnect: any id but ServersConnected clears
// the flag. The message is printed only on a change, so repeated failures while already offline
// stay silent.
void SystemSteam::OnServerCallback(void* pContext, int32_t iId, const void*) {
  SystemSteam* pThis = static_cast<SystemSteam*>(pContext);
  const bool bConnected = iId == sys::kStoreCallback_ServersConnected;
  if (bConnected != pThis->m_bServersConnected)
    QebPrintf(bConnected ? "SystemSteam: the store's servers are connected again\n"
                         : "SystemSteam: the store's servers are lost\n");
  pThis->m_bServersConnected = bConnected;
}

// A form whose code is 0 never matches; without that test a page with code 0 would be taken for
// every such form.
bool SystemSteam::Is(const DataPageImpl* pPage, PageCodeEnum ePage) const {
  const uint32_t uCode = GetPageCode(ePage);
  return uCode != 0 && pPage->GetCode() == uCode;
}

uint32_t SystemSteam::GophidOf(const DataPageImpl* pPage) const {
  uint32_t uGophid = 0;
  pPage->Get("Gophid", uGophid);
  return uGophid;
}

// The Gophid of the request is echoed so that the requester can pair the answer with it. Without
// pAnswers the "Answer" field is not set at all. Every field must be in place before PostMain,
// which empties the handle.
void SystemSteam::AnswerGopher(uint32_t uGophid, Result result, const DataVector* pAnswers) {
  ImplPtr<DataPageImpl> answer = m_pSwitch->CreatePage("GopherAnswer");
  answer->MustSetUint32("Gophid", uGophid);
  if (pAnswers != nullptr) answer->Set("Answer", *pAnswers);
  answer->MustSetUint32("Result", result);
  m_pSwitch->PostMain(answer);
}

bool SystemSteam::AddPump(Pump pump) {
  if (pump == nullptr) return false;
  // The whole table is searched for a duplicate before a free entry is chosen. RemovePump leaves
  // holes: with entry 0 empty and the pump in entry 1, a single combined loop would add it a
  // second time in entry 0.
  for (const Pump& entry : m_Pumps)
    if (entry == pump) {
      QebAssertFailed("Targ/Mswin/Steam/SystemSteam", __LINE__,
                      "attempting to add the same pump twice in SystemSteam::AddPump");
      return false;
    }
  for (Pump& entry : m_Pumps)
    if (entry == nullptr) {
      entry = pump;
      return true;
    }
  QebAssertFailed("Targ/Mswin/Steam/SystemSteam", __LINE__, "SystemSteam pump list has overflowed");
  return false;
}

void SystemSteam::RemovePump(Pump pump) {
  // Free entries are null, so a null pump would match one of them; it is rejected here and ends in
  // the report below. The other entries are not moved, which lets a pump remove itself while
  // Update walks the table.
  for (Pump& entry : m_Pumps)
    if (pump != nullptr && entry == pump) {
      entry = nullptr;
      return;
    }
  QebAssertFailed("Targ/Mswin/Steam/SystemSteam", __LINE__, "failed to find specified pump in SystemSteam::RemovePump");
}

bool SystemSteam::HasPump(Pump pump) const {
  return pump != nullptr && std::find(std::begin(m_Pumps), std::end(m_Pumps), pump) != std::end(m_Pumps);
}

void SystemSteam::Update() {
  if (m_pSwitch == nullptr) return;
  RaiseConnectionLost();
  // Each entry is read just before it is called, so a pump removed earlier in this pass no longer
  // runs, and one added to a later entry already does.
  for (int32_t i = 0; i < kPumpSlots; ++i)
    if (const Pump pump = m_Pumps[i]) (this->*pump)();
}

void SystemSteam::RaiseConnectionLost() {
  if ((m_uInvolvement & (1u << 1)) == 0 || m_bServersConnected) return;
  const bool bInGame = (m_uInvolvement & (1u << 3)) != 0;
  // A reference, so that the Get below stores the new code straight into the member. Menu and
  // in-game dialogs are tracked apart, and one of each may be open at once.
  uint32_t& uCode = bInGame ? m_uInGameDialogCode : m_uMenuDialogCode;
  // While this dialog is still unacknowledged the mark is left set. If the servers are still lost
  // after the acknowledgement, a later pass raises the dialog again.
  if (uCode != kNoDialog) return;
  // One dialog per loss: the gamer's online-menus mark goes until it is set again.
  m_uInvolvement &= ~(1u << 1);
  const char* pszDialog = bInGame ? "GamerOnlineConnectionLostInGame" : "GamerOnlineConnectionLost";
  ImplPtr<DataPageImpl> page = m_pSwitch->CreateDialogPage(pszDialog);
  // The code stays kNoDialog, and since the mark is already cleared, this message is not repeated
  // on every pass.
  if (!page) {
    QebPrintf("SystemSteam: the dialog \"%s\" is not configured: nothing is shown\n", pszDialog);
    return;
  }
  page->Get("DialogCode", uCode);
  QebPrintf("SystemSteam: dialog \"%s\" raised (code %u)\n", pszDialog, uCode);
  m_pSwitch->PostMain(page);
}

void SystemSteam::AwardAchievements(DataPageImpl* pPage) {
  const uint32_t uGophid = GophidOf(pPage);
  // The pump entry also serves as the lock on m_PendingAward: while one award waits for its
  // answer, a second request is refused at once and cannot overwrite the first one's page. A full
  // pump table gives the same failure.
  if (!AddPump(&SystemSteam::AwardPump)) {
    AnswerGopher(uGophid, kResult_Failure);
    return;
  }
  m_PendingAward = m_pSwitch->CreatePage("GopherAnswer");
  m_PendingAward->MustSetUint32("Gophid", uGophid);
  DataVector requested;
  DataVector awarded;
  pPage->Get("AchievementsData", requested);
  const QebScript::Datum* pDefs = GetConfig() ? GetConfig()->FindChild("AchievementsDefs") : nullptr;
  for (const Object& object : requested) {
    const DataPageImpl* pItem = SystemPageOf(object);
    if (pItem == nullptr) continue;
    XtsString name;
    pItem->Get("AchievementName", name);
    // Looked up as one key: a name from a page is never a dotted path.
    const QebScript::Datum* pDef = pDefs != nullptr ? pDefs->FindChild(name.GetText()) : nullptr;
    if (pDef == nullptr) {
      awarded.Add(object);  // not the store's: counts as awarded
      continue;
    }
    // The statistics are stored only after the achievement was set. An item that fails either call
    // is left out of "Answer", while "Result" is success all the same, so the list alone tells
    // which items were awarded.
    if (sys::SetStoreAchievement(pDef->GetValueText()) && sys::StoreStoreUserStats()) awarded.Add(object);
  }
  m_PendingAward->Set("Answer", awarded);
  m_iAwardCountdown = kAwardPasses;
}

void SystemSteam::AwardPump() {
  // Counting down from 10, the first nine calls leave 9 to 1 and return; the tenth reaches 0 and
  // posts the answer.
  if (--m_iAwardCountdown > 0) return;
  if (m_PendingAward) {
    m_PendingAward->MustSetUint32("Result", kResult_Success);
    m_pSwitch->PostMain(m_PendingAward);
  }
  RemovePump(&SystemSteam::AwardPump);
}

bool SystemSteam::DialogAck(DataPageImpl* pPage) {
  uint32_t uCode = 0;
  pPage->Get("DialogCode", uCode);
  // An idle dialog member holds kNoDialog too, so an acknowledgement carrying 0xFFFFFFFF would
  // otherwise match a dialog that was never raised.
  if (uCode == kNoDialog) return false;
  const char* pszForm = nullptr;
  if (uCode == m_uMenuDialogCode) {
    m_uMenuDialogCode = kNoDialog;
    pszForm = "MainMenuReq";
  } else if (uCode == m_uInGameDialogCode) {
    m_uInGameDialogCode = kNoDialog;
    pszForm = "InGameMenuReq";
  } else {
    // The code belongs to some other dialog; HandlePage then offers the page to its remaining
    // branches and to the base class.
    return false;
  }
  ImplPtr<DataPageImpl> page = m_pSwitch->CreatePage(pszForm);
  m_pSwitch->PostMain(page);
  return true;
}

std::string SystemSteam::BuildAppPath(const char* pFolder, uint32_t uLength, uint32_t uSize,
                                      const char* pszExecutable) {
  // The length is cut to both limits. With "/apps/foo", uLength 9 and uSize 5, it goes 9, 9, then
  // 4, and the executable "run" gives "/app/run.exe". A uSize of 0 is kept out of the subtraction,
  // where the unsigned value would wrap round. A null folder or a zero size leaves an empty
  // folder: "/run.exe".
  uint32_t uUsed = std::min(uLength, kAppFolderBuffer - 1);
  if (uSize != 0) uUsed = std::min(uUsed, uSize - 1);
  if (pFolder == nullptr || uSize == 0) uUsed = 0;
  std::string strFolder(pFolder != nullptr ? pFolder : "", uUsed);
  strFolder.resize(std::strlen(strFolder.c_str()));  // a folder ends at its first zero byte
  return strFolder + "/" + (pszExecutable != nullptr ? pszExecutable : "") + ".exe";
}

void SystemSteam::OpenApp(DataPageImpl* pPage) {
  uint32_t uApp = 0;
  XtsString executable;
  pPage->Get("OtherAppID", uApp);
  pPage->Get("ExecutableName", executable);
  // Nothing is launched: a path made of page fields never reaches a shell,
  // and this platform has no other store applications to run.
  if (sys::IsStoreAppInstalled(uApp)) {
    char szFolder[kAppFolderBuffer] = {};
    const uint32_t uLength = sys::GetStoreAppInstallDir(uApp, szFolder, kAppFolderBuffer);
    const std::string strPath = BuildAppPath(szFolder, uLength, kAppFolderBuffer, executable.GetText());
    QebPrintf("SystemSteam: OpenAppReq for application %u (%s) refused: no application is launched\n", uApp,
              strPath.c_str());
  } else {
    QebPrintf("SystemSteam: OpenAppReq for application %u refused: it is not installed\n", uApp);
  }
  // Installed or not, the requester gets a failure answer.
  AnswerGopher(GophidOf(pPage), kResult_Failure);
}

// pszForm names the page to send, while the fields to copy are chosen by the page that came in. A
// form without a branch, such as OskKillReq, is passed on with no fields.
void SystemSteam::RelayKeyboard(DataPageImpl* pPage, const char* pszForm) {
  ImplPtr<DataPageImpl> page = m_pSwitch->CreatePage(pszForm);
  if (Is(pPage, kPage_OskOpenReq)) {
    for (const char* pszField : {"GamerUsed", "ForceFocus"}) SystemCopyField<bool>(*pPage, *page, pszField);
    SystemCopyField<uint64_t>(*pPage, *page, "GamerCode");
    SystemCopyField<uint32_t>(*pPage, *page, "MaxLen");
    for (const char* pszField : {"Title", "Instructions", "Description", "Default"})
      SystemCopyField<XtsString>(*pPage, *page, pszField);
  } else if (Is(pPage, kPage_OskDataDen) || Is(pPage, kPage_VkInputDataSyn)) {
    SystemCopyField<XtsString>(*pPage, *page, "Input");
  } else if (Is(pPage, kPage_VkInputOpenAck) || Is(pPage, kPage_VkInputKillAck)) {
    SystemCopyField<uint32_t>(*pPage, *page, "Result");
  }
  m_pSwitch->PostMain(page);
}

void SystemSteam::ListContent(DataPageImpl* pPage) {
  DataVector list;
  // The folder of "root:/DLC/*." as it is on the host; its entries are
  // joined to it with a separator.
  const std::string strFolder = QebHostPathOf("root:/DLC");
  std::vector<std::string> names;
  // The error-code overloads keep a missing or unreadable folder from throwing. Listing stops at
  // the first such error, and what was gathered so far, perhaps nothing, is still answered as
  // success.
  std::error_code error;
  if (!strFolder.empty())
    for (std::filesystem::directory_iterator it(strFolder, error), end; !error && it != end; it.increment(error)) {
      // Kept apart from the loop's own error, so an entry whose type cannot be read is skipped
      // without ending the listing.
      std::error_code typeError;
      const std::string strName = it->path().filename().string();
      if (!it->is_directory(typeError) || typeError) continue;
      if (sys::EqualsNoCase(strName, ".") || sys::EqualsNoCase(strName, "..")) continue;
      names.push_back(strName);
    }
  std::sort(names.begin(), names.end());  // the host lists in no order of its own
  for (const std::string& strName : names) {
    ImplPtr<DataPageImpl> entry = m_pSwitch->CreatePage("ListDLCEnumData");
    const XtsString path((strFolder + "/" + strName).c_str());
    entry->Set("Path", path);
    entry->Set("DisplayName", path);
    entry->Set("Valid", true);
    list.Add(Object(entry.Get()));
  }
  AnswerGopher(GophidOf(pPage), kResult_Success, &list);
}

void SystemSteam::FriendList(DataPageImpl* pPage) {
  uint64_t uGamer = 0;
  pPage->Get("GamerCode", uGamer);
  DataVector friends;
  const int32_t iCount = sys::GetStoreFriendCount(sys::kStoreFriendFlag_Immediate);
  for (int32_t i = 0; i < iCount; ++i) {
    const uint64_t uFriend = sys::GetStoreFriendByIndex(i, sys::kStoreFriendFlag_Immediate);
    ImplPtr<DataPageImpl> entry = m_pSwitch->CreatePage("FriendListEntryData");
    entry->MustSetUint64("ServerCode", uFriend);
    entry->Set("Name", XtsString(sys::GetStoreFriendPersonaName(uFriend).c_str()));
    friends.Add(Object(entry.Get()));
  }
  // The friends are nested one level down: "Answer" holds a single FriendListData page, whose
  // "FriendData" holds one entry page per friend. A count of zero or less gives an empty list.
  ImplPtr<DataPageImpl> data = m_pSwitch->CreatePage("FriendListData");
  data->MustSetUint64("GamerCode", uGamer);
  data->Set("FriendData", friends);
  DataVector answers;
  answers.Add(Object(data.Get()));
  AnswerGopher(GophidOf(pPage), kResult_Success, &answers);
}

void SystemSteam::ControllerConnection(DataPageImpl* pPage) {
  uint64_t uGamerCode = 0;
  int32_t iArg = -1;
  uint32_t uArgUint = 0;
  pPage->Get("GamerCode", uGamerCode);
  pPage->Get("Arg", iArg);
  pPage->Get("ArgUint", uArgUint);
  ImplPtr<DataPageImpl> binding = m_pSwitch->CreatePage("PadBinding");
  binding->MustSetUint64("GamerCode", uGamerCode);
  binding->Set("Operation", XtsString("Update"));
  // An Arg of -1, also the starting value here, becomes PadIndex 0xFFFFFFFF through the cast.
  binding->MustSetUint32("PadIndex", static_cast<uint32_t>(iArg));
  binding->MustSetUint32("ArgUint", uArgUint);
  m_pSwitch->PostMain(binding);
}

// Sent and received news alike are copied into a NewsDataRecv page, so news sent here comes back
// to the local game. Pages wait in the queue until a check collects them.
void SystemSteam::QueueNews(const DataPageImpl& from) {
  ImplPtr<DataPageImpl> page = m_pSwitch->CreatePage("NewsDataRecv");
  for (const char* pszField : {"TextHash", "Priority", "Lifetime", "MaxRepeats", "ZoneFlags"})
    SystemCopyField<uint32_t>(from, *page, pszField);
  SystemCopyField<DataVector>(from, *page, "Params");
  // A full queue drops its oldest page. With 16 slots, pages 1 to 15 move to 0 to 14, the count
  // falls to 15, and the new page takes slot 15.
  if (m_iNewsCount == kNewsSlots) {
    for (int32_t i = 1; i < kNewsSlots; ++i) m_News[i - 1] = std::move(m_News[i]);
    m_iNewsCount = kNewsSlots - 1;
  }
  m_News[m_iNewsCount++] = page;
}

void SystemSteam::NewsPump() {
  // With nothing queued the pump stays in the table, so the check is answered on the first pass
  // that finds news. It then removes itself, and further news needs a new check.
  if (m_iNewsCount == 0) return;
  DataVector answers;
  for (int32_t i = 0; i < m_iNewsCount; ++i) answers.Add(Object(m_News[i].Get()));
  AnswerGopher(m_uNewsCheckId, kResult_Success, &answers);
  for (int32_t i = 0; i < m_iNewsCount; ++i) m_News[i].Reset();
  m_iNewsCount = 0;
  RemovePump(&SystemSteam::NewsPump);
}

bool SystemSteam::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr || m_pSwitch == nullptr) return false;
  if (Is(pPage, kPage_PortalAwardAchievements)) {
    AwardAchievements(pPage);
    return true;
  }
  if (Is(pPage, kPage_DialogAck) && DialogAck(pPage)) return true;
  if (Is(pPage, kPage_CommunityPlaceReq)) {
    XtsString url;
    pPage->Get("CommunityURL", url);
    // The answer below follows at once; it does not tell whether the overlay opened.
    sys::ActivateStoreOverlay("web page", url.GetText());
    AnswerGopher(GophidOf(pPage), kResult_Success);
  } else if (Is(pPage, kPage_OpenAppReq)) {
    OpenApp(pPage);
  } else if (Is(pPage, kPage_AchievementsReq)) {
    sys::ActivateStoreOverlay("Achievements", "");
    AnswerGopher(GophidOf(pPage), kResult_Success);
  } else if (Is(pPage, kPage_OskOpenReq)) {
    RelayKeyboard(pPage, "VkInputOpenReq");
  } else if (Is(pPage, kPage_OskDataDen)) {
    RelayKeyboard(pPage, "VkInputDataDen");
  } else if (Is(pPage, kPage_VkInputOpenAck)) {
    RelayKeyboard(pPage, "OskOpenAck");
  } else if (Is(pPage, kPage_VkInputDataSyn)) {
    RelayKeyboard(pPage, "OskDataSyn");
  } else if (Is(pPage, kPage_VkInputKillAck)) {
    RelayKeyboard(pPage, "OskKillAck");
  } else if (Is(pPage, kPage_OskKillReq)) {
    RelayKeyboard(pPage, "VkInputKillReq");
  } else if (Is(pPage, kPage_ListDLCEnumReq)) {
    ListContent(pPage);
  } else if (Is(pPage, kPage_TargetUpdateInvolved)) {
    uint64_t uGamer = 0;
    pPage->Get("GamerCode", uGamer);
    // Only the store's own user counts; involvement reported for other gamers is consumed without
    // effect. RaiseConnectionLost reads bits 1 and 3 of this value.
    if (uGamer == sys::GetStoreUserId()) pPage->Get("Involved", m_uInvolvement);
  } else if (Is(pPage, kPage_FriendListReq)) {
    FriendList(pPage);
  } else if (Is(pPage, kPage_ControllerConnection)) {
    ControllerConnection(pPage);
  } else if (SystemImpl::HandlePage(pPage)) {
  } else if (Is(pPage, kPage_GamerDetailsReq)) {
    // Reached only when the base class has declined the page, as are the news branches below;
    // moving them above that call would take these pages away from it.
    uint64_t uTarget = 0;
    pPage->Get("TargetGamerCode", uTarget);
    sys::ActivateStoreOverlay("steamid", std::to_string(uTarget));
    AnswerGopher(GophidOf(pPage), kResult_Success);
  } else if (Is(pPage, kPage_NewsDataSend) || Is(pPage, kPage_NewsDataRecv)) {
    QueueNews(*pPage);
  } else if (Is(pPage, kPage_NewsDataCheck)) {
    m_uNewsCheckId = GophidOf(pPage);
    AddPump(&SystemSteam::NewsPump);
  } else if (Is(pPage, kPage_NewsDataCheckStop)) {
    RemovePump(&SystemSteam::NewsPump);
  } else {
    return false;
  }
  return true;
}

}  // namespace QebPlatform
