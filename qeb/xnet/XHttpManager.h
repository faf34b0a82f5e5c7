// The HTTP manager: the engine's one HTTP service.
//
// The game creates it at start-up from "bootScripts:/HttpConfig.txt" and
// updates it every frame with the step in milliseconds. It owns the
// requests in flight (each stays listed until its own Update says it is
// finished with, which follows the caller's Cancel), the platform core that
// creates them and the web-service logins. The configuration names the
// servers ("Servers"), the request-signing credentials ("ClientId",
// "ClientSecret", taken only as a pair and never logged) and the platform
// alternatives ("switch_vector", whose "__switch_Mswin__" entry applies).
//
// One mutex serialises the operations that touch the lists and the core;
// the totals, the flags and the envelope operations take no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XTMutex.h"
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
  XHttpManager();
  ~XHttpManager() override;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT Shutdown() override;
  HRESULT Update(int32_t iElapsedMs) override;
  bool IsReady() override;
  IXHttpLogin* GetLogin(const GUID& classId) override;
  IXHttpRequest* CreateRequest(const XHttpRequestInfo& info) override;
  HRESULT GetAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh, const uint8_t** ppTicket, uint32_t* puLength,
                        uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override;
  HRESULT RefreshAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  HRESULT GetServerUrl(const char* pszServerName, XString* pUrl) override;
  uint32_t GetCoreValue() override;
  HRESULT SetFlag(uint8_t uFlag) override {
    m_uFlag = uFlag;
    return 0;
  }
  uint32_t GetBytesSent() override { return m_uBytesSent; }
  uint32_t GetBytesReceived() override { return m_uBytesReceived; }
  HRESULT SetRequestHook(XHttpRequestHook pfnHook) override;
  HRESULT SetUserAgent(const char* pszTitle, const char* pszVersion) override;
  uint8_t SetDevFlag(uint8_t uFlag) override {
    m_uDevFlag = uFlag;
    return m_uDevFlag;
  }
  uint8_t GetDevFlag() override { return m_uDevFlag; }
  std::string GetAESEncodedJSON(const std::string& body) override;
  std::string GetAESDecodedJSON(const std::string& response) override;

  IXHttpManagerCore* GetCore() const { return m_Core.Get(); }
  QebScript::Datum* GetConfig() const { return m_Config.Get(); }
  uint32_t GetRequestCount() const { return static_cast<uint32_t>(m_Requests.size()); }
  // The listed requests that are not done: on the network, not started or
  // being cancelled (a completed or failed one waits for its caller).
  uint32_t GetBusyRequestCount();
  uint8_t GetFlag() const { return m_uFlag; }

 private:
  uint8_t m_uDevFlag = 0;
  QebPtr<IXHttpManagerCore> m_Core;
  QebPtr<QebScript::Datum> m_Config;
  std::vector<QebPtr<IXHttpRequest>> m_Requests;
  std::vector<QebPtr<IXHttpLogin>> m_Logins;
  uint8_t m_uFlag = 0;
  uint32_t m_uBytesSent = 0;
  uint32_t m_uBytesReceived = 0;
  XHttpRequestHook m_pfnHook = nullptr;
  XTMutex m_Mutex;
};

// The registered HTTP manager (no reference added); asked before one
// exists, the root object manager has the class make it.
IXHttpManager* QebGetHttpManager();
