// The HTTP manager. This build has no HTTP transport: the manager keeps its
// settings and its clock, and refuses requests (CanSend is false).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXHttpManager.h"

inline constexpr GUID CLSID_XHttpManager = {
    0x73EB6731, 0x20FE, 0x4FCB, {0x8C, 0xDC, 0x75, 0x2C, 0x5F, 0x72, 0xC2, 0x66}};

class XHttpManager : public QebObject<IXHttpManager, QEB::OnHeap>, public QebSingleton<XHttpManager> {
  QEB_DECLARE_SINGLETON_CLASS(XHttpManager)
  QEB_BEGIN_INTERFACE_MAP(XHttpManager)
  QEB_INTERFACE_ENTRY(IID_IXHttpManager, IXHttpManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpManager)
  QEB_END_INTERFACE_MAP()

 public:
  XHttpManager() = default;
  ~XHttpManager() override = default;

  HRESULT Initialise(QebScript::Datum* pSettings) override;
  HRESULT Shutdown() override;
  // Once per frame with the step in whole milliseconds.
  HRESULT Update(uint32_t uStepMs) override;

  bool IsInitialised() const { return m_bInitialised; }
  bool HadSettings() const { return m_bHadSettings; }
  bool CanSend() const { return false; }
  uint64_t GetTimeMs() const { return m_uTimeMs; }

 private:
  bool m_bInitialised = false;
  bool m_bHadSettings = false;
  uint64_t m_uTimeMs = 0;
};
