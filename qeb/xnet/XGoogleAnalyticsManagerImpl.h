// The web analytics target: reports usage to the web analytics service
// with its Measurement Protocol (version 1). Every report is a hit, a list
// of protocol parameters (a tree node whose children are the parameters in
// order); hits wait in a queue and go out in batches, one POST per client
// id to "<base URL>batch?z=<n>", one line per hit, every value
// percent-encoded.
//
// The block "Google" of "AnalyticsConfig.txt" configures it: "MainUrl"
// (the base URL until the web-service login exists, then "CollectionUrl"),
// "AppName", "AppID" (the tracking id; without it every hit is refused),
// "SendWait" (seconds between sends), the switch "Steam" (the target is off
// without it), "?MaxMetricsPerSend" and "?UseRequestSigning".
//
// The one instance is the service of its class id. Main thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXAnalyticsManager.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XAnalyticsCommon.h"
#include "qeb/xnet/XHttpRequestInfo.h"

inline constexpr GUID CLSID_XGoogleAnalyticsManagerImpl = {
    0x37124484, 0xAD40, 0x4D61, {0x9A, 0x8C, 0xDA, 0xDE, 0x21, 0xDA, 0xD4, 0x33}};

class XGoogleAnalyticsManagerImpl : public QebObject<IXAnalyticsManager, QEB::OnHeap>,
                                    public QebSingleton<XGoogleAnalyticsManagerImpl> {
  QEB_DECLARE_SINGLETON_CLASS(XGoogleAnalyticsManagerImpl)
  QEB_BEGIN_INTERFACE_MAP(XGoogleAnalyticsManagerImpl)
  QEB_INTERFACE_ENTRY(IID_IXAnalyticsManager, IXAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnalyticsManager)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kSendingSlots = 100;

  XGoogleAnalyticsManagerImpl();
  ~XGoogleAnalyticsManagerImpl() override;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT SetDisabled(uint8_t) override { return E_NOTIMPL; }
  HRESULT UseDevAnalytics() override { return E_NOTIMPL; }
  HRESULT Shutdown() override { return E_NOTIMPL; }
  HRESULT Update(float fElapsedSeconds) override;
  bool IsBusy() override { return false; }
  HRESULT Pause() override;
  HRESULT Resume() override;
  HRESULT SendGameBooted(uint64_t uClientId) override;
  HRESULT SetViewport(uint32_t uWidth, uint32_t uHeight) override;
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT SendScreenView(uint64_t uClientId, const char* pszScreen) override;
  HRESULT SendEvent(uint64_t uClientId, const char* pszAction, const char* pszCategory, const char* pszLabel,
                    int32_t iValue) override;
  HRESULT SendAchievement(uint64_t uClientId, const char* pszName) override;
  HRESULT SendException(const char* pszDescription) override;
  HRESULT Flush() override { return E_NOTIMPL; }
  HRESULT SendHit(uint64_t uClientId, QebScript::Datum* pParams) override;
  HRESULT SetAppName(const char* pszName) override;
  HRESULT SetAppId(const char* pszId) override;

  // One batch's body: a line per hit ("\n" between lines), each the hit's
  // parameters as name=value joined by "&", every value percent-encoded.
  static XString BatchBody(const QebScript::Datum* pBatch);

  // Test view.
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_Queue.size()); }
  uint32_t GetSendingCount() const;
  int32_t GetBatchNumber() const { return m_iBatch; }
  bool IsEnabled() const { return m_bEnabled; }
  const XString& GetBaseUrl() const { return m_strBaseUrl; }

 private:
  struct Queued {
    uint64_t uClientId = 0;
    QebPtr<QebScript::Datum> Hit;
  };
  struct Sending {
    bool bInUse = false;
    XHttpRequestInfo Info;
    uint64_t uClientId = 0;
    QebPtr<QebScript::Datum> Batch;
    QebPtr<IXHttpRequest> Request;
  };

  void SendBufferedMetrics();
  void PostBatch(uint64_t uClientId, QebScript::Datum* pBatch);
  void PollSending();
  void FreeSlot(Sending& slot);
  void ResolveBaseUrl();

  QebPtr<QebScript::Datum> m_Config;
  std::deque<Queued> m_Queue;
  Sending m_Sending[kSendingSlots];
  float m_fSendWait = 0.0f;
  float m_fElapsed;
  uint32_t m_uMaxMetricsPerSend = 0xFFFFFFFFu;
  int32_t m_iBatch = 1;
  bool m_bEnabled = false;
  bool m_bUseRequestSigning = false;
  XString m_strBaseUrl;
  XString m_strSubPath;
  XString m_strAppName;
  XString m_strAppId;
  // "AppName/Steam": percent-encoded with every other value when a batch
  // is written.
  XString m_strUserAgent;
  XString m_strViewport;
  XString m_strCollectionUrl;
  XAnalyticsPause m_Pause;
  bool m_bBaseUrlResolved = false;
};
