/*
 * Runs one on-screen keyboard as a method with states: it sends the open request, waits for the
 * answer, stays running while text comes in, and on a stop sends the kill request and waits again
 * before it finishes. HandlePage feeds the states by passing each acknowledgement to the ticker,
 * and it stores the text that arrives. TakeText and RefuseText form a handshake over that text: a
 * taken text blocks further ones until it is refused. The Osk handle at the end creates the
 * method, starts it and gives harmless defaults when it holds none.
 */
#include "qeb/qebplatform/QebPlatformOskImpl.h"

#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/StandardWrappers.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformOskRealm, "QebPlatform::Osk", 16);

namespace QebPlatform {

OskImpl::OskImpl() { SetState(&OskImpl::StateInitial); }

OskImpl::~OskImpl() {
  // Gives back the reference that Attach took.
  if (m_pMatron) m_pMatron->Release();
}

bool OskImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Osk || MethodImpl::IsKindOf(eClassId);
}

// The new matron is referenced before the old one is released, so attaching the same one again
// cannot drop its last reference in between.
void OskImpl::Attach(MatronImpl* pMatron, const OskRequest& request) {
  if (pMatron) pMatron->AddRef();
  if (m_pMatron) m_pMatron->Release();
  m_pMatron = pMatron;
  m_Request = request;
}

void OskImpl::Initialise(BridgeImpl* pBridge, const OskRequest& request) {
  Attach(pBridge ? pBridge->GetMatron() : nullptr, request);
  m_Bridge = pBridge;
  if (pBridge) pBridge->AddChild(this);
}

// The keyboard becomes a child of the gamer's portal, not of the gamer. Without a gamer or portal
// there is no matron, and StateInitial then fails the method.
void OskImpl::Initialise(GamerImpl* pGamer, const OskRequest& request) {
  PortalImpl* pPortal = pGamer ? pGamer->GetPortal() : nullptr;
  Attach(pPortal ? pPortal->GetMatron() : nullptr, request);
  m_Gamer = pGamer;
  m_Portal = pPortal;
  if (pPortal) pPortal->AddChild(this);
}

void OskImpl::StateInitial() {
  // A stop is looked at before the start, so a keyboard closed before its first step never sends
  // an open request.
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch == nullptr) return FailAndStop(kResult_Failure);
  if (DataDictImpl* pDict = m_pMatron->GetDataDict()) {
    m_uOpenAck = pDict->FindFormCode("OskOpenAck");
    m_uKillAck = pDict->FindFormCode("OskKillAck");
    m_uDataSyn = pDict->FindFormCode("OskDataSyn");
  }
  m_bInputReady = false;
  m_bCanceled = false;
  ImplPtr<DataPageImpl> request = pSwitch->CreatePage("OskOpenReq");
  request->Set("GamerUsed", static_cast<bool>(m_Gamer));
  if (m_Gamer) request->MustSetUint64("GamerCode", m_Gamer->GetCode());
  request->Set("Title", m_Request.title);
  request->Set("Default", m_Request.defaultText);
  request->Set("Instructions", m_Request.instructions);
  request->Set("Description", m_Request.description);
  request->MustSetUint32("MaxLen", m_Request.uMaxLength);
  request->Set("Obfuscate", m_Request.bObfuscate);
  request->Set("ForceFocus", m_Request.bForceFocus);
  request->Set("ForAFileName", m_Request.bForAFileName);
  request->Set("NumbersOnly", m_Request.bNumbersOnly);
  // Set before the send, because HandlePage takes an open acknowledgement only while this key is
  // the expected one.
  Expect(FieldKey("OskOpenReq"));
  m_pMatron->Send(request);
  SetState(&OskImpl::StateWaitOpen);
}

void OskImpl::StateWaitOpen() {
  if (HasFlags(kMethodFlag_StopRequested)) return StopHandling();
  // Any other outcome keeps this state, and the wait is looked at again in the next step.
  const OpenWait eWait = WaitOpen();
  if (eWait == kOpenWait_Running) SetState(&OskImpl::StateRunning);
  if (eWait == kOpenWait_Failed) SetState(&OskImpl::StateStopping);
}

// Nothing is polled while the keyboard is open, as its text comes in through HandlePage.
void OskImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) StopHandling();
}

void OskImpl::StopHandling() {
  if (BeginStop()) SetState(&OskImpl::StateStopping);
}

void OskImpl::FailAndStop(Result result) {
  if (FailToStopping(result)) SetState(&OskImpl::StateStopping);
}

// The children must be gone first. A request still pending is waited for, so a stop during opening
// learns whether the keyboard opened. Only a running one gets a kill request; otherwise
// StateWaitKill just has to finish.
void OskImpl::StateStopping() {
  if (GetChildCount() != 0) return;
  if (!CheckTicker()) return FailAndStop(kResult_Expired);
  if (GetTickerResult() == kResult_Pending) return;
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (GetTickerResult() == kResult_Running && pSwitch != nullptr) {
    ImplPtr<DataPageImpl> request = pSwitch->CreatePage("OskKillReq");
    Expect(FieldKey("OskKillReq"));
    m_pMatron->Send(request);
  }
  SetState(&OskImpl::StateWaitKill);
}

void OskImpl::StateWaitKill() {
  // An expired wait is recorded as a failure but ends the method all the same, by falling through
  // to the lines below. ClearState comes last, so it also replaces the stopping state that
  // FailAndStop may have set.
  if (!CheckTicker()) {
    FailAndStop(kResult_Expired);
  } else if (GetTickerResult() == kResult_Pending) {
    return;
  }
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
}

bool OskImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  Result result = kResult_Failure;
  if (uCode != 0 && uCode == m_uOpenAck) {
    // An acknowledgement that comes when its request is no longer expected is consumed without
    // changing the ticker, so a late open answer cannot pass for the kill answer.
    if (GetTickerExpect() == FieldKey("OskOpenReq")) {
      pPage->Get("Result", result);
      Answer(result);
    }
    return true;
  }
  if (uCode != 0 && uCode == m_uDataSyn) {
    XtsString input;
    bool bCanceled = false;
    pPage->Get("Input", input);
    pPage->Get("Canceled", bCanceled);
    // A newer text replaces one that was not taken yet.
    m_Input = input;
    m_bCanceled = bCanceled;
    return true;
  }
  if (uCode != 0 && uCode == m_uKillAck) {
    if (GetTickerExpect() == FieldKey("OskKillReq")) {
      pPage->Get("Result", result);
      Answer(result);
    }
    return true;
  }
  return MethodImpl::HandlePage(pPage);
}

// Hands a text out once. An empty text does not count as taken, so the caller can ask repeatedly
// until something arrives; after a real one only empty text is returned until RefuseText.
XtsString OskImpl::TakeText() {
  if (m_bInputTaken) return XtsString("");
  XtsString text = m_Input;
  m_Input = XtsString("");
  if (text.GetLength() != 0) m_bInputTaken = true;
  return text;
}

void OskImpl::RefuseText(const XtsString& text) {
  // Only a text that was taken can be refused. The refusal reopens TakeText even when there is no
  // switch to send the page through.
  if (!m_bInputTaken) return;
  SwitchImpl* pSwitch = m_pMatron ? m_pMatron->GetSwitch() : nullptr;
  if (pSwitch != nullptr) {
    ImplPtr<DataPageImpl> refusal = pSwitch->CreatePage("OskDataDen");
    refusal->Set("Input", text);
    m_pMatron->Send(refusal);
  }
  m_bInputTaken = false;
}

bool OskImpl::TakeInputReady() {
  const bool bReady = m_bInputReady;
  m_bInputReady = false;
  return bReady;
}

void Osk::Open(const Bridge& bridge, const OskRequest& request) {
  OskImpl* pImpl = new OskImpl;
  *this = Osk(pImpl);
  // Initialise comes before Start because it supplies the matron and the request that StateInitial
  // uses.
  pImpl->Initialise(bridge.GetImpl(), request);
  pImpl->Start();
}

void Osk::Open(const Gamer& gamer, const OskRequest& request) {
  OskImpl* pImpl = new OskImpl;
  *this = Osk(pImpl);
  pImpl->Initialise(gamer.GetImpl(), request);
  pImpl->Start();
}

void Osk::Close() {
  if (IsValid()) GetImpl()->Stop();
}

// A handle without a keyboard reads as success.
Result Osk::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }
// Reading takes the text, so a second call does not return it again.
XtsString Osk::GetText() { return IsValid() ? GetImpl()->TakeText() : XtsString(""); }

void Osk::SetText(const XtsString& text) {
  if (IsValid()) GetImpl()->RefuseText(text);
}

bool Osk::IsCanceled() const { return IsValid() && GetImpl()->IsCanceled(); }
bool Osk::TakeInputReady() { return IsValid() && GetImpl()->TakeInputReady(); }

}  // namespace QebPlatform
