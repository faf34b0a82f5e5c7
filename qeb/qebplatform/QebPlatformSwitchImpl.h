// The switch: the router of the online-platform layer.
//
// It owns two page pipes: the work pipe (requests, filled by the main
// thread, emptied by the pump thread) and the main pipe (answers, notices
// and dialog requests, filled from both threads, emptied by the main
// thread). One pump pass updates the target and hands it every work page;
// a page nobody takes is dropped and counted. The switch also builds pages:
// any page by form name, dialog requests described in the configuration,
// translation requests and result pages.
//
// The operating-system part (the pump thread, waking it, stopping it and
// choosing the target) is SwitchMsWin's.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "qeb/qebplatform/QebPlatformDataDescImpl.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebplatform/QebPlatformPagePipe.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

class DataPageImpl;
class TargetImpl;

class SwitchImpl : public ObjectImpl {
 public:
  // Keeps the configuration and the dictionary and reads "auto_bridge"
  // (false when it cannot be read).
  SwitchImpl(QebScript::Datum* pConfig, DataDictImpl* pDict);
  ~SwitchImpl() override;

  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Switch; }

  virtual bool IsAutoBridge() const { return m_bAutoBridge; }
  // The target's flags; false / 0 while no target is installed.
  virtual bool IsAutoPortal() const;
  virtual bool IsPortalReturnToTitleOnLogout() const;
  virtual bool IsAutoConfab() const;
  virtual uint32_t GetPlayerAwardRetryDelay() const;
  // Asks the pump thread to end; IsStopped polls for it.
  virtual void Stop() = 0;
  virtual bool IsStopped() = 0;
  // Creates and installs the named target.
  virtual void SelectTarget(const char* pszName, QebScript::Datum* pConfig) = 0;
  // Offers the page to the target; true when taken.
  virtual bool HandlePage(DataPageImpl* pPage);
  // Wakes the pump thread.
  virtual Result Signal() = 0;

  // A new page of the named form (a page without a form, reported, when the
  // dictionary has no such form).
  ImplPtr<DataPageImpl> CreatePage(const char* pszForm);
  // Queue a page (the handle is emptied); a work page also wakes the pump.
  void PostMain(ImplPtr<DataPageImpl>& page);
  Result PostWork(ImplPtr<DataPageImpl>& page);
  // A new page of the form with its "Result" set, queued.
  void PostMainResult(const char* pszForm, Result result);
  void PostWorkResult(const char* pszForm, Result result);
  // The oldest main page; false and an empty handle when there is none.
  bool PopMain(ImplPtr<DataPageImpl>& page);

  // A dialog request page built from the configuration's "dialogs"
  // sections, or null when none describes the dialog.
  ImplPtr<DataPageImpl> CreateDialogPage(const char* pszDialog);
  // Queues the dialog request and returns its code; 0 for no such dialog.
  uint32_t ShowDialog(const char* pszDialog);
  // A "TranslationReq" with the next translation code.
  ImplPtr<DataPageImpl> CreateTranslationPage();

  // Installs the target, once.
  void SetTarget(TargetImpl* Target);
  TargetImpl* GetTarget() const { return m_Target.load(std::memory_order_acquire); }
  // One pass of the pump thread.
  void Pump();
  // Work pages no target took since the switch was made.
  uint32_t GetUnhandledCount() const { return m_uUnhandled.load(); }
  // No work page is waiting or being handled: what the requests queued so
  // far answer within a pump pass is on the main pipe.
  bool IsWorkDone() const { return m_Work.IsEmpty() && !m_bHandlingWork.load(); }

  // The target's online part: link figures from the confab target, the
  // confab's send load (0.0 without a target or online part).
  void SetLinkFigures(uint32_t a, uint32_t b);
  float GetSendLoad() const;

  void SetConfigDigest(const DataBuffer& digest);
  DataBuffer GetConfigDigest() const;
  QebScript::Datum* GetConfig() const { return m_pConfig.Get(); }
  DataDictImpl* GetDict() const { return m_pDict.Get(); }
  // The name under which this switch stands in the matron's "switch_vector".
  static const char* GetSwitchPreprocessorName() { return "__switch_Mswin__"; }

 protected:
  PagePipe m_Main;
  PagePipe m_Work;

 private:
  void PostResult(PagePipe& pipe, const char* pszForm, Result result);

  // Both threads build dialog pages: the counter is advanced atomically.
  std::atomic<uint32_t> m_uDialogCode{0};
  std::atomic<uint32_t> m_uTranslationCode{0};
  QebPtr<QebScript::Datum> m_pConfig;
  ImplPtr<DataDictImpl> m_pDict;
  bool m_bAutoBridge = false;
  mutable std::mutex m_DigestLock;
  DataBuffer m_ConfigDigest;
  std::atomic<TargetImpl*> m_Target{nullptr};  // counted
  std::atomic<uint32_t> m_uUnhandled{0};
  std::atomic<bool> m_bHandlingWork{false};  // set before the pump takes a page
};

}  // namespace QebPlatform
