// The matron: the root method object of the online-platform layer.
//
// It reads and merges the platform configuration (the applet file, the
// matron file it names, the switch file and, when the bridge asks, the
// target file), keeps only the sections of this platform's switch,
// registers every "data_forms" block in its dictionary, chains 24-byte
// Tiger digests over what it read, creates the switch and routes the
// switch's incoming pages on the game thread: its own stop notice, pages
// for the game (the client queue), its child methods, and answers to the
// gophers that wait for them.
//
// A missing configuration file or key ends the matron with kResult_Failure
// (through stopping to dead); it never carries on without its trees. All
// operations run on the game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformMethodImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace QebPlatform {

class MatronImpl : public MethodImpl {
 public:
  static constexpr uint32_t kDigestBytes = 24;

  MatronImpl();
  ~MatronImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Matron; }
  bool HandlePage(DataPageImpl* pPage) override;
  // Routes the switch's incoming pages, compacts the client queue, runs the
  // current state and then the children.
  void Update() override;

  // Stores the applet file's path and makes the dictionary; nothing is read
  // until the first Update after the start.
  void Setup(const char* pszFileName);
  // Instead of Setup: a matron whose forms and switch were made by its
  // caller (a target run in this process, such as the devices of a lobby a
  // tool or test plays). It runs from its first Update; no file is read
  // and the digests stay zero.
  void SetupOver(DataDictImpl* pDict, SwitchImpl* pSwitch);

  // Queues a page towards the target (the handle is emptied).
  void Send(ImplPtr<DataPageImpl>& page);
  // Appends a page to the queue of pages for the game.
  void PostToClient(DataPageImpl* pPage);
  // Queues the page's "Dialog", when it has one, for the game.
  void PostDialogOf(const DataPageImpl* pPage);
  // The dialog page configured under that name, with a copy of it posted
  // to the incoming pipe (routed at the next Update like any page from the
  // target); null when no dialog has that name or there is no switch. The
  // caller and the pipe each hold a page of their own: a posted page is
  // never shared.
  ImplPtr<DataPageImpl> OpenDialog(const char* pszDialog);
  // A new pending gopher for the request, whose "Gophid" it writes; the
  // request is sent.
  ImplPtr<GopherImpl> CreateGopher(ImplPtr<DataPageImpl>& page);
  // The first queued page of the form, taken out of the client queue.
  bool TakePage(const char* pszForm, ImplPtr<DataPageImpl>& page);
  // The target file step of the bridge: merges it, registers its forms
  // under "Bridge" and hands its digest to the switch.
  bool LoadTargetConfig(const char* pszPath);
  void AddForms(const char* pszGroup, const QebScript::Datum& block);
  void RemoveForms(const char* pszGroup);
  // The confab's send load: the largest float without a switch, 0 while the
  // target has no online part to measure.
  float GetSendLoad() const;
  // The serialised bytes of a confab message, for the send load.
  void AddMessageBytes(uint32_t uCount);

  DataDictImpl* GetDataDict() const { return m_Dict.Get(); }
  QebScript::Datum* GetConfig() const { return m_pConfig.Get(); }
  QebScript::Datum* GetAppletConfig() const { return m_pAppletConfig.Get(); }
  SwitchImpl* GetSwitch() const { return m_Switch.Get(); }
  bool IsAutoBridge() const { return m_bAutoBridge; }
  const uint8_t* GetConfigDigest() const { return m_ConfigDigest; }
  const uint8_t* GetSwitchDigest() const { return m_SwitchDigest; }
  const uint8_t* GetTargetDigest() const { return m_TargetDigest; }
  uint32_t GetPendingGopherCount() const { return static_cast<uint32_t>(m_Gophers.size()); }
  // The id the next gopher's follows. The ids run on from it for the
  // matron's whole life; tests set it to reach the wrap at 2^32.
  void SetLastGopherCode(uint32_t uCode) { m_uLastGopher = uCode; }
  uint32_t GetClientQueueLength() const { return static_cast<uint32_t>(m_Client.size()); }
  // Pages that no handler took since the matron was made.
  uint32_t GetUnhandledCount() const { return m_uUnhandled; }

 private:
  void StateStarted();
  void StateOpening();
  void StateRunning();
  void StateStopping();
  void BeginStopping();
  // The opening steps; false when a file or key is missing.
  bool Open();
  // Merges a file's remaining children into the configuration after its
  // "data_forms" went to the dictionary under the group.
  void MergeFile(QebScript::Datum* pTree, const char* pszGroup);
  uint32_t NextGopherCode();

  XString m_FileName;
  QebPtr<QebScript::Datum> m_pConfig;
  QebPtr<QebScript::Datum> m_pAppletConfig;
  QebPtr<QebScript::Datum> m_pSwitchList;
  QebPtr<QebScript::Datum> m_pTargetList;
  uint8_t m_ConfigDigest[kDigestBytes] = {};
  uint8_t m_SwitchDigest[kDigestBytes] = {};
  uint8_t m_TargetDigest[kDigestBytes] = {};
  ImplPtr<SwitchImpl> m_Switch;
  bool m_bAutoBridge = false;
  ImplPtr<DataDictImpl> m_Dict;
  uint32_t m_uStopCode = 0;
  uint32_t m_uAppletMsgCode = 0;
  uint32_t m_uKeyboardCodes[3] = {};
  uint32_t m_uLastGopher = 0;
  std::vector<ImplPtr<GopherImpl>> m_Gophers;
  std::vector<ImplPtr<DataPageImpl>> m_Client;
  uint32_t m_uUnhandled = 0;
};

// The game's handle of the matron.
class Matron : public TypedHandle<MatronImpl, kClassId_Matron> {
 public:
  using TypedHandle::TypedHandle;
  using TypedHandle::operator=;
  Matron() = default;

  // A new matron for the applet file, started (it opens on its first Update).
  void Create(const char* pszFileName);
  void Update();
  void Stop();
  void Release() { *this = Matron(); }
  // kResult_Success for an empty handle.
  Result GetResult() const;
  // No page sent towards the target is still waiting for its switch's pump
  // (true for an empty handle or without a switch).
  bool IsWorkDone() const;
  bool IsAutoBridge() const;
  // A new page of the form; an empty docket when no form has that name.
  Docket CreateDocket(const char* pszForm) const;
  // Queues the docket's page towards the target; the docket is emptied in
  // every case.
  void Send(Docket& docket);
  // The first page of the form waiting for the game; false when none.
  bool TakePage(const char* pszForm, Docket& docket);
  // The dialog page of that name, also shown through the incoming pipe (a
  // copy goes there); an empty docket when the name is not configured.
  Docket OpenDialog(const char* pszDialog) const;
  // Traffic figures of the target's online part; 0 while there is none.
  int32_t GetBytesSent() const;
  int32_t GetBytesReceived() const;
  int32_t GetRetryBytes() const;
  int32_t GetPreemptBytes() const;
  float GetLossPercent() const;
};

}  // namespace QebPlatform
