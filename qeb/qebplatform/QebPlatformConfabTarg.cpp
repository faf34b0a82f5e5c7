/*
 * Keeps one device's end of an online match: a list of remotes, its own looper among them, between
 * the game above and the target code beside it. Pump runs a state function, from Born through
 * WaitMaster and WaitOthers to Running, or to Dead. The middle three call PumpRemotes, which
 * updates the remotes and passes their pages on, and then CheckMaster. HandlePage brings in the
 * game's pages with no sender, and Despatch decides by sender what a page may do. A device joins
 * by confab data, then link reports, then a sync from the master, which announces its rivals.
 */
#include "qeb/qebplatform/QebPlatformConfabTarg.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"

namespace QebPlatform {

namespace {

// Both hooks are shared by every ConfabTarg in the process. Null means the program's log for the
// trace and QebGetTimeSeconds for the clock.
ConfabTarg::TraceHook s_pfnTargTrace = nullptr;
ConfabTarg::Clock s_pfnTargClock = nullptr;

void Trace(const char* pszFormat, ...) QEB_PRINTF_FORMAT(1, 2);
void Trace(const char* pszFormat, ...) {
  // vsnprintf cuts a longer line to 511 characters plus the ending zero, so long debug names may
  // lose their tail here.
  char line[512];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(line, sizeof line, pszFormat, args);
  va_end(args);
  if (s_pfnTargTrace) {
    s_pfnTargTrace(line);
    return;
  }
  // Without a hook the line goes to the program's log, one line each.
  const size_t uLength = std::strlen(line);
  // Most formats bring their own newline but not all do, such as the kick line in
  // Despatch_ConfabDeviceKick, so one is added just where it is missing.
  const bool bEnded = uLength > 0 && line[uLength - 1] == '\n';
  QebPrintf("ConfabTarg: %s%s", line, bEnded ? "" : "\n");
}

// The order must be that of FormIndex, as the constructor pairs name and index by position. Its
// static_assert checks the count alone: two swapped names would still compile and send pages to
// the wrong handler.
constexpr const char* kConfabTargForms[] = {"ConfabWatchdog",     "ConfabData",         "ConfabLink",
                                      "ConfabDrop",         "ConfabSync",         "ConfabLockReq",
                                      "ConfabRoamReq",      "ConfabMatchMessage", "ConfabRivalMessage",
                                      "ConfabRivalKickReq", "ConfabDeviceKick",   "TargetMessage"};

// A null remote stands for a page that came in through HandlePage, not over a link.
const char* NameOf(const RemoteTarg* pRemote) { return pRemote ? pRemote->GetDebugName() : "this device"; }

// Device codes are traced as two 32-bit halves: 0x0000000500000007 gives 5 and 7, which "%.8X%.8X"
// joins again as 0000000500000007.
uint32_t High(uint64_t u) { return static_cast<uint32_t>(u >> 32); }
uint32_t Low(uint64_t u) { return static_cast<uint32_t>(u); }

// Every other result counts as an end, success included: the destructor ends its remotes with
// kResult_Success.
bool IsLive(Result result) { return result == kResult_Pending || result == kResult_Running; }

}  // namespace

// Returns the hook it replaces, so that a caller can put it back afterwards.
ConfabTarg::TraceHook ConfabTarg::SetTraceHook(TraceHook pfnHook) {
  const TraceHook pOld = s_pfnTargTrace;
  s_pfnTargTrace = pfnHook;
  return pOld;
}

void ConfabTarg::SetClockForTesting(Clock pfnClock) { s_pfnTargClock = pfnClock; }

float ConfabTarg::Now() const { return s_pfnTargClock ? s_pfnTargClock() : QebGetTimeSeconds(); }

ConfabTarg::ConfabTarg(QebScript::Datum* pSettings, DataDictImpl* pDict, SwitchImpl* pSwitch,
                       DataPageImpl* pOwnConfabData, DataPageImpl* pConfabData)
    : m_Switch(pSwitch),
      m_pSettings(pSettings),
      m_pDict(pDict),
      m_OwnConfabData(pOwnConfabData),
      m_ConfabData(pConfabData) {
  // This code is the base of IsLocal and of the sender check in Despatch, so it is read before
  // AddRemote can hand it to a socket.
  if (m_OwnConfabData) m_OwnConfabData->Get("DeviceCode", m_uThisDevice);
  if (m_ConfabData) m_ConfabData->Get("ConfabCode", m_uConfab);
  static_assert(sizeof(kConfabTargForms) / sizeof(kConfabTargForms[0]) == kForm_Count);
  // Where the dictionary gives no form the entry stays null: Is then matches no page for it and
  // NewPage returns null, which the callers check for.
  for (uint32_t i = 0; i < kForm_Count; ++i)
    if (m_pDict) m_Forms[i] = m_pDict->GetForm(m_pDict->GetFormCode(kConfabTargForms[i]));
  // One private key serves the whole confab; AddRemote passes it to each socket.
  m_pPriKey.Attach(QebCreateCryptPriKey());
  HRESULT Result = m_pPriKey ? m_pPriKey->Generate(XCryptKeyTransport::kModulusBits) : E_FAIL;
  QEB_ASSERT(SUCCEEDED(Result));
  m_fNextWatchdogTick = Now() + 1.0f;
}

ConfabTarg::~ConfabTarg() {
  for (ImplPtr<RemoteTarg>& remote : m_Remotes) remote->SetResult(kResult_Success, 0);
  // The kick list is ended separately because it can hold remotes that PumpRemotes has already
  // erased from m_Remotes.
  for (Kick& kick : m_KickList) kick.Remote->SetResult(kResult_Success, 0);
}

bool ConfabTarg::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Confab || ObjectImpl::IsKindOf(eClassId);
}

// Compares form codes, not pointers; a null page or a form without an entry gives false.
bool ConfabTarg::Is(const DataPageImpl* pPage, FormIndex eForm) const {
  return pPage && m_Forms[eForm] && pPage->GetCode() == m_Forms[eForm]->GetCode();
}

// The local remote is the looper: its far end is this same device, so a page queued to it comes
// back through PumpRemotes like one from any other device.
bool ConfabTarg::IsLocal(const RemoteTarg* pRemote) const {
  return pRemote && pRemote->GetThatDeviceCode() == pRemote->GetThisDeviceCode();
}

RemoteTarg* ConfabTarg::FindRemote(uint64_t uDevice) const {
  for (const ImplPtr<RemoteTarg>& remote : m_Remotes)
    if (remote->GetThatDeviceCode() == uDevice) return remote.Get();
  return nullptr;
}

RemoteTarg* ConfabTarg::FindLocalRemote() const {
  for (const ImplPtr<RemoteTarg>& remote : m_Remotes)
    if (IsLocal(remote.Get())) return remote.Get();
  return nullptr;
}

RemoteTarg* ConfabTarg::FindRemoteOfRival(uint64_t uRivalCode) const {
  for (const ImplPtr<RemoteTarg>& remote : m_Remotes)
    for (uint32_t i = 0; i < remote->GetRivalCount(); ++i)
      if (remote->GetRivalCode(i) == uRivalCode) return remote.Get();
  return nullptr;
}

// The -1 also serves PumpRemotes as the test for a remote that has left the list.
int32_t ConfabTarg::IndexOf(const RemoteTarg* pRemote) const {
  for (size_t i = 0; i < m_Remotes.size(); ++i)
    if (m_Remotes[i].Get() == pRemote) return static_cast<int32_t>(i);
  return -1;
}

ImplPtr<DataPageImpl> ConfabTarg::NewPage(FormIndex eForm) {
  if (!m_Forms[eForm]) return nullptr;
  return new DataPageImpl(m_Forms[eForm].Get());
}

// Link, drop and kick pages share these two fields. Callers pass this device as the source, since
// Despatch at the receiving end ignores a link or drop whose source is not its sender.
ImplPtr<DataPageImpl> ConfabTarg::NewLink(FormIndex eForm, uint64_t uSource, uint64_t uTarget) {
  ImplPtr<DataPageImpl> page = NewPage(eForm);
  if (page) {
    page->MustSetUint64("SourceDeviceCode", uSource);
    page->MustSetUint64("TargetDeviceCode", uTarget);
  }
  return page;
}

void ConfabTarg::PostUp(ImplPtr<DataPageImpl>& page) {
  if (page && m_Switch) m_Switch->PostMain(page);
}

// A direct call, unlike PostUp: the target may call back into this object before it returns.
// Pump_Born counts on that for AddRemote, and Despatch_ConfabData for the answer to a reservation.
void ConfabTarg::OfferToTarget(DataPageImpl* pPage) {
  if (pPage && m_Switch) m_Switch->HandlePage(pPage);
}

// ---- the game's and the online part's calls -------------------------------------

void ConfabTarg::AddRemote(SocketTarg* pSocket) {
  if (!pSocket) return;
  // A socket that comes while the confab is locked gets its result at once and never becomes a
  // remote.
  if (m_bLocked) {
    pSocket->SetResult(kResult_ConfabLocked);
    return;
  }
  pSocket->Initialise(m_pSettings.Get(), m_uThisDevice, m_uConfab, m_pPriKey.Get());
  ImplPtr<RemoteTarg> remote = new RemoteTarg(m_pDict.Get(), pSocket);
  m_Remotes.push_back(remote);
  Trace("added remote '%s'\n", remote->GetDebugName());
  // Queued at once, because the far end does not treat this link as on-line until it has the
  // confab data.
  if (m_OwnConfabData) remote->Queue(m_OwnConfabData.Get());
}

void ConfabTarg::KillRival(uint64_t uRivalCode, Result result) {
  RemoteTarg* pRemote = FindRemoteOfRival(uRivalCode);
  if (!pRemote) return;
  Trace("killing '%s'\n", pRemote->GetDebugName());
  // Ends the whole link, so every rival on that device goes with this one. The removal is
  // announced later, when PumpRemotes finds the remote ended.
  pRemote->SetResult(result, 0);
}

void ConfabTarg::SetNewMaster(uint64_t uRivalCode) {
  // Only noted here. CheckMaster uses it once the present master has ended while roaming is on; 0
  // leaves the choice to the lowest device code.
  m_uNewMaster = uRivalCode;
  QebPrintf("Setting new master to: %llu\n", static_cast<unsigned long long>(uRivalCode));
}

void ConfabTarg::AcceptReservation() {
  // 0 means no answer yet, 1 yes and -1 no. Despatch_ConfabData sets 0 before each request, so a
  // second answer to the same request trips the assert.
  QEB_ASSERT(m_Response == 0);
  m_Response = 1;
}

void ConfabTarg::RefuseReservation() {
  QEB_ASSERT(m_Response == 0);
  m_Response = -1;
}

// The null sender marks the page as this device's own, which lets through the game's requests that
// Despatch ignores from a remote.
bool ConfabTarg::HandlePage(DataPageImpl* pPage) { return Despatch(pPage, nullptr); }

// ---- the pump --------------------------------------------------------------------

void ConfabTarg::Pump() {
  // At zero everything stands still: no state runs and no remote is updated. Despatch does not
  // depend on the pump, so a later ConfabWatchdog page refills the count and the pump goes on.
  if (m_uWatchdog == 0) return;
  (this->*m_State)();
  // A kicked remote is held and updated here until its time is up, even after PumpRemotes has
  // erased it, so that pages queued to it can still leave. The loop runs backwards because an
  // erase shifts only entries already visited.
  for (size_t i = m_KickList.size(); i-- > 0;) {
    m_KickList[i].Remote->Update();
    if (Now() > m_KickList[i].fTime) {
      Trace("Remote '%s' removed from the kicklist - there is no dead list anymore\n",
            m_KickList[i].Remote->GetDebugName());
      m_KickList.erase(m_KickList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  const float fNow = Now();
  if (fNow >= m_fNextWatchdogTick) {
    if (m_uWatchdog > 0) --m_uWatchdog;
    // Counted from now and not from the tick that was due, so a stall costs one count: after a gap
    // of 5 seconds the watchdog falls by 1, not by 5.
    m_fNextWatchdogTick = fNow + 1.0f;
  }
}

void ConfabTarg::Die(Result result, const char* pszLine) {
  // The states test IsDead, or the false from PumpRemotes, before they call this, so that one pass
  // does not report two ends.
  if (m_Switch) m_Switch->PostMainResult("ConfabStopRst", result);
  QebPrintf("%s", pszLine);
  m_State = &ConfabTarg::Pump_Dead;
}

void ConfabTarg::Pump_Born() {
  // Unlocked just for the offer: the target is expected to add the remote to the master within
  // that call, and AddRemote turns sockets away while locked. The lock then holds until the
  // master's data has come.
  m_bLocked = false;
  QebPrintf("  ***** ConfabTarg :: Pump Borm  send the confab Data \n");
  QebPrintf(" *****  confab target sending That Confabdata  %s  \n", GetDebugName());
  OfferToTarget(m_ConfabData.Get());
  m_bLocked = true;
  m_Master = nullptr;
  // Searched from the back, so the latest remote that has a socket becomes the master.
  for (size_t i = m_Remotes.size(); i-- > 0;)
    if (m_Remotes[i]->GetSocket()) {
      m_Master = m_Remotes[i];
      break;
    }
  QEB_ASSERT(m_Master);
  m_State = &ConfabTarg::Pump_WaitMaster;
  m_fExpiryTime = Now() + kWaitSeconds;
}

void ConfabTarg::Pump_WaitMaster() {
  if (!PumpRemotes()) return;
  // CheckMaster must come first: when the master has ended it may clear m_Master, and the
  // right-hand side would then read a null pointer.
  if (CheckMaster() && m_Master->GetConfabData()) {
    // From here on the master's data replaces the data this confab was started with.
    m_ConfabData = m_Master->GetConfabData();
    for (uint32_t i = 0; i < m_Master->GetRivalCount(); ++i) {
      const uint64_t uCode = m_Master->GetRivalCode(i);
      const uint64_t uClan = m_Master->GetRivalClanCode(i);
      Trace("\t\t...0x%.8X%.8X : '%s' of clan '%s' (0x%.8X%.8X)\n", High(uCode), Low(uCode),
            m_Master->GetRivalName(i), m_Master->GetRivalClanName(i), High(uClan), Low(uClan));
    }
    m_bLocked = false;
    m_State = &ConfabTarg::Pump_WaitOthers;
    m_fExpiryTime = Now() + kWaitSeconds;
  } else if (!IsDead() && Now() > m_fExpiryTime) {
    // Skipped when CheckMaster has already died in this pass, so the game gets one ConfabStopRst
    // and not two.
    Die(kResult_MatchNotFound, "  ***  ConfabTarg  ++++   m_ExpiryTime Pump_WaitMaster \n");
  }
}

void ConfabTarg::Pump_WaitOthers() {
  if (!PumpRemotes()) return;
  RemoteTarg* pLocal = FindLocalRemote();
  // The local remote is synced by the master's ConfabSync for this device. Despatch_ConfabSync
  // posts this device's rivals before it sets the mark, so the game has them before ConfabOpenAck.
  if (CheckMaster() && pLocal && pLocal->IsSynced()) {
    // From here the loss of the master makes CheckMaster look for another, unless the game turns
    // roaming off with ConfabRoamReq.
    m_bRoaming = true;
    ImplPtr<DataPageImpl> ack = m_Switch ? m_Switch->CreatePage("ConfabOpenAck") : nullptr;
    if (ack) {
      ack->MustSetUint32("Result", kResult_Running);
      ack->MustSetUint64("DeviceCode", m_uThisDevice);
      ack->Set("Master", IsMasterLocal());
      PostUp(ack);
    }
    m_State = &ConfabTarg::Pump_Running;
  } else if (!IsDead() && Now() > m_fExpiryTime) {
    Die(kResult_MatchNotFound, "  ***  ConfabTarg  ++++   m_ExpiryTime Pump_WaitOthers \n");
  }
}

void ConfabTarg::Pump_Running() {
  if (PumpRemotes()) CheckMaster();
}

void ConfabTarg::Pump_Dead() { QebPrintf("    *********     ConfabTarg::Pump_Dead    ***** \n"); }

void ConfabTarg::RemoveRivalsOf(RemoteTarg* pRemote) {
  for (uint32_t i = 0; i < pRemote->GetRivalCount(); ++i) {
    const uint64_t uCode = pRemote->GetRivalCode(i);
    // The game and the target hear of rivals through the sync, so for an unsynced remote there is
    // nothing to take back.
    if (pRemote->IsSynced()) {
      QebPrintf("Removing rival (%llu) in Pump_Remotes because it is not running or pending.\n",
                static_cast<unsigned long long>(uCode));
      ImplPtr<DataPageImpl> remove = m_Switch ? m_Switch->CreatePage("ConfabRemoveRival") : nullptr;
      if (remove) {
        remove->MustSetUint32("Result", pRemote->GetResult());
        remove->MustSetUint32("Extra", static_cast<uint32_t>(pRemote->GetExtra()));
        remove->MustSetUint64("RivalCode", uCode);
        PostUp(remove);
      }
      ImplPtr<DataPageImpl> target = m_Switch ? m_Switch->CreatePage("TargetRemoveRival") : nullptr;
      if (target) {
        target->MustSetUint32("Result", pRemote->GetResult());
        target->MustSetUint64("RivalCode", uCode);
        OfferToTarget(target.Get());
      }
    }
  }
  // Runs for unsynced remotes too: the master reserves as soon as confab data arrives, before any
  // sync. A code that is not in the list is skipped.
  for (uint32_t i = 0; i < pRemote->GetRivalCount(); ++i) {
    const uint64_t uCode = pRemote->GetRivalCode(i);
    const auto it = std::find(m_Reservations.begin(), m_Reservations.end(), uCode);
    if (it == m_Reservations.end()) continue;
    ImplPtr<DataPageImpl> release = m_Switch ? m_Switch->CreatePage("ConfabReservationRst") : nullptr;
    if (release) {
      release->MustSetUint64("RivalCode", uCode);
      OfferToTarget(release.Get());
    }
    m_Reservations.erase(it);
  }
}

// False means that the confab died in this pass, and the calling state must then not move on.
bool ConfabTarg::PumpRemotes() {
  bool bUsage = false;
  uint32_t uUsedMax = 0, uCapacityMax = 0;
  // A pass sees the remotes as they were when it began: one added meanwhile
  // waits for the next pass, one removed is skipped.
  const std::vector<ImplPtr<RemoteTarg>> remotes = m_Remotes;
  for (const ImplPtr<RemoteTarg>& remote : remotes) {
    if (IndexOf(remote.Get()) < 0) continue;
    // Taken before Update, so a remote that ends during this pass is still served now and is
    // cleared away on the next one.
    const Result noted = remote->GetResult();
    const bool bHadData = remote->GetConfabData() != nullptr;
    remote->Update();
    ImplPtr<DataPageImpl> page;
    remote->Download(page);
    if (page) {
      // Coming from a remote, these two are on their way up to the game. In Despatch they would
      // count as requests to send and be ignored.
      if (Is(page.Get(), kForm_MatchMessage) || Is(page.Get(), kForm_RivalMessage)) {
        // The link names the sender: the game trusts no device a page claims.
        page->SetOrigin(remote->GetThatDeviceCode(), remote.Get() == m_Master.Get());
        PostUp(page);
      } else if (m_Forms[kForm_TargetMessage] && page->IsForm(m_Forms[kForm_TargetMessage]->GetCode())) {
        OfferToTarget(page.Get());
      } else {
        Despatch(page.Get(), remote.Get());
      }
    }
    if (IndexOf(remote.Get()) < 0) continue;
    if (noted == kResult_Running) {
      uint32_t uUsed = 0, uCapacity = 0;
      remote->GetSendUsage(&uUsed, &uCapacity);
      // Keeps the fullest link by comparing used/capacity without dividing. With 300 of 1000 held
      // and 200 of 400 found, 1000 * 200 = 200000 beats 300 * 400 = 120000, so the second is
      // taken. The 64-bit product cannot overflow.
      if (!bUsage || uint64_t{uCapacityMax} * uUsed > uint64_t{uUsedMax} * uCapacity) {
        uUsedMax = uUsed;
        uCapacityMax = uCapacity;
        bUsage = true;
      }
    }
    // True in the pass where this remote's own turn brought its confab data; that is when the
    // others are told of the new link.
    if (!bHadData && remote->GetConfabData()) {
      Trace("%s is on-line, sending link info\n", remote->GetDebugName());
      ImplPtr<DataPageImpl> link = NewLink(kForm_Link, m_uThisDevice, remote->GetThatDeviceCode());
      for (size_t u = 0; u < m_Remotes.size(); ++u) {
        RemoteTarg* pOther = m_Remotes[u].Get();
        if (pOther->GetResult() != kResult_Running) {
          QebPrintf("+++  ConfabLink  0b \n");
          continue;
        }
        Trace("told '%s' about '%s'\n", pOther->GetDebugName(), remote->GetDebugName());
        QebPrintf("+++  ConfabLink  0 to remote %d    %s\n", static_cast<int>(u), pOther->GetDebugName());
        if (link) pOther->Queue(link.Get());
        // Let this be device A, with C just on-line and B an older running remote. B is told of
        // A's link to C; C is told of A's link to B only if B has already reported its own link to
        // A.
        if (pOther->HasLink(m_uThisDevice)) {
          ImplPtr<DataPageImpl> back = NewLink(kForm_Link, m_uThisDevice, pOther->GetThatDeviceCode());
          if (back) remote->Queue(back.Get());
          Trace("told '%s' about '%s'\n", remote->GetDebugName(), pOther->GetDebugName());
          QebPrintf("+++  ConfabLink  1   to remote %d \n", static_cast<int>(u));
        } else {
          Trace("didn't tell '%s' about %s\n", remote->GetDebugName(), pOther->GetDebugName());
          QebPrintf("+++  ConfabLink  0a \n");
        }
      }
    }
    if (IsLive(noted)) continue;
    // The remote has ended.
    RemoveRivalsOf(remote.Get());
    ImplPtr<DataPageImpl> drop = NewLink(kForm_Drop, m_uThisDevice, remote->GetThatDeviceCode());
    for (ImplPtr<RemoteTarg>& other : m_Remotes)
      if (drop) other->Queue(drop.Get());
    // The index is looked up afresh because Despatch_ConfabData may have reordered the list during
    // the pass. The copy in remotes keeps the remote alive for the lines below.
    m_Remotes.erase(m_Remotes.begin() + IndexOf(remote.Get()));
    if (IsLocal(remote.Get())) {
      // A kicked device loses its looper without the confab dying here; any other end of the
      // looper is the end of the confab.
      if (noted == kResult_RemoteKicked) continue;
      QEB_ASSERT(noted != kResult_Running);
      Die(kResult_ConfabFailed, "  ***  ConfabTarg  ++++  Remote\n");
      return false;
    }
  }
  if (bUsage && m_Switch) m_Switch->SetLinkFigures(uUsedMax, uCapacityMax);
  return true;
}

bool ConfabTarg::CheckMaster() {
  if (!m_Master) return false;
  // m_Master is a counted pointer, so its result can still be read after PumpRemotes has erased
  // the remote from the list.
  if (IsLive(m_Master->GetResult())) return true;
  QebPrintf("    Master not valid result   %s  \n", m_Master->GetRivalCount() ? m_Master->GetRivalName(0) : " ");
  m_Master = nullptr;
  if (m_bRoaming) {
    // With a named rival it is that rival's device or nothing: if no live remote holds the code,
    // m_Master stays null and the confab dies below.
    if (m_uNewMaster != 0) {
      QebPrintf(" m_newMaster ...   %d \n", static_cast<int>(m_uNewMaster));
      for (const ImplPtr<RemoteTarg>& remote : m_Remotes) {
        if (!IsLive(remote->GetResult())) continue;
        bool bHolds = false;
        for (uint32_t i = 0; i < remote->GetRivalCount() && !bHolds; ++i)
          bHolds = remote->GetRivalCode(i) == m_uNewMaster;
        if (bHolds) {
          m_Master = remote;
          break;
        }
      }
    } else {
      QebPrintf(" nominating a new master...   %d \n", static_cast<int>(m_Remotes.size()));
      for (const ImplPtr<RemoteTarg>& remote : m_Remotes) {
        if (remote->GetResult() != kResult_Running || !remote->GetConfabData()) continue;
        // The lowest device code wins, so devices that see the same running remotes agree without
        // a vote: of 0x30, 0x10 and 0x20 it is 0x10. The looper takes part, which is how this
        // device can become the master.
        if (!m_Master || remote->GetThatDeviceCode() < m_Master->GetThatDeviceCode()) m_Master = remote;
      }
    }
  }
  if (!m_Master) {
    Die(kResult_MatchNotFound, "  ***  ConfabTarg  ++++   m_Master == 0 \n");
    return false;
  }
  Trace("\t...the master remote has died\n\t...the new master is '%s'\n", m_Master->GetDebugName());
  ImplPtr<DataPageImpl> syn = m_Switch ? m_Switch->CreatePage("ConfabMasterSyn") : nullptr;
  if (syn) {
    syn->Set("Master", IsMasterLocal());
    PostUp(syn);
  }
  return true;
}

// ---- the protocol's pages --------------------------------------------------------

bool ConfabTarg::Despatch(DataPageImpl* pPage, RemoteTarg* pFrom) {
  // The return value tells whether the form is handled here, not whether the page was obeyed:
  // ignored pages also give true.
  if (!pPage) return false;
  // What the devices tell each other.
  if (Is(pPage, kForm_Data)) {
    Despatch_ConfabData(pPage, pFrom);
    return true;
  }
  const uint64_t uSender = pFrom ? pFrom->GetThatDeviceCode() : m_uThisDevice;
  if (Is(pPage, kForm_Link) || Is(pPage, kForm_Drop)) {
    uint64_t uSource = 0;
    pPage->Get("SourceDeviceCode", uSource);
    // A device may report just its own links, because SyncCheck needs each end's own word before
    // it counts a connection.
    if (uSource != uSender) {
      Trace("a link report for device 0x%.8X%.8X from '%s' was ignored: it is not that device\n", High(uSource),
            Low(uSource), NameOf(pFrom));
    } else if (Is(pPage, kForm_Link)) {
      Despatch_ConfabLink(pPage);
    } else {
      Despatch_ConfabDrop(pPage);
    }
    return true;
  }
  if (Is(pPage, kForm_Sync) || Is(pPage, kForm_DeviceKick)) {
    // Pages without a sender pass this test; from a remote, only the current master's sync or kick
    // is obeyed.
    if (pFrom && pFrom != m_Master.Get()) {
      Trace("'%s' is not the master: its sync or kick was ignored\n", pFrom->GetDebugName());
    } else if (Is(pPage, kForm_Sync)) {
      Despatch_ConfabSync(pPage);
    } else {
      Despatch_ConfabDeviceKick(pPage);
    }
    return true;
  }
  // The game's requests.
  const bool bGameRequest = Is(pPage, kForm_LockReq) || Is(pPage, kForm_RoamReq) ||
                            Is(pPage, kForm_MatchMessage) || Is(pPage, kForm_RivalMessage) ||
                            Is(pPage, kForm_RivalKickReq) || Is(pPage, kForm_Watchdog);
  if (!bGameRequest) return false;
  if (pFrom) {
    Trace("'%s' sent a request only the game makes; it was ignored\n", pFrom->GetDebugName());
    return true;
  }
  if (Is(pPage, kForm_LockReq)) {
    Despatch_LockReq(pPage);
  } else if (Is(pPage, kForm_RoamReq)) {
    bool bYesNo = false;
    pPage->Get("YesNo", bYesNo);
    m_bRoaming = bYesNo;
  } else if (Is(pPage, kForm_MatchMessage)) {
    // The looper is in the list too, so the sender's game gets its own message back like everyone
    // else's.
    for (ImplPtr<RemoteTarg>& remote : m_Remotes) remote->Queue(pPage);
  } else if (Is(pPage, kForm_RivalMessage)) {
    Despatch_RivalMessage(pPage);
  } else if (Is(pPage, kForm_RivalKickReq)) {
    Despatch_RivalKickReq(pPage);
  } else {
    m_uWatchdog = kWatchdogSeconds;
  }
  return true;
}

void ConfabTarg::Despatch_ConfabData(DataPageImpl* pPage, RemoteTarg* pFrom) {
  QebPrintf(" ****   Call to top of Despatch_ConfabData ****   %s  \n", NameOf(pFrom));
  uint64_t uDevice = 0;
  pPage->Get("DeviceCode", uDevice);
  // Looked up by the device named in the page and not by pFrom, as the master also relays other
  // devices' data.
  RemoteTarg* pRemote = FindRemote(uDevice);
  if (!pRemote) {
    if (m_bLocked) {
      Trace("confab data for device 0x%.8X%.8X dropped: the confab is locked\n", High(uDevice), Low(uDevice));
    } else if (pFrom && pFrom != m_Master.Get() && !IsLocal(pFrom)) {
      // Only the master relays the data of devices this one has not met:
      // anyone else could make it dial any address.
      Trace("confab data for device 0x%.8X%.8X from '%s' refused: it is not the master\n", High(uDevice),
            Low(uDevice), pFrom->GetDebugName());
    } else {
      OfferToTarget(pPage);
    }
    return;
  }
  if (pRemote->GetConfabData()) {
    Trace("duplicate confab data received for '%s'\n", pRemote->GetDebugName());
    return;
  }
  uint64_t uConfab = 0;
  pPage->Get("ConfabCode", uConfab);
  if (uConfab != pRemote->GetConfabCode()) {
    Trace("confab data for '%s' names another confab; ignored\n", pRemote->GetDebugName());
    return;
  }
  pRemote->SetConfabData(pPage);
  // What follows is the master's work: admitting the newcomer and introducing it to the devices
  // that came earlier.
  if (!IsMasterLocal()) return;

  // Reservations for the newcomer's rivals, in order; the first refusal ends it.
  m_Response = -1;
  std::vector<uint64_t> accepted;
  for (uint32_t i = 0; i < pRemote->GetRivalCount(); ++i) {
    ImplPtr<DataPageImpl> request = m_Switch ? m_Switch->CreatePage("ConfabReservationReq") : nullptr;
    if (!request) {
      m_Response = -1;
      break;
    }
    request->MustSetUint64("RivalCode", pRemote->GetRivalCode(i));
    request->MustSetUint64("DeviceCode", pRemote->GetThatDeviceCode());
    request->Set("Invited", pRemote->IsInvited());
    // Must be 0 before the offer, as both answers assert it. The answer has to come before
    // OfferToTarget returns, since it is read straight after.
    m_Response = 0;
    OfferToTarget(request.Get());
    QEB_ASSERT(m_Response != 0);
    if (m_Response != 1) {
      m_Response = -1;
      break;
    }
    accepted.push_back(pRemote->GetRivalCode(i));
    m_Reservations.push_back(pRemote->GetRivalCode(i));
  }
  const bool bRefused = m_Response != 1;
  m_Response = 0;
  if (bRefused) {
    // If the third of three rivals is refused, the second and then the first are released; the
    // refused one was never added.
    for (size_t i = accepted.size(); i-- > 0;) {
      ImplPtr<DataPageImpl> release = m_Switch ? m_Switch->CreatePage("ConfabReservationRst") : nullptr;
      if (release) {
        release->MustSetUint64("RivalCode", accepted[i]);
        OfferToTarget(release.Get());
      }
      // Taken off the list here, or RemoveRivalsOf would release the same reservation again when
      // this remote is cleared away.
      const auto it = std::find(m_Reservations.begin(), m_Reservations.end(), accepted[i]);
      if (it != m_Reservations.end()) m_Reservations.erase(it);
    }
    pRemote->SetResult(kResult_RivalBlocked, 0);
    return;
  }

  // Towards the front, past every remote before it that has no confab data.
  int32_t RemoteIndex = IndexOf(pRemote);
  QEB_ASSERT(RemoteIndex >= 0 && static_cast<size_t>(RemoteIndex) < m_Remotes.size());
  // Keeps remotes with data ahead of those still without. If A has data, B and C have none and D's
  // has just come, A B C D becomes A D B C and RemoteIndex ends at 1, so the loop below sends D
  // the data of A. A remote without data left in front would also hold up SyncCheck.
  while (RemoteIndex > 0 && !m_Remotes[RemoteIndex - 1]->GetConfabData()) {
    std::swap(m_Remotes[RemoteIndex - 1], m_Remotes[RemoteIndex]);
    --RemoteIndex;
  }
  Trace("confab data received from '%s', sending third party confab data\n", pRemote->GetDebugName());
  for (int32_t i = 0; i < RemoteIndex; ++i) {
    RemoteTarg* pEarlier = m_Remotes[i].Get();
    // The looper is passed over because AddRemote has already queued this device's own data to the
    // newcomer.
    if (!pEarlier->GetConfabData() || IsLocal(pEarlier)) continue;
    pRemote->Queue(pEarlier->GetConfabData());
    Trace("sent confab data for '%s' to '%s'\n", pEarlier->GetDebugName(), pRemote->GetDebugName());
  }
  // Its own data goes back to it: that is how a device learns to add its
  // own remote (the looper).
  if (!IsLocal(pRemote)) {
    pRemote->Queue(pRemote->GetConfabData());
    Trace("sent confab data for '%s' to '%s'\n", pRemote->GetDebugName(), pRemote->GetDebugName());
  }
}

void ConfabTarg::Despatch_ConfabLink(DataPageImpl* pPage) {
  uint64_t uSource = 0, uTarget = 0;
  pPage->Get("SourceDeviceCode", uSource);
  pPage->Get("TargetDeviceCode", uTarget);
  QebPrintf(" +++++++++++++++     TOP of    Despatch_ConfabLink   %x%x    %x%x   \n", High(uSource), Low(uSource),
            High(uTarget), Low(uTarget));
  RemoteTarg* pRemote = FindRemote(uSource);
  if (!pRemote) return;
  if (pRemote->HasLink(uTarget)) {
    Trace("duplicate link received from '%s to device 0x%.8X%.8X'\n", pRemote->GetDebugName(), High(uTarget),
          Low(uTarget));
    return;
  }
  pRemote->AddLink(uTarget);
  Trace("the link from '%s' to device 0x%.8X%.8X has been established\n", pRemote->GetDebugName(), High(uTarget),
        Low(uTarget));
  // Any new link may be the one a newcomer was waiting for, so the master checks after each.
  if (IsMasterLocal()) SyncCheck();
}

// Admits remotes strictly in list order: the first one that lacks a link ends the check, and those
// behind it wait even if they are fully connected.
void ConfabTarg::SyncCheck() {
  for (size_t t = 0; t < m_Remotes.size(); ++t) {
    RemoteTarg* pT = m_Remotes[t].Get();
    if (pT->IsSynced()) continue;
    // Needs both directions between pT and each remote before it, and, as v reaches t, pT's link
    // to itself, which shows that its looper is up. For t = 2 the pairs are 2-0, 2-1 and 2-2.
    for (size_t v = 0; v <= t; ++v) {
      RemoteTarg* pV = m_Remotes[v].Get();
      if (!pT->HasLink(pV->GetThatDeviceCode()) || !pV->HasLink(pT->GetThatDeviceCode())) {
        Trace("waiting for the link from '%s' to '%s'\n", pT->GetDebugName(), pV->GetDebugName());
        return;
      }
    }
    Trace("%s is fully connected, sending ConfabSync\n", pT->GetDebugName());
    QebPrintf("+++  ConfabSync  0 \n");
    ImplPtr<DataPageImpl> syncT = NewPage(kForm_Sync);
    if (syncT) syncT->MustSetUint64("DeviceCode", pT->GetThatDeviceCode());
    for (size_t v = 0; v < t; ++v) {
      RemoteTarg* pV = m_Remotes[v].Get();
      if (syncT) pV->Queue(syncT.Get());
      Trace("sync for '%s' sent to '%s'\n", pT->GetDebugName(), pV->GetDebugName());
      QebPrintf("+++  ConfabSync  1 \n");
      ImplPtr<DataPageImpl> syncV = NewPage(kForm_Sync);
      if (syncV) {
        syncV->MustSetUint64("DeviceCode", pV->GetThatDeviceCode());
        pT->Queue(syncV.Get());
      }
      Trace("sync for '%s' sent to '%s'\n", pV->GetDebugName(), pT->GetDebugName());
    }
    // The newcomer gets its own sync last, after those of the earlier devices. Its own sync is
    // what opens its confab, so by then it has been sent all the others.
    if (syncT) pT->Queue(syncT.Get());
    // The master's own remote waits for its sync page to come round through the looper. Marked
    // here, it could let Pump_WaitOthers post ConfabOpenAck before the master's rivals.
    if (pT != m_Master.Get()) pT->SetSynced(true);
  }
}

void ConfabTarg::Despatch_ConfabSync(DataPageImpl* pPage) {
  QebPrintf("  *** top of Despatch_ConfabSync \n");
  uint64_t uDevice = 0;
  pPage->Get("DeviceCode", uDevice);
  RemoteTarg* pRemote = FindRemote(uDevice);
  if (!pRemote) return;
  if (pRemote->GetRivalCount() == 0) Trace("'%s' sync contains no rivals\n", pRemote->GetDebugName());
  for (uint32_t i = 0; i < pRemote->GetRivalCount(); ++i) {
    // Each rival is announced twice, on separate pages: posted up to the game and offered to the
    // target. Only the target's page carries "Invited".
    for (const bool bUp : {true, false}) {
      ImplPtr<DataPageImpl> insert =
          m_Switch ? m_Switch->CreatePage(bUp ? "ConfabInsertRival" : "TargetInsertRival") : nullptr;
      if (!insert) continue;
      insert->MustSetUint64("RivalCode", pRemote->GetRivalCode(i));
      insert->MustSetUint64("ClanCode", pRemote->GetRivalClanCode(i));
      insert->MustSetUint64("DeviceCode", pRemote->GetThatDeviceCode());
      insert->Set("RivalName", XtsString(pRemote->GetRivalName(i)));
      insert->Set("ClanName", XtsString(pRemote->GetRivalClanName(i)));
      insert->Set("IsRealName", pRemote->GetRivalIsRealName(i));
      insert->Set("RivalRealName", XtsString(pRemote->GetRivalRealName(i)));
      if (pRemote->GetRivalGamerData(i)) insert->SetPage("TargetGamerData", pRemote->GetRivalGamerData(i));
      if (bUp) {
        PostUp(insert);
      } else {
        insert->Set("Invited", pRemote->IsInvited());
        QebPrintf(" ++++     Confab Target is creating 'TargetInsertRival' \n");
        QebPrintf(" ++++     Confab Target 'TargetInsertRival'   rival code %llx  \n",
                  static_cast<unsigned long long>(pRemote->GetRivalCode(i)));
        OfferToTarget(insert.Get());
      }
    }
  }
  // Set after the announcements, and also for a remote with no rivals; RemoveRivalsOf and the
  // opening of the confab both go by this mark.
  pRemote->SetSynced(true);
}

void ConfabTarg::Despatch_ConfabDrop(DataPageImpl* pPage) {
  uint64_t uSource = 0, uTarget = 0;
  pPage->Get("SourceDeviceCode", uSource);
  pPage->Get("TargetDeviceCode", uTarget);
  RemoteTarg* pRemote = FindRemote(uSource);
  if (!pRemote) {
    Trace("the source remote for '0x%.8X%.8X' is not in the confab\n", High(uSource), Low(uSource));
    return;
  }
  // If that device connects to uTarget again, it has to report the link afresh before HasLink is
  // true.
  pRemote->RemoveLink(uTarget);
  Trace("the link from %s to device 0x%.8X%.8X has been dropped\n", pRemote->GetDebugName(), High(uTarget),
        Low(uTarget));
}

void ConfabTarg::Despatch_ConfabDeviceKick(DataPageImpl* pPage) {
  uint64_t uSource = 0, uTarget = 0;
  uint32_t uReason = 0;
  pPage->Get("SourceDeviceCode", uSource);
  pPage->Get("TargetDeviceCode", uTarget);
  pPage->Get("Reason", uReason);
  // The master queues its kick to every remote, looper included, so its own page comes back here.
  // It keeps the link for the time being, as m_KickList gives the kicked device time to receive
  // the page.
  if (uSource == m_uThisDevice) return;
  for (const ImplPtr<RemoteTarg>& remote : std::vector<ImplPtr<RemoteTarg>>(m_Remotes)) {
    if (remote->GetThatDeviceCode() != uTarget) continue;
    // On the kicked device itself the match is its looper, which PumpRemotes then removes without
    // calling Die.
    remote->SetResult(kResult_RemoteKicked, static_cast<int32_t>(uReason));
    Trace("Device ('%s') has been kicked by the Master (reason: %d)", remote->GetDebugName(),
          static_cast<int>(uReason));
  }
}

void ConfabTarg::Despatch_LockReq(DataPageImpl* pPage) {
  if (!m_Master) return;
  bool bYesNo = false;
  pPage->Get("YesNo", bYesNo);
  // Locking also ends the remotes that are still joining; synced ones stay. Locking twice ends
  // nobody more, and unlocking just lets newcomers in again.
  if (bYesNo && !m_bLocked)
    for (const ImplPtr<RemoteTarg>& remote : m_Remotes)
      if (!remote->IsSynced()) remote->SetResult(kResult_ConfabLocked, 0);
  m_bLocked = bYesNo;
}

void ConfabTarg::Despatch_RivalMessage(DataPageImpl* pPage) {
  uint64_t uRival = 0;
  pPage->Get("RivalCode", uRival);
  RemoteTarg* pRemote = FindRemoteOfRival(uRival);
  if (!pRemote) {
    Trace("failed to send rival message '%s'\n", pPage->GetDebugName());
    return;
  }
  // If the rival is on this device the remote is the looper, and the message comes back up to the
  // game the same way.
  pRemote->Queue(pPage);
}

void ConfabTarg::Despatch_RivalKickReq(DataPageImpl* pPage) {
  uint64_t uKick = 0, uKicker = 0;
  uint32_t uReason = 0;
  pPage->Get("RivalKick", uKick);
  pPage->Get("RivalKicker", uKicker);
  pPage->Get("RivalKickReason", uReason);
  ImplPtr<RemoteTarg> kicked = FindRemoteOfRival(uKick);
  RemoteTarg* pKicker = FindRemoteOfRival(uKicker);
  // A kick needs a kicker who plays on this device while this device is the master; any other
  // request is dropped without a trace.
  if (!kicked || !pKicker || pKicker != m_Master.Get() || !IsLocal(pKicker)) return;
  Trace("Remote '%s' kicking Remote '%s'\n", pKicker->GetDebugName(), kicked->GetDebugName());
  ImplPtr<DataPageImpl> kick = NewLink(kForm_DeviceKick, m_uThisDevice, kicked->GetThatDeviceCode());
  if (kick) kick->MustSetUint32("Reason", uReason);
  // All remotes hear of it, so that each device ends its own link to the kicked one. The Update
  // straight after gives each link a chance to send the page now instead of at the next pump.
  for (const ImplPtr<RemoteTarg>& remote : m_Remotes) {
    if (kick) remote->Queue(kick.Get());
    remote->Update();
  }
  // The entry holds a counted pointer, so Pump can go on updating the remote for kKickSeconds
  // whatever becomes of it in m_Remotes.
  m_KickList.push_back({Now() + kKickSeconds, kicked});
}

}  // namespace QebPlatform
