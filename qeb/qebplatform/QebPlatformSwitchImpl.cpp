/*
 * Passes pages between the main side and the work side through two pipes, and puts one target
 * behind the work pipe. Posting work pushes a page and signals; Pump then updates the target and
 * hands it the waiting pages, while main pages lie in their pipe until PopMain takes them. The
 * target is set once and held until destruction, and questions asked before it exists get false or
 * zero. Dialog pages are built from the configuration and carry a code by which they can be told
 * apart.
 */
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"

#include <cstdlib>

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformSwitchRealm, "QebPlatform::Switch", 30);

namespace QebPlatform {

// With no configuration, m_bAutoBridge keeps its initial value.
SwitchImpl::SwitchImpl(QebScript::Datum* pConfig, DataDictImpl* pDict) : m_pConfig(pConfig), m_pDict(pDict) {
  if (pConfig != nullptr) {
    const HRESULT Qebres = QebScript::ToBool(pConfig, "auto_bridge", m_bAutoBridge);
    QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  }
}

// Gives back the reference that SetTarget took; the exchange clears the pointer first, so it is
// released once.
SwitchImpl::~SwitchImpl() {
  // Pages posted after the stop are released with the pipes.
  if (TargetImpl* pTarget = m_Target.exchange(nullptr)) pTarget->Release();
}

bool SwitchImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Switch || ObjectImpl::IsKindOf(eClassId);
}

bool SwitchImpl::IsAutoPortal() const { return GetTarget() != nullptr && GetTarget()->IsAutoPortal(); }
bool SwitchImpl::IsPortalReturnToTitleOnLogout() const {
  return GetTarget() != nullptr && GetTarget()->IsPortalReturnToTitleOnLogout();
}
bool SwitchImpl::IsAutoConfab() const { return GetTarget() != nullptr && GetTarget()->IsAutoConfab(); }
uint32_t SwitchImpl::GetPlayerAwardRetryDelay() const {
  return GetTarget() != nullptr ? GetTarget()->GetPlayerAwardRetryDelay() : 0;
}

// Having no target counts as not handled, so Pump drops such a page and adds it to m_uUnhandled.
bool SwitchImpl::HandlePage(DataPageImpl* pPage) {
  TargetImpl* pTarget = GetTarget();
  return pTarget != nullptr && pTarget->HandlePage(pPage);
}

// An unknown form still yields a page, built on a null form; PostResult, by contrast, posts
// nothing in that case.
ImplPtr<DataPageImpl> SwitchImpl::CreatePage(const char* pszForm) {
  ImplPtr<DataFormImpl> form = m_pDict ? m_pDict->SearchForm(FieldKey(pszForm)) : nullptr;
  return new DataPageImpl(form.Get());
}

// Sends no signal, unlike PostWork.
void SwitchImpl::PostMain(ImplPtr<DataPageImpl>& page) { m_Main.Push(page); }

Result SwitchImpl::PostWork(ImplPtr<DataPageImpl>& page) {
  // Pushed before the signal, so whoever is woken finds the page already there.
  m_Work.Push(page);
  return Signal();
}

void SwitchImpl::PostResult(PagePipe& pipe, const char* pszForm, Result result) {
  ImplPtr<DataFormImpl> DataForm = m_pDict ? m_pDict->SearchForm(FieldKey(pszForm)) : nullptr;
  QEB_ASSERT(DataForm != 0);
  if (!DataForm) return;
  ImplPtr<DataPageImpl> page = new DataPageImpl(DataForm.Get());
  page->MustSetUint32("Result", result);
  pipe.Push(page);
}

void SwitchImpl::PostMainResult(const char* pszForm, Result result) { PostResult(m_Main, pszForm, result); }

void SwitchImpl::PostWorkResult(const char* pszForm, Result result) {
  PostResult(m_Work, pszForm, result);
  Signal();
}

bool SwitchImpl::PopMain(ImplPtr<DataPageImpl>& page) { return m_Main.Pop(page); }

ImplPtr<DataPageImpl> SwitchImpl::CreateDialogPage(const char* pszDialog) {
  if (!m_pConfig || pszDialog == nullptr) return nullptr;
  const QebScript::Datum* pDesc = nullptr;
  uint32_t uIterator = 0;
  // The configuration may hold several "dialogs" sections. uIterator moves on to the next at each
  // turn, the first section that has the dialog wins, and running out of sections returns null.
  while (pDesc == nullptr) {
    const QebScript::Datum* pDialogs = m_pConfig->FindChild("dialogs", &uIterator);
    if (pDialogs == nullptr) return nullptr;
    pDesc = pDialogs->FindChild(pszDialog);
  }
  // "Pri" is used twice: its presence picks the form here, and its value fills the field at the
  // end.
  const QebScript::Datum* pPri = pDesc->FindChild("Pri");
  ImplPtr<DataPageImpl> page = CreatePage(pPri ? "PriDialogReq" : "DialogReq");
  Docket docket(page.Get());
  Result Res = kResult_Success;
  auto check = [&Res](bool bOk) {
    Res = bOk ? kResult_Success : kResult_Failure;
    QEB_ASSERT(Res == kResult_Success);
  };
  // Concurrent callers each get their own code: a failed exchange reloads uOld and the code is
  // worked out again. The top bit keeps it from being 0, which ShowDialog returns for no dialog.
  // After 0 comes 0x80000001; after 0xFFFFFFFF the sum wraps to 0 and gives 0x80000000.
  uint32_t uOld = m_uDialogCode.load();
  uint32_t uCode = 0;
  do {
    uCode = (uOld + 1) | 0x80000000u;
  } while (!m_uDialogCode.compare_exchange_weak(uOld, uCode));
  check(docket.SetUint32("DialogCode", uCode));
  // Texts that the dialog does not name are left unset in the page.
  for (const char* pszField : {"TitleIdent", "BodyIdent", "Button1Ident", "Button2Ident", "Button3Ident"})
    if (const QebScript::Datum* pText = pDesc->FindChild(pszField)) check(docket.SetString(pszField, pText->GetValueText()));
  for (const char* pszField : {"Button1Lock", "Button2Lock", "Button3Lock"})
    if (pDesc->FindChild(pszField) != nullptr) {
      // A named lock gets its configured value, so naming it with a false value does not lock the
      // button.
      bool bLock = false;
      QebScript::ToBool(pDesc, pszField, bLock);
      check(docket.SetBool(pszField, bLock));
    }
  if (const QebScript::Datum* pReplacements = pDesc->FindChild("Replacements");
      pReplacements != nullptr && pReplacements->GetChildCount() != 0) {
    std::vector<Docket> list;
    for (uint32_t i = 0; i < pReplacements->GetChildCount(); ++i) {
      // The child's name is the text to search for and its value is what replaces it.
      const QebScript::Datum* pPair = pReplacements->GetChild(i);
      Docket pair(CreatePage("SearchReplace").Get());
      check(pair.SetString("Search", pPair->GetNameText()));
      check(pair.SetString("Replace", pPair->GetValueText()));
      list.push_back(pair);
    }
    check(docket.SetVector("Replacements", list));
  }
  const QebScript::Datum* pHighlight = pDesc->FindChild("Highlight");
  check(docket.SetString("Highlight", pHighlight ? pHighlight->GetValueText() : "Default"));
  // A dialog without "Pri" is sent with 1.
  uint32_t uPri = 1;
  if (pPri != nullptr) QebScript::ToNumber(pDesc, "Pri", uPri);
  check(docket.SetUint32("Pri", uPri));
  return page;
}

uint32_t SwitchImpl::ShowDialog(const char* pszDialog) {
  ImplPtr<DataPageImpl> page = CreateDialogPage(pszDialog);
  if (!page) return 0;
  uint32_t uCode = 0;
  // Read before the push, because once the page is in the pipe the other side may take it.
  page->Get("DialogCode", uCode);
  m_Main.Push(page);
  return uCode;
}

ImplPtr<DataPageImpl> SwitchImpl::CreateTranslationPage() {
  ImplPtr<DataPageImpl> page = CreatePage("TranslationReq");
  // fetch_add returns the old count, so adding 1 gives this caller's own number: with the count at
  // 4, two callers at once get 5 and 6.
  page->MustSetUint32("TranslationCode", m_uTranslationCode.fetch_add(1) + 1);
  return page;
}

// Only the first target is accepted; a null or a later one asserts and changes nothing.
void SwitchImpl::SetTarget(TargetImpl* Target) {
  TargetImpl* pExpected = nullptr;
  const bool bFirst = Target != nullptr && m_Target.load() == nullptr;
  QEB_ASSERT((m_Target == 0) && (Target != 0));
  if (!bFirst) return;
  // Counted before it is published, so anyone who reads m_Target finds a target that is already
  // held. If another caller got in since the check above, the exchange fails and this reference is
  // given back.
  Target->AddRef();
  if (!m_Target.compare_exchange_strong(pExpected, Target)) Target->Release();
}

// The target is updated before the pipe is drained. Work posted by a handler during the loop is
// taken in the same call, as the loop runs until the pipe is empty.
void SwitchImpl::Pump() {
  if (TargetImpl* pTarget = GetTarget()) pTarget->Update();
  ImplPtr<DataPageImpl> page;
  // Stays true for the whole drain, and is cleared only after the last page.
  m_bHandlingWork.store(true);
  while (m_Work.Pop(page)) {
    if (HandlePage(page.Get())) continue;
    // "the data page '%s' wasn't handled": traces write nothing here, the
    // count is what diagnostics read.
    m_uUnhandled.fetch_add(1);
  }
  m_bHandlingWork.store(false);
}

// Without a target the figures are dropped, not kept for a later one.
void SwitchImpl::SetLinkFigures(uint32_t a, uint32_t b) {
  if (TargetImpl* pTarget = GetTarget()) pTarget->SetLinkFigures(a, b);
}

float SwitchImpl::GetSendLoad() const { return GetTarget() ? GetTarget()->GetSendLoad() : 0.0f; }

void SwitchImpl::SetConfigDigest(const DataBuffer& digest) {
  const std::lock_guard<std::mutex> lock(m_DigestLock);
  m_ConfigDigest = digest;
}

// The returned value is made while the lock is still held, so it cannot mix with a digest being
// set.
DataBuffer SwitchImpl::GetConfigDigest() const {
  const std::lock_guard<std::mutex> lock(m_DigestLock);
  return m_ConfigDigest;
}

}  // namespace QebPlatform
