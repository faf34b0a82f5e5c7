// The engine's HTTP manager and web-service login of a test, configured for
// the fake web service: the directory and the game URL on 127.0.0.1, every
// transfer sent to the service's port. The manager is the process's one;
// it goes when this does.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XHttpLoginQuorla.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestSteam.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "sys/http/SysHttpTransfer.h"
#include "tests/support/FakeWebService.h"

class FakeWebClient {
 public:
  static std::string ConfigText(bool bSecure, const std::string& directory) {
    return std::string("HttpConfig = {\n  UseSecureConnection = ") + (bSecure ? "true" : "false") +
           "; UseAESEncryption = false;\n  Servers = { DirectoryServiceURL = \"" + directory +
           "\"; DirectoryServiceGameId = \"zarns\"; BasePath = \"" + FakeWebService::kBasePath +
           "\"; ConnectionTimeout = 2000; SendTimeout = 2000; ReceiveTimeout = 2000; }\n"
           "  Logins = { Quorla = { AuthUrl = \"" +
           FakeWebService::kAuthPath + "\"; } QuorlaDev = { AuthUrl = \"" + FakeWebService::kAuthPath +
           "\"; } }\n}\n";
  }

  explicit FakeWebClient(const FakeWebService& service, bool bSecure = false,
                         const std::string& directory = FakeWebService::Url(FakeWebService::kDirectoryPath)) {
    Qebmo* pQebmo = Qebmo::GetInstance();
    for (QebClass* pClass :
         {static_cast<QebClass*>(&XHttpManager::c_class), static_cast<QebClass*>(&XHttpManagerCoreSteam::c_class),
          static_cast<QebClass*>(&XHttpRequestWinHttp::c_class), static_cast<QebClass*>(&XHttpRequestSteam::c_class),
          static_cast<QebClass*>(&XHttpLoginQuorla::c_class)})
      pQebmo->RegisterClass(pClass);
    sys::SysHttpSetLoopbackOverride(service.GetPort());
    IXUnknown* pObject = QebCreateObject(CLSID_XHttpManager);
    pObject->AddRef();
    m_pManager = static_cast<XHttpManager*>(static_cast<IXHttpManager*>(pObject));
    const std::string text = ConfigText(bSecure, directory);
    m_pConfig = QebScript::Datum::Parse("HttpConfig.txt", text.c_str(), text.c_str() + text.size());
    m_pManager->Initialise(m_pConfig.Get());
  }
  ~FakeWebClient() {
    if (m_pLogin) {
      m_pLogin->Shutdown();
      Qebmo::GetInstance()->UnregisterObject(CLSID_XHttpLoginQuorla, m_pLogin);
      m_pLogin->Release();
    } else if (XHttpLoginQuorla* pLogin = XHttpLoginQuorla::c_pTheInstance) {
      Qebmo::GetInstance()->UnregisterObject(CLSID_XHttpLoginQuorla, pLogin);
    }
    m_pManager->Shutdown();
    Qebmo::GetInstance()->UnregisterObject(CLSID_XHttpManager, m_pManager);
    m_pManager->Release();
    sys::SysHttpSetLoopbackOverride(0);
  }
  FakeWebClient(const FakeWebClient&) = delete;
  FakeWebClient& operator=(const FakeWebClient&) = delete;

  XHttpManager* Manager() const { return m_pManager; }
  XHttpLoginQuorla* Login() {
    if (!m_pLogin) m_pLogin = static_cast<XHttpLoginQuorla*>(m_pManager->GetLogin(CLSID_XHttpLoginQuorla));
    return m_pLogin;
  }
  // One frame of the manager.
  void Update() { m_pManager->Update(16); }
  // Frames until nothing is in flight (two seconds at most): no request on
  // the network or being cancelled. A completed or failed one waits for its
  // caller, who may never come back for it.
  void Settle() {
    for (int i = 0; i < 2000; ++i) {
      Update();
      if (m_pManager->GetBusyRequestCount() == 0 && i > 2) {
        Update();
        if (m_pManager->GetBusyRequestCount() == 0) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Calls the poll once a frame until it answers other than 1 (two seconds
  // at most); its last answer.
  template <typename Poll>
  int PollUntilDone(Poll poll) {
    int iResult = 1;
    for (int i = 0; i < 2000 && iResult == 1; ++i) {
      Update();
      iResult = poll();
      if (iResult == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return iResult;
  }

 private:
  XHttpManager* m_pManager = nullptr;
  XHttpLoginQuorla* m_pLogin = nullptr;
  QebPtr<QebScript::Datum> m_pConfig;
};
