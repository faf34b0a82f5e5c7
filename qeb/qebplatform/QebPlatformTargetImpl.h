// The platform target: the store-specific end of the switch. It holds the
// parts that talk to the store, updates them and offers them every work
// page, on the pump thread, and keeps the target-wide settings.
//
// Parts are offered pages in a fixed order (online, system, persistence,
// then the fourth slot, which this program leaves empty) and updated in the
// order fourth, online, system, persistence. "TargetSetNamedValue" pages are
// the target's own and never reach a part. The flags are written once at
// set-up, before the switch installs the target, and read from any thread.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformCommonImpl.h"
#include "qeb/qebplatform/QebPlatformObjectImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"

namespace QebPlatform {

class DataPageImpl;

class TargetImpl : public CommonImpl {
 public:
  bool IsKindOf(ClassIdEnum eClassId) const override;
  ClassIdEnum GetClassId() const override { return kClassId_Target; }
  void Update() override;
  bool HandlePage(DataPageImpl* pPage) override;

  // Keeps the configuration, the dictionary, the parts (any may be null)
  // and the settings, and reads the flags from the configuration.
  void Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, OnlineImpl* pOnline, SystemImpl* pSystem,
                  PersistImpl* pPersist, QebScript::Datum* pSettings, CommonImpl* pFourth);

  bool IsAutoPortal() const { return m_bAutoPortal; }
  bool IsPortalReturnToTitleOnLogout() const { return m_bReturnToTitle; }
  bool IsAutoConfab() const { return m_bAutoConfab; }
  uint32_t GetPlayerAwardRetryDelay() const { return m_uAwardRetryDelay; }
  OnlineImpl* GetOnline() const { return m_pOnline.Get(); }
  SystemImpl* GetSystem() const { return m_pSystem.Get(); }
  // The online part's figures; 0 (0.0) without an online part.
  uint32_t GetBytesSent() const;
  uint32_t GetBytesReceived() const;
  uint32_t GetRetryBytes() const;
  uint32_t GetPreemptBytes() const;
  float GetLossPercent() const;
  float GetSendLoad() const;
  // Nothing without an online part.
  void SetLinkFigures(uint32_t a, uint32_t b);
  void AddMessageBytes(uint32_t uCount);
  QebScript::Datum* GetSettings() const { return m_pSettings.Get(); }

 private:
  void SetNamedValue(DataPageImpl* pPage);

  bool m_bAutoPortal = false;
  bool m_bReturnToTitle = false;
  bool m_bAutoConfab = false;
  uint32_t m_uAwardRetryDelay = 0;
  ImplPtr<CommonImpl> m_pFourth;
  ImplPtr<OnlineImpl> m_pOnline;
  ImplPtr<SystemImpl> m_pSystem;
  ImplPtr<PersistImpl> m_pPersist;
  QebPtr<QebScript::Datum> m_pSettings;
};

}  // namespace QebPlatform
