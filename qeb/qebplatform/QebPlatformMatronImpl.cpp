/*
 * Runs the matron as a chain of states, one call per Update, from started through opening and
 * running to stopping. Opening fills the dictionary and the config trees from the files and then
 * builds the switch on them. After that, requests leave through Send, and Update drains the
 * switch's incoming pages into HandlePage before the state and the children run. The gopher list
 * and the client queue are shared by these paths without a lock, so calls belong on the game
 * thread. The Matron handle forwards here and gives defaults when empty.
 */
#include "qeb/qebplatform/QebPlatformMatronImpl.h"

#include <cfloat>
#include <cstring>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XTigerHash.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformMatronRealm, "QebPlatform::Matron", 20);

namespace QebPlatform {

namespace {

// Moves the applet's "__applet_data__" blocks out of the tree into the
// applet config, under the same path of names they stood at.
void MatronMoveAppletData(QebScript::Datum* pTree, QebScript::Datum* pCurrent) {
  // The tree shrinks while it is walked: after a removal the next child stands at the same i, so
  // only the other branch counts up. A block at dialogs/main/__applet_data__ that holds x ends as
  // dialogs/main/x under pCurrent.
  uint32_t i = 0;
  while (i < pTree->GetChildCount()) {
    QebScript::Datum* pChild = pTree->GetChild(i);
    if (QebStricmp(pChild->GetNameText(), "__applet_data__") == 0) {
      const QebPtr<QebScript::Datum> block(pChild);
      pTree->RemoveChild(pChild);
      for (uint32_t j = 0; j < block->GetChildCount(); ++j) pCurrent->AddChild(block->GetChild(j));
      continue;
    }
    QebScript::Datum* pNode = pCurrent->Insert(pChild->GetName(), pChild->GetValue());
    MatronMoveAppletData(pChild, pNode);
    // The node was made ahead of the recursion to carry the path; if nothing was gathered below
    // it, it goes again.
    if (pNode->GetChildCount() == 0) pCurrent->RemoveChild(pNode);
    ++i;
  }
}

// Takes the named child out of the tree; null when there is none.
QebPtr<QebScript::Datum> MatronTakeChild(QebScript::Datum* pTree, const char* pszName) {
  // Held before RemoveChild, so the child outlives its place in the tree.
  QebPtr<QebScript::Datum> child = pTree->FindChild(pszName);
  if (child) pTree->RemoveChild(child.Get());
  return child;
}

}  // namespace

MatronImpl::MatronImpl() = default;

// StateStopping is what releases the switch, so a matron that has one must be updated until it is
// dead before its last handle goes.
MatronImpl::~MatronImpl() { QEB_ASSERT(m_Switch == 0); }

bool MatronImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Matron || MethodImpl::IsKindOf(eClassId);
}

void MatronImpl::Setup(const char* pszFileName) {
  QEB_ASSERT(m_FileName.GetLength() == 0 && "m_FileName.IsEmpty()");
  m_FileName = pszFileName ? pszFileName : "";
  m_Dict = new DataDictImpl;
  m_pConfig = new QebScript::Datum;
  m_pAppletConfig = new QebScript::Datum;
  SetState(&MatronImpl::StateStarted);
}

void MatronImpl::SetupOver(DataDictImpl* pDict, SwitchImpl* pSwitch) {
  QEB_ASSERT(m_FileName.GetLength() == 0 && m_Switch == 0 && "a matron is set up once");
  m_Dict = pDict ? pDict : new DataDictImpl;
  m_pConfig = new QebScript::Datum;
  m_pAppletConfig = new QebScript::Datum;
  m_Switch = pSwitch;
  // Looked up at once, as the caller's dictionary comes with its forms; Open has to wait until its
  // files are in. A code of 0 matches no page in HandlePage.
  m_uStopCode = m_Dict->FindFormCode("MatronStopRst");
  m_uAppletMsgCode = m_Dict->FindFormCode("AppletMsg");
  m_uKeyboardCodes[0] = m_Dict->FindFormCode("VkInputOpenReq");
  m_uKeyboardCodes[1] = m_Dict->FindFormCode("VkInputDataDen");
  m_uKeyboardCodes[2] = m_Dict->FindFormCode("VkInputKillReq");
  SetFlags(kMethodFlag_Running, 0x3FF);
  SetState(&MatronImpl::StateRunning);
}

void MatronImpl::StateStarted() {
  if (HasFlags(kMethodFlag_StopRequested)) return BeginStopping();
  if (!HasFlags(kMethodFlag_StartRequested)) return;
  // The mask 0x3FF replaces the ten low state bits, so the start request ends here. The files are
  // read in the next Update, because a state runs once per Update.
  SetFlags(kMethodFlag_Opening | kMethodFlag_Busy, 0x3FF);
  SetState(&MatronImpl::StateOpening);
}

void MatronImpl::StateOpening() {
  if (HasFlags(kMethodFlag_StopRequested)) return BeginStopping();
  if (!Open()) {
    // The configuration is a required part of the installation.
    Fail(kResult_Failure);
    // Fail has recorded the result and asked for the stop; GetResult shows the failure only once
    // the matron is finished.
    return BeginStopping();
  }
  SetFlags(kMethodFlag_Running, 0x3FF);
  SetState(&MatronImpl::StateRunning);
}

void MatronImpl::StateRunning() {
  if (HasFlags(kMethodFlag_StopRequested)) BeginStopping();
}

void MatronImpl::BeginStopping() {
  if (BeginStop()) SetState(&MatronImpl::StateStopping);
}

void MatronImpl::StateStopping() {
  // Children end before the switch does. The base Update stops them while the Stopping flag is set
  // and drops each one that has finished.
  if (GetChildCount() != 0) return;
  if (m_Switch) {
    m_Switch->Stop();
    if (!m_Switch->IsStopped()) return;
    m_Switch.Reset();
  }
  m_Dict->RemoveForms("Matron");
  SetFlags(kMethodFlag_Finished, 0x3FF);
  ClearState();
  QebPrintf("matron stopped with result '%s', now dead\n", GetResultName(GetResult()));
}

void MatronImpl::MergeFile(QebScript::Datum* pTree, const char* pszGroup) {
  // Taken out first, so the forms reach the dictionary and are not merged into the config as well.
  if (const QebPtr<QebScript::Datum> forms = MatronTakeChild(pTree, "data_forms")) m_Dict->ImportForms(pszGroup, *forms);
  for (uint32_t i = 0; i < pTree->GetChildCount(); ++i) m_pConfig->AddChild(pTree->GetChild(i));
  m_pConfig->MergeChildren("dialogs");
}

// The first missing file or key ends the opening with false, on which StateOpening fails the
// matron. The order matters: the applet file names the matron file, and the merged tree names the
// switch file.
bool MatronImpl::Open() {
  const QebPtr<QebScript::Datum> Import = QebScript::Datum::Load(m_FileName.c_str());
  QEB_ASSERT(Import != 0);
  if (!Import) return false;
  const QebScript::Datum* Search = Import->FindChild("matron_config");
  QEB_ASSERT(Search != 0);
  if (Search == nullptr) return false;
  const QebPtr<QebScript::Datum> Matron = QebScript::Datum::Load(Search->GetValueText());
  QEB_ASSERT(Matron != 0);
  if (!Matron) return false;

  int Index = Matron->FindIndex("switch_vector");
  QEB_ASSERT(Index != ~0);
  if (Index < 0) return false;
  // Both vectors leave the matron tree ahead of the digest and the merge, so they are part of
  // neither. The selected entry below points into m_pSwitchList, which has to stay alive while it
  // is used.
  m_pSwitchList = MatronTakeChild(Matron.Get(), "switch_vector");
  Index = Matron->FindIndex("target_vector");
  QEB_ASSERT(Index != ~0);
  if (Index < 0) return false;
  m_pTargetList = MatronTakeChild(Matron.Get(), "target_vector");
  const QebScript::Datum* pSelected = m_pSwitchList->FindChild(SwitchImpl::GetSwitchPreprocessorName());
  QEB_ASSERT(pSelected != 0 && "m_SwitchList->FindChild(SwitchImpl::GetSwitchPreprocessorName(), 0) != 0");
  if (pSelected == nullptr) return false;

  const QebPtr<QebScript::Datum> appletData = new QebScript::Datum;
  appletData->SetName("applet_config");
  // Moved out before ApplySwitch, so the applet's own blocks take no part in the switch selection.
  MatronMoveAppletData(Import.Get(), appletData.Get());
  Matron->ApplySwitch(pSelected, m_pSwitchList.Get());
  Import->ApplySwitch(pSelected, m_pSwitchList.Get());

  // Taken after the switch selection but before the forms are removed, so the digest covers the
  // selected sections with their data_forms. The order of matron, applet and applet data is part
  // of the value.
  XTigerHash hash;
  hash.Reset();
  Matron->AddToDigest(hash);
  Import->AddToDigest(hash);
  appletData->AddToDigest(hash);
  std::memcpy(m_ConfigDigest, hash.Finalise(), kDigestBytes);

  if (const QebPtr<QebScript::Datum> forms = MatronTakeChild(Matron.Get(), "data_forms"))
    m_Dict->ImportForms("Matron", *forms);
  if (const QebPtr<QebScript::Datum> forms = MatronTakeChild(Import.Get(), "data_forms"))
    m_Dict->ImportForms("Applet", *forms);
  for (uint32_t i = 0; i < Matron->GetChildCount(); ++i) m_pConfig->AddChild(Matron->GetChild(i));
  for (uint32_t i = 0; i < Import->GetChildCount(); ++i) m_pConfig->AddChild(Import->GetChild(i));
  for (uint32_t i = 0; i < appletData->GetChildCount(); ++i) m_pAppletConfig->AddChild(appletData->GetChild(i));
  m_pConfig->MergeChildren("dialogs");
  m_pAppletConfig->MergeChildren("dialogs");

  // Searched in the merged tree, so either file may name the switch file.
  const QebScript::Datum* pSwitchConfig = m_pConfig->FindChild("switch_config");
  QEB_ASSERT(pSwitchConfig != 0 && "Search != 0");
  if (pSwitchConfig == nullptr) return false;
  const QebPtr<QebScript::Datum> Switch = QebScript::Datum::Load(pSwitchConfig->GetValueText());
  QEB_ASSERT(Switch != 0);
  if (!Switch) return false;
  // The switch digest hashes the config digest and then the switch file, so a change in an earlier
  // file changes it too. LoadTargetConfig continues the chain from here.
  hash.Reset();
  hash.Update(m_ConfigDigest, kDigestBytes);
  Switch->AddToDigest(hash);
  std::memcpy(m_SwitchDigest, hash.Finalise(), kDigestBytes);
  MergeFile(Switch.Get(), "Matron");

  // Built after the merges, since it is given the config and the dictionary. The form codes below
  // also come after them, so forms from the switch file are found.
  m_Switch = SwitchMsWin::Create(m_pConfig.Get(), m_Dict.Get()).Get();
  m_uStopCode = m_Dict->FindFormCode("MatronStopRst");
  m_uAppletMsgCode = m_Dict->FindFormCode("AppletMsg");
  m_uKeyboardCodes[0] = m_Dict->FindFormCode("VkInputOpenReq");
  m_uKeyboardCodes[1] = m_Dict->FindFormCode("VkInputDataDen");
  m_uKeyboardCodes[2] = m_Dict->FindFormCode("VkInputKillReq");
  m_bAutoBridge = m_Switch->IsAutoBridge();
  return true;
}

bool MatronImpl::LoadTargetConfig(const char* pszPath) {
  const QebPtr<QebScript::Datum> Target = QebScript::Datum::Load(pszPath);
  QEB_ASSERT(Target != 0);
  if (!Target) return false;
  XTigerHash hash;
  hash.Reset();
  hash.Update(m_SwitchDigest, kDigestBytes);
  // Hashed before MergeFile, which takes data_forms out of the tree and would leave them out of
  // the digest.
  Target->AddToDigest(hash);
  std::memcpy(m_TargetDigest, hash.Finalise(), kDigestBytes);
  MergeFile(Target.Get(), "Bridge");
  if (m_Switch) {
    DataBuffer digest;
    digest.SetCount(kDigestBytes);
    std::memcpy(digest.begin(), m_TargetDigest, kDigestBytes);
    m_Switch->SetConfigDigest(digest);
  }
  return true;
}

void MatronImpl::AddForms(const char* pszGroup, const QebScript::Datum& block) { m_Dict->ImportForms(pszGroup, block); }

void MatronImpl::RemoveForms(const char* pszGroup) { m_Dict->RemoveForms(pszGroup); }

float MatronImpl::GetSendLoad() const { return m_Switch ? m_Switch->GetSendLoad() : FLT_MAX; }

void MatronImpl::AddMessageBytes(uint32_t uCount) {
  if (TargetImpl* pTarget = m_Switch ? m_Switch->GetTarget() : nullptr) pTarget->AddMessageBytes(uCount);
}

void MatronImpl::Send(ImplPtr<DataPageImpl>& page) {
  if (m_Switch)
    m_Switch->PostWork(page);
  else
    page.Reset();
}

void MatronImpl::PostToClient(DataPageImpl* pPage) {
  if (pPage) m_Client.emplace_back(pPage);
}

void MatronImpl::PostDialogOf(const DataPageImpl* pPage) {
  ImplPtr<DataPageImpl> dialog;
  if (pPage && pPage->GetPage("Dialog", dialog) == kResult_Success && dialog) PostToClient(dialog.Get());
}

ImplPtr<DataPageImpl> MatronImpl::OpenDialog(const char* pszDialog) {
  ImplPtr<DataPageImpl> dialog = m_Switch ? m_Switch->CreateDialogPage(pszDialog) : nullptr;
  if (!dialog) return nullptr;
  // The copy goes through the page's own bytes, nested pages included.
  ImplPtr<DataSizeImpl> size = new DataSizeImpl(nullptr);
  // A first pass measures the page, so the buffer has the size the write needs. If measuring or
  // copying fails, the caller still gets the dialog but nothing is posted.
  if (!size->WriteObject(dialog.Get())) return dialog;
  std::vector<uint8_t> bytes(size->GetSize());
  ImplPtr<DataBuffImpl> out = new DataBuffImpl(nullptr);
  out->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ImplPtr<DataBuffImpl> in = new DataBuffImpl(m_Dict.Get());
  in->Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ImplPtr<DataPageImpl> copy;
  if (out->WriteObject(dialog.Get()) && ReadPage(*in, copy) && copy) m_Switch->PostMain(copy);
  return dialog;
}

uint32_t MatronImpl::NextGopherCode() {
  // Codes wrap at 2^32 and skip those still waiting for their answer.
  for (;;) {
    // With the last code at 0xFFFFFFFF and gopher 0 still waiting, the first pass gives 0, which
    // is refused, and the second gives 1.
    const uint32_t uCode = ++m_uLastGopher;
    bool bPending = false;
    for (const ImplPtr<GopherImpl>& gopher : m_Gophers) bPending |= gopher->GetGophid() == uCode;
    if (!bPending) return uCode;
  }
}

ImplPtr<GopherImpl> MatronImpl::CreateGopher(ImplPtr<DataPageImpl>& page) {
  const uint32_t uCode = NextGopherCode();
  ImplPtr<GopherImpl> gopher = new GopherImpl(uCode);
  // The id must be written before Send, which empties the page. Listing the gopher after sending
  // misses no answer, as incoming pages are read in Update.
  if (page) page->MustSetUint32("Gophid", uCode);
  Send(page);
  m_Gophers.push_back(gopher);
  return gopher;
}

bool MatronImpl::TakePage(const char* pszForm, ImplPtr<DataPageImpl>& page) {
  // New pages join at the end, so the oldest of the form is taken. The null left behind is passed
  // over here but counts in GetClientQueueLength until it is removed.
  const uint32_t uCode = FieldKey(pszForm);
  for (ImplPtr<DataPageImpl>& queued : m_Client)
    if (queued && queued->GetCode() == uCode) {
      page = std::move(queued);  // the entry stays, null, until the next Update
      return true;
    }
  page.Reset();
  return false;
}

// The order decides who gets a page: the stop notice, pages for the game, the children, then the
// gophers. A child can therefore take an answer with a "Gophid" itself. On false, Update counts
// the page as unhandled.
bool MatronImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  const uint32_t uCode = pPage->GetCode();
  if (m_uStopCode != 0 && uCode == m_uStopCode) {
    // Starts as success, so a notice without a "Result" is a plain stop; a gopher's answer below
    // starts as failure instead.
    Result result = kResult_Success;
    pPage->Get("Result", result);
    if (result == kResult_Success)
      Stop();
    else
      Fail(result);
    PostDialogOf(pPage);
    return true;
  }
  const bool bKeyboard = uCode != 0 && (uCode == m_uKeyboardCodes[0] || uCode == m_uKeyboardCodes[1] ||
                                        uCode == m_uKeyboardCodes[2]);
  if ((m_uAppletMsgCode != 0 && pPage->IsForm(m_uAppletMsgCode)) || bKeyboard) {
    PostToClient(pPage);
    return true;
  }
  if (MethodImpl::HandlePage(pPage)) return true;
  uint32_t uGophid = 0;
  if (pPage->Get("Gophid", uGophid) != kResult_Success) return false;
  for (size_t i = 0; i < m_Gophers.size(); ++i) {
    if (m_Gophers[i]->GetGophid() != uGophid) continue;
    Result result = kResult_Failure;
    DataVector answers;
    pPage->Get("Result", result);
    pPage->Get("Answer", answers);
    m_Gophers[i]->Answer(result, answers);
    // The last gopher fills the gap, since they are found by id and not by position; the test
    // avoids moving an entry onto itself.
    if (i + 1 != m_Gophers.size()) m_Gophers[i] = std::move(m_Gophers.back());
    m_Gophers.pop_back();
    return true;
  }
  return false;
}

void MatronImpl::Update() {
  ImplPtr<DataPageImpl> page;
  // Drained before the base Update, so a stop notice among the pages is seen by the state in this
  // same call.
  while (m_Switch && m_Switch->PopMain(page))
    if (!HandlePage(page.Get())) ++m_uUnhandled;  // "the data page '%s' wasn't handled"
  page.Reset();
  std::erase_if(m_Client, [](const ImplPtr<DataPageImpl>& queued) { return !queued; });
  // Gophers a method answered itself (the storage's) are no longer waiting here.
  std::erase_if(m_Gophers, [](const ImplPtr<GopherImpl>& gopher) { return gopher->GetResult() != kResult_Pending; });
  MethodImpl::Update();
}

void Matron::Create(const char* pszFileName) {
  MatronImpl* pImpl = new MatronImpl;
  *this = Matron(pImpl);
  pImpl->Setup(pszFileName);
  pImpl->Start();
}

void Matron::Update() {
  if (IsValid()) GetImpl()->Update();
}

void Matron::Stop() {
  if (IsValid()) GetImpl()->Stop();
}

Result Matron::GetResult() const { return IsValid() ? GetImpl()->GetResult() : kResult_Success; }

bool Matron::IsWorkDone() const {
  const SwitchImpl* pSwitch = IsValid() ? GetImpl()->GetSwitch() : nullptr;
  return pSwitch == nullptr || pSwitch->IsWorkDone();
}

namespace {

// The matron's target, through its switch; null when either is missing.
const TargetImpl* MatronTarget(const Matron& matron) {
  const SwitchImpl* pSwitch = matron.IsValid() ? matron.GetImpl()->GetSwitch() : nullptr;
  return pSwitch ? pSwitch->GetTarget() : nullptr;
}

}  // namespace

int32_t Matron::GetBytesSent() const {
  return MatronTarget(*this) ? static_cast<int32_t>(MatronTarget(*this)->GetBytesSent()) : 0;
}
int32_t Matron::GetBytesReceived() const {
  return MatronTarget(*this) ? static_cast<int32_t>(MatronTarget(*this)->GetBytesReceived()) : 0;
}
int32_t Matron::GetRetryBytes() const {
  return MatronTarget(*this) ? static_cast<int32_t>(MatronTarget(*this)->GetRetryBytes()) : 0;
}
int32_t Matron::GetPreemptBytes() const {
  return MatronTarget(*this) ? static_cast<int32_t>(MatronTarget(*this)->GetPreemptBytes()) : 0;
}
float Matron::GetLossPercent() const { return MatronTarget(*this) ? MatronTarget(*this)->GetLossPercent() : 0.0f; }

bool Matron::IsAutoBridge() const { return IsValid() && GetImpl()->IsAutoBridge(); }

Docket Matron::CreateDocket(const char* pszForm) const {
  if (!IsValid()) return Docket();
  // The forms come from the files, so the docket stays empty until opening has registered them.
  const ImplPtr<DataFormImpl> form = GetImpl()->GetDataDict()->SearchForm(FieldKey(pszForm));
  return form ? Docket(new DataPageImpl(form.Get())) : Docket();
}

void Matron::Send(Docket& docket) {
  // Holds the page while the docket is emptied; with an empty handle it is released on return.
  ImplPtr<DataPageImpl> page = docket.GetImpl();
  docket = Docket();
  if (IsValid() && page) GetImpl()->Send(page);
}

bool Matron::TakePage(const char* pszForm, Docket& docket) {
  if (!IsValid()) return false;
  ImplPtr<DataPageImpl> page;
  // On false the docket keeps what it had, while the inner call resets its page.
  if (!GetImpl()->TakePage(pszForm, page)) return false;
  docket = Docket(page.Get());
  return true;
}

Docket Matron::OpenDialog(const char* pszDialog) const {
  return IsValid() ? Docket(GetImpl()->OpenDialog(pszDialog).Get()) : Docket();
}

}  // namespace QebPlatform
