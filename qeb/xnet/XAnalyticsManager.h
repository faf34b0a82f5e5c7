// The analytics manager: collects events for an analytics service.
//
// This build has no HTTP transport: the manager keeps its settings and the
// time, counts the events it is given and reports (CanSend) that nothing
// leaves the machine.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXAnalyticsManager.h"

inline constexpr GUID CLSID_XAnalyticsManager = {
    0xA11CDB2A, 0xF28D, 0x41AB, {0xB8, 0xD7, 0x7C, 0x91, 0x24, 0x3B, 0x24, 0x44}};

class XAnalyticsManager : public QebObject<IXAnalyticsManager, QEB::OnHeap>, public QebSingleton<XAnalyticsManager> {
  QEB_DECLARE_SINGLETON_CLASS(XAnalyticsManager)
  QEB_BEGIN_INTERFACE_MAP(XAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXAnalyticsManager, IXAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnalyticsManager)
  QEB_END_INTERFACE_MAP()

 public:
  XAnalyticsManager() = default;
  ~XAnalyticsManager() override = default;

  HRESULT Initialise(QebScript::Datum* pSettings) override;
  HRESULT Shutdown() override;
  // Once per frame with the frame step in seconds.
  HRESULT Update(float fStep) override;
  // Queues one event; counted, never sent in this build.
  HRESULT PostEvent(const char* pszName);
  // Keeps the display's resolution for the next events.
  HRESULT ReportResolution(int32_t iWidth, int32_t iHeight) override;

  bool IsInitialised() const { return m_bInitialised; }
  bool HadSettings() const { return m_bHadSettings; }
  bool CanSend() const { return false; }
  float GetTime() const { return m_fTime; }
  uint32_t GetEventCount() const { return m_uEvents; }
  int32_t GetReportedWidth() const { return m_iWidth; }
  int32_t GetReportedHeight() const { return m_iHeight; }

 private:
  bool m_bInitialised = false;
  bool m_bHadSettings = false;
  float m_fTime = 0.0f;
  uint32_t m_uEvents = 0;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
};
