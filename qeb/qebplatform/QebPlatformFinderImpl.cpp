/*
 * Runs a finder as a chain of states: started, opening, waiting for the open answer, running,
 * stopping, final. The states look only at flags, children and the ticker's result, while
 * HandlePage feeds them by recording answers and stop notices and by editing the match list. A
 * stop or a failure leads to StateStopping, which tells the target to end the finder when it may
 * still be open there. m_uRevision grows with each change to the list and once more at the end.
 */
#include "qeb/qebplatform/QebPlatformFinderImpl.h"

#include <cstdio>

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

namespace {

// Name i fills m_uFormCodes[i], which is later read through kOpenAck, kKillAck and the others, so
// the order here must stay that of those constants.
const char* const kFinderFormNames[] = {"FinderOpenAck",     "FinderKillAck",     "FinderStopRst",
                                        "FinderInsertMatch", "FinderUpdateMatch", "FinderRemoveMatch"};

}  // namespace

FinderImpl::FinderImpl() { SetState(&FinderImpl::StateStarted); }

FinderImpl::~FinderImpl() {
  if (m_pMatron) m_pMatron->Release();
}

bool FinderImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Finder || MethodImpl::IsKindOf(eClassId);
}

void FinderImpl::Initialise(PortalImpl* pPortal, const std::vector<ImplPtr<GamerImpl>>& gamers,
                            DataPageImpl* pRequest) {
  MatronImpl* pMatron = pPortal ? pPortal->GetMatron() : nullptr;
  // The new matron is counted before the old one is released, so a second call with the same
  // matron cannot drop its last reference in between.
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_Portal = pPortal;
  m_Gamers = gamers;
  m_Request = pRequest;
  // Joining the portal comes last, when the members that the states and HandlePage use are set.
  if (pPortal) pPortal->AddChild(this);
}

void FinderImpl::StateStarted() {
  // Stop is tested before start, so a finder asked to stop before its first update never sends an
  // open request.
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  if (DataDictImpl* pDict = m_pMatron ? m_pMatron->GetDataDict() : nullptr)
    for (int i = 0; i < kFormCount; ++i) m_uFormCodes[i] = pDict->FindFormCode(kFinderFormNames[i]);
  if (m_Request) m_Request->Get("AllowForeverSearching", m_bAllowForeverSearching);
  SetState(&FinderImpl::StateOpening);
}

// Completes the request with the gamer list and sends it. A stop asked for meanwhile is noticed in
// StateWaitOpen, after the request has gone out.
void FinderImpl::StateOpening() {
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr || !m_Request) return FailAndStop(kResult_Failure);
  DataVector gamers;
  gamers.SetCount(static_cast<uint32_t>(m_Gamers.size()));
  for (uint32_t i = 0; i < m_Gamers.size(); ++i) {
    ImplPtr<DataPageImpl> elem = pSwitch->CreatePage("FinderGamerElem");
    // A skipped gamer leaves its slot as SetCount made it, so the others keep their index: with
    // the second of three missing, the third still lands in slot 2.
    if (!elem || !m_Gamers[i]) continue;
    elem->MustSetUint64("GamerCode", m_Gamers[i]->GetCode());
    elem->Set("GamerName", m_Gamers[i]->GetName());
    elem->MustSetUint64("ClanCode", m_Gamers[i]->GetClanCode());
    elem->Set("ClanName", m_Gamers[i]->GetClanName());
    gamers.GetMutable(i) = Object(elem.Get());
  }
  m_Request->Set("GamerList", gamers);
  // The wait is set up before the send, because HandlePage passes on an open answer that the
  // ticker does not expect.
  Expect(m_uFormCodes[kOpenAck] != 0 ? m_uFormCodes[kOpenAck] : FieldKey("FinderOpenAck"));
  ImplPtr<DataPageImpl> request = m_Request;
  m_pMatron->Send(request);
  SetState(&FinderImpl::StateWaitOpen);
}

void FinderImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (m_bAllowForeverSearching) {
    // No limit: only the answer ends the wait.
    if (GetTickerResult() == kResult_Pending) return;
    if (GetTickerResult() == kResult_Running) {
      SetFlags(kMethodFlag_Running, 0x3FF);
      SetState(&FinderImpl::StateRunning);
      return;
    }
    return FailAndStop(GetTickerResult());
  }
  // While the answer is still out neither test below holds, and the state runs again on the next
  // update.
  const OpenWait eWait = WaitOpen();
  if (eWait == kOpenWait_Running) SetState(&FinderImpl::StateRunning);
  if (eWait == kOpenWait_Failed) SetState(&FinderImpl::StateStopping);
}

void FinderImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) StopHandling();
}

void FinderImpl::StopHandling() {
  if (BeginStop()) SetState(&FinderImpl::StateStopping);
}

void FinderImpl::FailAndStop(Result result) {
  if (FailToStopping(result)) SetState(&FinderImpl::StateStopping);
}

// Waits until the children are gone, then decides whether the target must be told. StateFinal is
// set before the early returns, so each of them still ends the finder.
void FinderImpl::StateStopping() {
  if (GetChildCount() != 0) return;
  SetState(&FinderImpl::StateFinal);
  // After a stop notice the target has already ended the finder, so no kill request is sent.
  if (m_bStopReceived) return;
  const Result wait = GetTickerResult();
  if (wait != kResult_Running && wait != kResult_Pending) return;
  // An answer still awaited is closed as aborted before Expect below begins the wait for the kill
  // answer.
  if (GetTickerExpect() != 0) Answer(kResult_Aborted);
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return;
  ImplPtr<DataPageImpl> kill = pSwitch->CreatePage("FinderKillReq");
  if (!kill) return;
  Expect(m_uFormCodes[kKillAck] != 0 ? m_uFormCodes[kKillAck] : FieldKey("FinderKillAck"));
  // The kill answer is not waited for here: StateFinal is already set and finishes the finder
  // whether or not it comes.
  m_pMatron->Send(kill);
}

void FinderImpl::StateFinal() {
  ++m_uRevision;
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
  std::fprintf(stderr, "finder stopped with result '%s', now dead\n", GetResultName(GetResult()));
}

void FinderImpl::TakeAnswer(const DataPageImpl& page, uint32_t uExpect) {
  if (m_pMatron) m_pMatron->PostDialogOf(&page);
  AnswerFrom(page, uExpect);
}

// Gives the list's size when no match has the code; callers compare with size() before they index.
size_t FinderImpl::FindMatch(uint64_t uCode) const {
  for (size_t i = 0; i < m_Matches.size(); ++i)
    if (m_Matches[i]->GetCode() == uCode) return i;
  return m_Matches.size();
}

// True means the page was used up, false that it may go to another taker. A page of one of the
// finder's forms counts as used even when it changes nothing, such as an update for a match not
// held.
bool FinderImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  // Handled apart because a code of 0 would equal any form code in the table that is 0.
  if (uCode == 0) return MethodImpl::HandlePage(pPage);
  // A finder stopped beside the one that replaced it stays among the
  // portal's children until its last update, and the pages of a pass are
  // handed out before the updates: it must not take the new finder's open
  // answer or matches (the new one would wait out its whole ticker with no
  // match). A finder takes an answer only while it awaits it, and match
  // pages only until it is asked to stop; else the page goes on to the next.
  const bool bAnswer = uCode == m_uFormCodes[kOpenAck] || uCode == m_uFormCodes[kKillAck];
  const bool bMatchPage = uCode == m_uFormCodes[kInsertMatch] || uCode == m_uFormCodes[kUpdateMatch] ||
                          uCode == m_uFormCodes[kRemoveMatch];
  if ((bAnswer && GetTickerExpect() != uCode) ||
      (bMatchPage && HasFlags(kMethodFlag_StopRequested | kMethodFlag_Stopping | kMethodFlag_Finished)))
    return false;
  if (bAnswer) {
    TakeAnswer(*pPage, uCode);
  } else if (uCode == m_uFormCodes[kStopRst]) {
    m_bStopReceived = true;
    const Result result = TakeStopNotice(*pPage);
    // Success, running and pending in a notice are not errors, so the finder is marked failed only
    // for other results.
    if (result != kResult_Success && result != kResult_Running && result != kResult_Pending) Fail(result);
    EndWaitWith(result);
    if (m_pMatron) m_pMatron->PostDialogOf(pPage);
  } else if (uCode == m_uFormCodes[kInsertMatch] || uCode == m_uFormCodes[kUpdateMatch]) {
    uint64_t uMatch = 0;
    ImplPtr<DataPageImpl> target;
    ImplPtr<DataPageImpl> applet;
    pPage->Get("ConfabCode", uMatch);
    pPage->GetPage("TargetMatchData", target);
    pPage->GetPage("AppletMatchData", applet);
    const size_t uAt = FindMatch(uMatch);
    if (uCode == m_uFormCodes[kInsertMatch]) {
      if (uAt != m_Matches.size()) return true;  // held already
      m_Matches.push_back(new MatchImpl(uMatch, target.Get(), applet.Get(), 0));
    } else {
      // An update never adds a match: one for an unknown code is dropped and leaves the revision
      // alone.
      if (uAt == m_Matches.size()) return true;
      m_Matches[uAt]->SetData(target.Get(), applet.Get());
    }
    ++m_uRevision;
  } else if (uCode == m_uFormCodes[kRemoveMatch]) {
    uint64_t uMatch = 0;
    pPage->Get("ConfabCode", uMatch);
    const size_t uAt = FindMatch(uMatch);
    if (uAt == m_Matches.size()) return true;
    // The last match fills the gap, so removal does not keep the order: A, B, C without A becomes
    // C, B. The test avoids moving the last match onto itself.
    if (uAt + 1 != m_Matches.size()) m_Matches[uAt] = std::move(m_Matches.back());
    m_Matches.pop_back();
    ++m_uRevision;
  } else {
    return MethodImpl::HandlePage(pPage);
  }
  return true;
}

}  // namespace QebPlatform
