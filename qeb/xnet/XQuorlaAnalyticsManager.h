// The maker's analytics target: game statistics for the maker's own
// collection service. Each statistic becomes a small JSON object (a record)
// tagged with the player's client id; records wait in a queue and go out
// grouped by client id, newest first, as a JSON array posted to
// "<analytics URL><sub-path><client id>?batch=<n>". The analytics URL is
// the one the web-service login learnt from the directory; until it is
// known the records wait, and a login without one leaves the target silent.
//
// A post that fails or is answered other than 200 goes back to the queue
// and is merged into the next batch of its client id (a 401 first asks the
// login for a fresh login), at most kMaxRequeues times. The queue holds at
// most kMaxQueued records; the oldest is dropped, with a log line, for a
// new one. Records name statistics, never a secret; nothing of them is
// logged.
//
// The block "Quorla" of "AnalyticsConfig.txt" configures it ("SubPath",
// "SendWait", "?MaxMetricsPerSend", "?UseRequestSigning"). The one instance
// is the service of its class id. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXAnalyticsManager.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XAnalyticsCommon.h"
#include "qeb/xnet/XHttpRequestInfo.h"

namespace Json {
class Value;
}

inline constexpr GUID CLSID_XQuorlaAnalyticsManager = {
    0x10A7325E, 0x349A, 0x4C98, {0xBE, 0x7F, 0x39, 0x9E, 0x87, 0x77, 0x54, 0x80}};

class XQuorlaAnalyticsManager : public QebObject<IXAnalyticsManager, QEB::OnHeap>,
                                public QebSingleton<XQuorlaAnalyticsManager> {
  QEB_DECLARE_SINGLETON_CLASS(XQuorlaAnalyticsManager)
  QEB_BEGIN_INTERFACE_MAP(XQuorlaAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXAnalyticsManager, IXAnalyticsManager)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnalyticsManager)
  QEB_END_INTERFACE_MAP()

 public:
  // Storage methods of the value records.
  enum StorageMethod : uint32_t {
    kStorage_Increment = 0,
    kStorage_KeepHighest = 1,
    kStorage_KeepLowest = 2,
    kStorage_Replace = 3,
  };
  static constexpr size_t kMaxQueued = 10000;
  static constexpr int32_t kMaxRequeues = 5;

  XQuorlaAnalyticsManager();
  ~XQuorlaAnalyticsManager() override;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT SetDisabled(uint8_t uDisabled) override {
    m_uDisabled = uDisabled;
    return 0;
  }
  HRESULT UseDevAnalytics() override { return 0; }
  HRESULT Shutdown() override;
  HRESULT Update(float fElapsedSeconds) override;
  bool IsBusy() override { return !m_Sending.empty(); }
  HRESULT Pause() override;
  HRESULT Resume() override;
  HRESULT SendGameBooted(uint64_t) override { return E_NOTIMPL; }
  HRESULT SetViewport(uint32_t, uint32_t) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT SendScreenView(uint64_t, const char*) override { return E_NOTIMPL; }
  HRESULT SendEvent(uint64_t, const char*, const char*, const char*, int32_t) override { return E_NOTIMPL; }
  HRESULT SendAchievement(uint64_t, const char*) override { return E_NOTIMPL; }
  HRESULT SendException(const char*) override { return E_NOTIMPL; }
  HRESULT Flush() override;
  HRESULT SendHit(uint64_t uClientId, QebScript::Datum* pParams) override;
  HRESULT SetAppName(const char*) override { return E_NOTIMPL; }
  HRESULT SetAppId(const char*) override { return E_NOTIMPL; }

  // The statistic operations. The group path is "group" or
  // "group/subgroup" (may be null).
  virtual HRESULT Reserved24() { return E_NOTIMPL; }
  virtual HRESULT RecordIncrement(uint64_t uClientId, const char* pszStat, const char* pszGroup);
  // One string member per child of the tree (the caller keeps it).
  virtual HRESULT RecordValues(uint64_t uClientId, const QebScript::Datum* pValues);
  virtual HRESULT RecordText(uint64_t uClientId, const char* pszStat, const char* pszGroup,
                             const char* pszText);
  virtual HRESULT RecordValue(uint64_t uClientId, const char* pszStat, const char* pszGroup, int32_t iValue,
                              uint32_t uMethod);
  virtual HRESULT RecordWeaponText(uint64_t uClientId, const char* pszWeapon, const char* pszStat,
                                   const char* pszGroup, const char* pszText);
  virtual HRESULT RecordWeaponValue(uint64_t uClientId, const char* pszWeapon, const char* pszStat,
                                    const char* pszGroup, int32_t iValue, uint32_t uMethod);
  virtual HRESULT RecordMissionText(uint64_t uClientId, const char* pszMission, const char* pszStat,
                                    const char* pszGroup, const char* pszText);
  virtual HRESULT RecordMissionValue(uint64_t uClientId, const char* pszMission, const char* pszStat,
                                     const char* pszGroup, int32_t iValue, uint32_t uMethod);
  virtual HRESULT Reserved33() { return E_NOTIMPL; }
  virtual HRESULT Reserved34() { return E_NOTIMPL; }
  virtual HRESULT Reserved35() { return E_NOTIMPL; }
  virtual HRESULT Reserved36() { return E_NOTIMPL; }
  virtual HRESULT Reserved37() { return E_NOTIMPL; }
  virtual HRESULT Reserved38() { return E_NOTIMPL; }

  // The name a storage method is recorded under ("" for an unknown one).
  static const char* StorageMethodName(uint32_t uMethod);
  // Adds "group", "subgroup" (and "subgroup<n>" for further parts) of a
  // group path to a record.
  static void AddGroupPath(Json::Value& record, const char* pszGroup);

  // Test view.
  uint32_t GetQueuedCount() const { return static_cast<uint32_t>(m_Queue.size()); }
  // A queued record as the batch would write it.
  std::string GetQueuedJson(uint32_t uIndex) const;
  uint32_t GetSendingCount() const { return static_cast<uint32_t>(m_Sending.size()); }
  const XString& GetBaseUrl() const { return m_strBaseUrl; }

 private:
  struct Record {
    uint64_t uClientId = 0;
    std::unique_ptr<Json::Value> Value;  // an object, or an array after a failed post
    int32_t iRequeues = 0;               // times its batch came back
  };
  struct SendRecord {
    XHttpRequestInfo Info;
    Record Batch;
    QebPtr<IXHttpRequest> RequestPtr;
  };

  HRESULT Add(uint64_t uClientId, std::unique_ptr<Json::Value> pRecord);
  HRESULT AddValue(uint64_t uClientId, const char* pszMember, const char* pszName, const char* pszStat,
                   const char* pszGroup, int32_t iValue, uint32_t uMethod);
  HRESULT AddText(uint64_t uClientId, const char* pszMember, const char* pszName, const char* pszStat,
                  const char* pszGroup, const char* pszText);
  void Enqueue(Record record);
  void SendPending();
  void PostBatch(Record batch);
  void PollSending();
  void Requeue(Record batch);
  void ResolveAddress();
  static void Remove(SendRecord& send);

  QebPtr<QebScript::Datum> m_Config;
  std::deque<Record> m_Queue;
  std::vector<std::unique_ptr<SendRecord>> m_Sending;
  uint32_t m_uSendWaitMs = 0;
  uint32_t m_uElapsedMs = 0xFFFFFFFFu;
  uint32_t m_uMaxMetricsPerSend = 0xFFFFFFFFu;
  int32_t m_iBatch = 1;
  uint8_t m_uDisabled = 0;
  bool m_bUseRequestSigning = false;
  XString m_strBaseUrl;
  XString m_strSubPath;
  XAnalyticsPause m_Pause;
  bool m_bAddressResolved = false;
  bool m_bNoAddress = false;
  bool m_bInitialised = false;
  bool m_bDropping = false;
};
