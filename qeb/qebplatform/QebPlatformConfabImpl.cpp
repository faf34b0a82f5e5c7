/*
 * Runs one confab against the store target as a state machine: request the open, await the answer,
 * run, then send the kill and await that answer too. Update advances the states and timers, while
 * HandlePage takes in the target's pages; the two meet in the ticker, the flags and
 * m_bStopReceived. Requests and messages leave through Send to the matron, and received messages
 * wait in m_Messages until TakeMessage fetches them. Initialise has to come before Start, since it
 * supplies the matron, the match, the parent and the form codes. m_uRevision moves when the rival
 * list or a rival's name changes.
 */
#include "qeb/qebplatform/QebPlatformConfabImpl.h"

#include <algorithm>
#include <cstdio>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformObject.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xsound/XAudioManager.h"

namespace QebPlatform {

namespace {

// Indexed by FormIndex, in step with m_uFormCodes. Reordering one side alone would send pages to
// the wrong case in HandlePage.
const char* const kConfabFormNames[] = {
    "ConfabInsertRival",      "ConfabUpdateRival",     "ConfabRemoveRival",     "ConfabOpenAck",
    "ConfabKillAck",          "ConfabStopRst",         "ConfabMasterSyn",       "ConfabMatchMessage",
    "ConfabRivalMessage",     "ConfabVoiceUseSpeakers", "ConfabVoiceUseHeadset", "ConfabVoiceData",
    "ConfabVoiceSetMicMode",  "ConfabVoiceSetMuted"};

ConfabImpl::Clock s_pfnConfabClock = nullptr;
// The order in which confabs began to await their open or kill answers.
uint32_t s_uLastAwait = 0;

}  // namespace

void ConfabImpl::SetClockForTesting(Clock pfnClock) { s_pfnConfabClock = pfnClock; }

// The ticker, watchdog, talking and ducking times are all taken from here, so a test clock moves
// them together. The clock is shared by all confabs.
float ConfabImpl::Now() const { return s_pfnConfabClock ? s_pfnConfabClock() : QebGetTimeSeconds(); }

ConfabImpl::ConfabImpl() { SetState(&ConfabImpl::StateStarted); }

ConfabImpl::~ConfabImpl() {
  // Rivals still listed are given a final result before the confab goes; after StateFinal the list
  // is already empty. The Release below pairs with the AddRef in Attach, as m_pMatron is counted
  // by hand.
  for (ImplPtr<RivalImpl>& rival : m_Rivals) rival->GiveResult(kResult_Success, 0);
  if (m_pMatron) m_pMatron->Release();
}

bool ConfabImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Confab || MethodImpl::IsKindOf(eClassId);
}

void ConfabImpl::Initialise(PortalImpl* pPortal, MatchImpl* pMatch) {
  // The bridge becomes the parent, while the portal is kept as the source of the local gamers. A
  // null portal leaves the confab with neither matron nor parent.
  Attach(pPortal ? pPortal->GetMatron() : nullptr, pPortal ? pPortal->GetBridge() : nullptr, pMatch);
  m_Portal = pPortal;
}

void ConfabImpl::Initialise(MatronImpl* pMatron, const std::vector<ImplPtr<GamerImpl>>& gamers,
                            MatchImpl* pMatch) {
  // The matron serves as the parent too, and the confab holds the gamer list itself.
  Attach(pMatron, pMatron, pMatch);
  m_Gamers = gamers;
}

const std::vector<ImplPtr<GamerImpl>>& ConfabImpl::GetLocalGamers() const {
  // With a portal its current list is read on each call, so later changes to it show here;
  // m_Gamers counts only without one.
  return m_Portal ? m_Portal->GetGamers() : m_Gamers;
}

GamerImpl* ConfabImpl::FindLocalGamer(uint64_t uCode) const {
  for (const ImplPtr<GamerImpl>& gamer : GetLocalGamers())
    if (gamer && gamer->GetCode() == uCode) return gamer.Get();
  return nullptr;
}

void ConfabImpl::Attach(MatronImpl* pMatron, MethodImpl* pParent, MatchImpl* pMatch) {
  QEB_ASSERT(pMatch != 0 && "Match != 0");
  // The new matron is counted before the old one is released, so attaching to the same matron
  // again cannot drop its last reference in between.
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_Match = pMatch;
  m_pParent = pParent;
  if (m_pMatron) {
    m_SizeMeter = new DataSizeImpl(m_pMatron->GetDataDict());
    if (DataDictImpl* pDict = m_pMatron->GetDataDict())
      for (int i = 0; i < kFormCount; ++i) m_uFormCodes[i] = pDict->FindFormCode(kConfabFormNames[i]);
  }
  // Joins the parent last, when the match and the form codes are in place.
  if (m_pParent) m_pParent->AddChild(this);
}

// ---- the handle's operations -------------------------------------------------------

std::vector<uint64_t> ConfabImpl::GetDeviceCodes() const {
  std::vector<uint64_t> codes;
  for (const ImplPtr<RivalImpl>& rival : m_Rivals) {
    // A rival whose result is no longer pending has ended and adds no device. Pending rivals on
    // devices 5, 5 and 9 give {5, 9}.
    if (rival->GetResult() != kResult_Pending) continue;
    if (std::find(codes.begin(), codes.end(), rival->GetDeviceCode()) == codes.end())
      codes.push_back(rival->GetDeviceCode());
  }
  return codes;
}

RivalImpl* ConfabImpl::FindRival(uint64_t uCode) const {
  for (const ImplPtr<RivalImpl>& rival : m_Rivals)
    if (rival->GetCode() == uCode) return rival.Get();
  return nullptr;
}

// Without a matron the answer is the largest float, the same value OnlineImpl gives when it has no
// capacity.
float ConfabImpl::GetSendLoad() const { return m_pMatron ? m_pMatron->GetSendLoad() : 3.4028235e38f; }

ImplPtr<DataPageImpl> ConfabImpl::CreateDocket(const char* pszForm) const {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  return pSwitch ? pSwitch->CreatePage(pszForm) : nullptr;
}

// Accepts a null page, so callers may pass on what CreateDocket returned without testing it.
void ConfabImpl::Send(ImplPtr<DataPageImpl>& page) {
  if (m_pMatron && page)
    m_pMatron->Send(page);
  else
    page.Reset();
}

// Wraps the game's page as the "Message" field of a relay page. The caller's pointer is empty
// afterwards on all paths, also when the relay form does not exist and the message is dropped.
void ConfabImpl::SendMessage(const char* pszForm, ImplPtr<DataPageImpl>& page, const uint64_t* pRivalCode) {
  if (!page) return;
  ImplPtr<DataPageImpl> outgoing = CreateDocket(pszForm);
  if (!outgoing) {
    page.Reset();
    return;
  }
  outgoing->SetPage("Message", page.Get());
  if (pRivalCode) outgoing->MustSetUint64("RivalCode", *pRivalCode);
  if (m_SizeMeter) {
    // The meter is reused, so it is set back to 0 or it would add this page to the last one. It
    // measures the whole relay page, wrapper included, and does so before Send, which takes the
    // pointer by reference and may empty it.
    m_SizeMeter->SetSize(0);
    m_SizeMeter->WriteObject(outgoing.Get());
    if (m_pMatron) m_pMatron->AddMessageBytes(m_SizeMeter->GetSize());
  }
  page.Reset();
  Send(outgoing);
}

void ConfabImpl::SendMatchMessage(ImplPtr<DataPageImpl>& page) { SendMessage("ConfabMatchMessage", page, nullptr); }

void ConfabImpl::SendRivalMessage(ImplPtr<DataPageImpl>& page, uint64_t uRivalCode) {
  SendMessage("ConfabRivalMessage", page, &uRivalCode);
}

void ConfabImpl::SetMatchData(DataPageImpl* pPage) {
  if (!pPage) return;
  ImplPtr<DataPageImpl> data = CreateDocket("ConfabMatchData");
  if (!data) return;
  data->SetPage("AppletMatchData", pPage);
  Send(data);
}

bool ConfabImpl::TakeMessage(const char* pszForm, ImplPtr<DataPageImpl>& out) {
  out.Reset();
  const uint32_t uCode = FieldKey(pszForm);
  for (ImplPtr<DataPageImpl>& message : m_Messages) {
    if (!message || message->GetCode() != uCode) continue;
    out = std::move(message);
    // The slot is emptied, not erased; the next Update closes the gaps. The order stays as
    // received, so the first match is the oldest.
    message.Reset();
    return true;
  }
  return false;
}

uint32_t ConfabImpl::GetMessageCount() const {
  // Skips the slots TakeMessage has emptied, so that messages already read do not count towards
  // kMaxMessages.
  return static_cast<uint32_t>(
      std::count_if(m_Messages.begin(), m_Messages.end(), [](const ImplPtr<DataPageImpl>& p) { return p != nullptr; }));
}

void ConfabImpl::Lock(bool bYesNo) {
  ImplPtr<DataPageImpl> page = CreateDocket("ConfabLockReq");
  if (!page) return;
  page->Set("YesNo", bYesNo);
  Send(page);
}

void ConfabImpl::Roam(bool bYesNo) {
  ImplPtr<DataPageImpl> page = CreateDocket("ConfabRoamReq");
  if (!page) return;
  page->Set("YesNo", bYesNo);
  // Changes only once the request page exists; without the form the old flag stays.
  m_bRoaming = bYesNo;
  Send(page);
}

// ---- the update and the states ---------------------------------------------------

void ConfabImpl::Update() {
  m_Messages.erase(std::remove(m_Messages.begin(), m_Messages.end(), nullptr), m_Messages.end());
  MethodImpl::Update();
  const float fNow = Now();
  for (ImplPtr<RivalImpl>& rival : m_Rivals) {
    // VoiceData sets the end time anew for each voice page, so a rival counts as talking until the
    // pages have stopped for kTalkingSeconds.
    if (rival->GetTalkingUntil() < fNow) rival->SetTalking(false, 0.0f);
    if (rival->GetDuckingUntil() < fNow) rival->SetDuckingUntil(0.0f);
  }
  if (fNow > m_fDuckingUntil) m_fDuckingUntil = 0.0f;
  if (HasFlags(kMethodFlag_Finished) || fNow < m_fWatchdogTime) return;
  ImplPtr<DataPageImpl> watchdog = CreateDocket("ConfabWatchdog");
  Send(watchdog);
  // Counted from now and not from the time that was due, so a long pause is followed by one
  // watchdog page instead of a burst.
  m_fWatchdogTime = fNow + kWatchdogSeconds;
}

void ConfabImpl::StateStarted() {
  // Tested before the start request, so a confab that is stopped before it began never asks the
  // target to open.
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  SetState(&ConfabImpl::StateOpening);
}

void ConfabImpl::StateOpening() {
  ImplPtr<DataPageImpl> request = CreateDocket("ConfabOpenReq");
  // Without the form or a match nothing can be asked, so the confab fails here, before it awaits
  // an answer.
  if (!request || !m_Match) return FailAndStop(kResult_ConfabFailed);
  request->MustSetUint64("ConfabCode", m_Match->GetCode());
  if (m_Match->GetTargetMatchData()) request->SetPage("TargetMatchData", m_Match->GetTargetMatchData());
  const uint64_t uInvited = m_Match->GetInvitedGamerCode();
  // An invited gamer's details go along only if that gamer is on this device. Otherwise the list
  // is sent empty, and "UsingInvite" still tells the target of the invitation.
  if (uInvited != 0) {
    DataVector gamers;
    for (const ImplPtr<GamerImpl>& gamer : GetLocalGamers()) {
      if (!gamer || gamer->GetCode() != uInvited) continue;
      ImplPtr<DataPageImpl> elem = CreateDocket("FinderGamerElem");
      if (!elem) continue;
      elem->MustSetUint64("GamerCode", gamer->GetCode());
      elem->Set("GamerName", gamer->GetName());
      elem->MustSetUint64("ClanCode", gamer->GetClanCode());
      elem->Set("ClanName", gamer->GetClanName());
      gamers.Add(Object(elem.Get()));
    }
    request->Set("GamerList", gamers);
  }
  request->Set("UsingInvite", uInvited != 0);
  // Awaiting comes before sending: HandlePage turns an answer away while the ticker expects
  // nothing, so a reply that arrives during Send would be lost the other way round.
  Await(kOpenAck);
  Send(request);
  SetState(&ConfabImpl::StateWaitOpen);
}

void ConfabImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) {
    // This kill goes out while the open is still unanswered. StateStopping goes on waiting for
    // that answer and sends another kill if the open succeeded after all.
    SendKill();
    return StopHandling();
  }
  if (!CheckTicker(Now())) return FailAndStop(kResult_ConfabFailed);
  // Pending keeps waiting and Running means the confab is open. Any other result, kResult_Success
  // included, is handled as a failed open and passed on.
  const Result wait = GetTickerResult();
  if (wait == kResult_Pending) return;
  if (wait == kResult_Running) {
    SetFlags(kMethodFlag_Running, 0x3FF);
    SetState(&ConfabImpl::StateRunning);
    return;
  }
  FailAndStop(wait);
}

void ConfabImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) StopHandling();
}

void ConfabImpl::StopHandling() {
  if (BeginStop()) SetState(&ConfabImpl::StateStopping);
}

void ConfabImpl::FailAndStop(Result result) {
  QebPrintf("    ConfabImpl::FailEx  %d \n", static_cast<int>(static_cast<uint32_t>(result)));
  if (FailToStopping(result)) SetState(&ConfabImpl::StateStopping);
}

void ConfabImpl::SendKill() {
  if (m_bKillSent) return;
  m_bKillSent = true;
  ImplPtr<DataPageImpl> kill = CreateDocket("ConfabKillReq");
  Send(kill);
}

void ConfabImpl::StateStopping() {
  if (GetChildCount() != 0) return;
  if (!m_bStopReceived) {
    CheckTicker(Now());
    // Leaving now would strand the target's confab if the open were still granted.
    if (GetTickerExpect() != 0) return;  // the open's answer is still awaited
    // Running is what a granted open leaves in the ticker, so there is something to close at the
    // target. After a refused open there is not, and the kill is skipped.
    if (GetTickerResult() == kResult_Running) {
      // StateWaitOpen may have sent a kill before the open was answered; with the flag still set,
      // SendKill would send nothing now.
      m_bKillSent = false;
      SendKill();
      Await(kKillAck);
    }
  }
  SetState(&ConfabImpl::StateFinal);
}

void ConfabImpl::StateFinal() {
  // The wait ends when the kill is answered, when CheckTicker gives up, or when the target reports
  // the stop itself.
  if (!m_bStopReceived && GetTickerExpect() != 0 && CheckTicker(Now())) return;
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
  const Result result = GetResult();
  for (ImplPtr<RivalImpl>& rival : m_Rivals) {
    rival->ReleaseVoice();
    // Handles the game still holds to these rivals can then see how the confab ended. The revision
    // moves below because the list is now empty.
    rival->GiveResult(result, 0);
  }
  m_Rivals.clear();
  ++m_uRevision;
  QebPrintf("confab stopped with result '%s', now dead\n", GetResultName(result));
}

void ConfabImpl::Await(FormIndex eForm) {
  // Falls back to the key of the name when the dictionary lacked the form: an expected code of 0
  // would read as no wait at all, and the states would move on at once.
  Expect(m_uFormCodes[eForm] != 0 ? m_uFormCodes[eForm] : FieldKey(kConfabFormNames[eForm]), Now());
  m_uAwaitSerial = ++s_uLastAwait;
}

bool ConfabImpl::IsFirstToAwait(uint32_t uCode) const {
  for (uint32_t i = 0; m_pParent != nullptr && i < m_pParent->GetChildCount(); ++i) {
    const MethodImpl* pChild = m_pParent->GetChild(i);
    if (pChild == this || pChild == nullptr || !pChild->IsKindOf(kClassId_Confab)) continue;
    const ConfabImpl* pOther = static_cast<const ConfabImpl*>(pChild);
    // If one confab began to await the kill answer with serial 3 and another with serial 5, the
    // second finds 3 < 5 and leaves the page to the first. Confabs awaiting a different code do
    // not count.
    if (pOther->GetTickerExpect() == uCode && pOther->m_uAwaitSerial < m_uAwaitSerial) return false;
  }
  return true;
}

// ---- the target's pages -----------------------------------------------------------

void ConfabImpl::TakeAnswer(const DataPageImpl& page, uint32_t uExpect) {
  if (m_pMatron) m_pMatron->PostDialogOf(&page);
  AnswerFrom(page, uExpect);
}

void ConfabImpl::InsertRival(const DataPageImpl& page) {
  RivalImpl::Info info;
  page.Get("RivalCode", info.uCode);
  QEB_ASSERT(page.Get("DeviceCode", info.uDeviceCode) == kResult_Success);
  page.Get("ClanCode", info.uClanCode);
  page.Get("RivalName", info.Name);
  page.Get("RivalRealName", info.RealName);
  page.Get("IsRealName", info.bIsRealName);
  page.Get("ClanName", info.ClanName);
  // A rival announced twice keeps its first entry, and the revision does not move.
  if (FindRival(info.uCode)) return;
  GamerImpl* pGamer = FindLocalGamer(info.uCode);
  // Only a player of this device shows its real name.
  if (!pGamer) info.bIsRealName = false;
  // The rival gets the revision from before its arrival: at 4 it is built with 4 and the confab
  // moves on to 5. pGamer is null for a player of another device.
  m_Rivals.push_back(new RivalImpl(this, m_uRevision, info, pGamer));
  ++m_uRevision;
}

void ConfabImpl::RemoveRival(const DataPageImpl& page) {
  // Stands unless the page brings a result of its own.
  Result result = kResult_Failure;
  uint32_t uExtra = 0;
  uint64_t uCode = 0;
  page.Get("Result", result);
  page.Get("Extra", uExtra);
  page.Get("RivalCode", uCode);
  for (size_t i = 0; i < m_Rivals.size(); ++i) {
    if (m_Rivals[i]->GetCode() != uCode) continue;
    m_Rivals[i]->ReleaseVoice();
    m_Rivals[i]->GiveResult(result, uExtra);
    // The last rival fills the gap, so A, B, C, D without B becomes A, D, C. An index kept from
    // before may therefore name someone else; the revision tells that the list changed. If the
    // removed rival is the last, pop_back alone does the work.
    if (i + 1 != m_Rivals.size()) m_Rivals[i] = std::move(m_Rivals.back());
    m_Rivals.pop_back();
    ++m_uRevision;
    return;
  }
}

void ConfabImpl::VoiceData(const DataPageImpl& page) {
  uint64_t uCode = 0;
  page.Get("RivalCode", uCode);
  RivalImpl* pRival = FindRival(uCode);
  if (!pRival) return;
  // Another device's voice goes to the rival's stream in the audio manager.
  IXAudioManager* pAudio = QebGetAudioManager();
  DataBuffer bytes;
  if (pAudio && !pRival->IsLocal() && pRival->GetUserId() != RivalImpl::kNoSlot &&
      page.Get("VoiceData", bytes) == kResult_Success && bytes.GetCount() != 0) {
    // WriteVoiceData takes a plain pointer and a length, so the bytes are first copied into one
    // array.
    std::vector<uint8_t> pcm(bytes.GetCount());
    for (uint32_t i = 0; i < bytes.GetCount(); ++i) pcm[i] = bytes[i];
    pAudio->WriteVoiceData(static_cast<int32_t>(pRival->GetUserId()), pcm.data(), static_cast<uint32_t>(pcm.size()));
  }
  const float fNow = Now();
  // The rival counts as talking even if nothing was played, for example because it is local or has
  // no user slot.
  pRival->SetTalking(true, fNow + kTalkingSeconds);
  if (!pRival->IsLocal()) return;
  // Ducking follows only the voices of this device's players, and needs a level below 1 and a time
  // other than 0. With the clock at 20.0 and a ducking time of 0.5 it lasts until 20.5, after
  // which Update puts it back to 0.
  if (pRival->GetDuckingLevel() < 1.0f && pRival->GetDuckingTime() != 0.0f)
    pRival->SetDuckingUntil(fNow + pRival->GetDuckingTime());
  if (m_fSystemDuckingLevel < 1.0f && m_fSystemDuckingTime != 0.0f) m_fDuckingUntil = fNow + m_fSystemDuckingTime;
}

bool ConfabImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  int iForm = -1;
  // Forms the dictionary lacks may leave 0 in the table, so a page with code 0 is not compared; it
  // would match the first such entry.
  for (int i = 0; i < kFormCount && uCode != 0; ++i)
    if (uCode == m_uFormCodes[i]) {
      iForm = i;
      break;
    }
  if (iForm < 0) return MethodImpl::HandlePage(pPage);
  // The target's answers name no confab: a closed confab still winding
  // down beside the one that replaced it must not take the answer the new
  // one waits for (it would then wait out its whole ticker). A confab takes
  // an answer only while it awaits one; else the page goes on to the next.
  // The target answers in the order it was asked, so of two confabs that
  // await the same answer the one that asked first takes it, wherever the
  // parent keeps it among its children.
  if ((iForm == kOpenAck || iForm == kKillAck) &&
      (GetTickerExpect() == 0 || GetTickerExpect() != uCode || !IsFirstToAwait(uCode)))
    return false;
  uint64_t uRival = 0;
  bool bYesNo = false;
  pPage->Get("RivalCode", uRival);
  pPage->Get("YesNo", bYesNo);
  switch (iForm) {
    case kInsertRival:
      InsertRival(*pPage);
      break;
    case kUpdateRival:
      if (RivalImpl* pRival = FindRival(uRival)) {
        XtsString name;
        bool bIsRealName = false;
        pPage->Get("RivalName", name);
        pPage->Get("IsRealName", bIsRealName);
        pRival->SetName(name, bIsRealName);
        // A new name counts as a change too, so that a reader watching the revision fetches the
        // names again.
        ++m_uRevision;
      }
      break;
    case kRemoveRival:
      RemoveRival(*pPage);
      break;
    case kOpenAck:
      pPage->Get("DeviceCode", m_uDeviceCode);
      pPage->Get("Master", m_bMaster);
      // Needs the device code read just above. A device that is not the master learns the master's
      // code later, from a message marked as the master's.
      if (m_bMaster) m_uMasterDevice = m_uDeviceCode;
      TakeAnswer(*pPage, m_uFormCodes[kOpenAck]);
      break;
    case kKillAck:
      TakeAnswer(*pPage, m_uFormCodes[kKillAck]);
      break;
    case kStopRst: {
      // Spares the confab the kill in StateStopping and the wait in StateFinal, since the target
      // has already closed its side.
      m_bStopReceived = true;
      const Result result = TakeStopNotice(*pPage);
      if (result != kResult_Success && result != kResult_Running && result != kResult_Pending) FailAndStop(result);
      // Ends an open or kill wait still under way, as the target will not answer it after
      // stopping.
      EndWaitWith(result);
      if (m_pMatron) m_pMatron->PostDialogOf(pPage);
      break;
    }
    // If this device was noted as master and no longer is, the master becomes 0, so IsMasterDevice
    // says false for all senders until a message from the new one arrives.
    case kMasterSyn:
      pPage->Get("Master", m_bMaster);
      QebPrintf("ConfabImpl: \"ConfabMasterSyn\": this device is %s\n", m_bMaster ? "the master" : "not the master");
      // Another master is known by its next message.
      if (m_bMaster)
        m_uMasterDevice = m_uDeviceCode;
      else if (m_uMasterDevice == m_uDeviceCode)
        m_uMasterDevice = 0;
      break;
    case kMatchMessage:
    case kRivalMessage: {
      ImplPtr<DataPageImpl> message;
      pPage->GetPage("Message", message);
      // A message for one rival is kept only if that rival is listed here; a match message needs
      // no such check.
      if (message && (iForm == kMatchMessage || FindRival(uRival))) {
        // The game's page keeps the device the target received it from.
        message->SetOrigin(pPage->GetOriginDevice(), pPage->IsFromMaster());
        if (pPage->IsFromMaster() && pPage->GetOriginDevice() != 0) m_uMasterDevice = pPage->GetOriginDevice();
        if (GetMessageCount() < kMaxMessages) {
          m_Messages.push_back(message);
        } else if (!m_bMessagesDropped) {
          // Set with the first dropped message, so a full queue is reported once and not for each
          // page lost.
          m_bMessagesDropped = true;
          QebPrintf("ConfabImpl: %u messages wait unread; later ones are dropped\n", kMaxMessages);
        }
      }
      break;
    }
    case kVoiceUseSpeakers:
      if (RivalImpl* pRival = FindRival(uRival); pRival && pRival->GetUserId() != RivalImpl::kNoSlot)
        if (IXAudioManager* pAudio = QebGetAudioManager())
          pAudio->SetVoiceFlag(static_cast<int32_t>(pRival->GetUserId()), bYesNo);
      break;
    case kVoiceUseHeadset: {
      uint64_t uSource = 0, uTarget = 0;
      pPage->Get("SourceRivalCode", uSource);
      pPage->Get("TargetRivalCode", uTarget);
      const RivalImpl* pSource = FindRival(uSource);
      const RivalImpl* pTarget = FindRival(uTarget);
      IXAudioManager* pAudio = QebGetAudioManager();
      // The source's voice is routed to the target's headset.
      if (pAudio && pSource && pTarget && pSource->GetUserId() != RivalImpl::kNoSlot &&
          pTarget->GetUserId() != RivalImpl::kNoSlot && pTarget->GetHeadId() != RivalImpl::kNoSlot)
        pAudio->SetVoiceMask(static_cast<int32_t>(pSource->GetUserId()), static_cast<int32_t>(pTarget->GetUserId()),
                             bYesNo);
      break;
    }
    case kVoiceData:
      VoiceData(*pPage);
      break;
    case kVoiceSetMicMode:
      if (RivalImpl* pRival = FindRival(uRival)) {
        int32_t iMode = kMicMode_AlwaysOff;
        pPage->Get("MicMode", iMode);
        pRival->StoreMicMode(iMode);
      }
      break;
    // Any form index without a case of its own lands here, so a new form needs its case above.
    default:  // kVoiceSetMuted
      for (ImplPtr<RivalImpl>& rival : m_Rivals)
        if (rival->GetCode() == uRival) rival->StoreMuted(bYesNo);
      break;
  }
  // The page counts as taken even when its rival is unknown here.
  return true;
}

}  // namespace QebPlatform
