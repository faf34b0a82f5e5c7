// The HTTP manager: the engine's one HTTP service.
//
// The game creates it at start-up from "bootScripts:/HttpConfig.txt" and
// updates it every frame with the step in milliseconds. It keeps its
// configuration tree: the named server addresses ("Servers"), the request
// signing credentials ("ClientId", "ClientSecret") and the platform
// alternatives ("switch_vector", whose "__switch_Mswin__" entry applies here).
//
// This build has no HTTP transport and no store core: the manager answers
// its configuration, keeps its clock and totals, and refuses requests
// (CanSend and IsReady are false; the operations that need the core answer
// E_FAIL).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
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

  // Keeps the tree (a null tree is reported as "config != NULL"); applies
  // its Windows alternatives and takes the signing credentials when both
  // are given.
  HRESULT Initialise(QebScript::Datum* pSettings) override;
  // Drops the configuration; the manager may be initialised again.
  HRESULT Shutdown() override;
  // Once per frame with the step in whole milliseconds.
  HRESULT Update(uint32_t uStepMs) override;

  bool IsInitialised() const { return m_bInitialised; }
  bool HadSettings() const { return m_bHadSettings; }
  bool CanSend() const { return false; }
  // True when a store core can take requests; never in this build.
  bool IsReady() const { return false; }
  uint64_t GetTimeMs() const { return m_uTimeMs; }
  QebScript::Datum* GetConfig() const { return m_Config.Get(); }

  // The address of a server named in the "Servers" block: 0 with the text,
  // or E_FAIL (out unchanged) when the name, the configuration or the entry
  // is missing.
  HRESULT GetServerUrl(const char* pszServerName, XString& strUrl) const;
  // The product title and version every request names; they belong to the
  // store core, so without one this answers E_FAIL and keeps nothing.
  HRESULT SetUserAgent(const char* pszTitle, const char* pszVersion);
  uint8_t SetDevFlag(uint8_t uFlag) {
    m_uDevFlag = uFlag;
    return m_uDevFlag;
  }
  uint8_t GetDevFlag() const { return m_uDevFlag; }
  HRESULT SetFlag(uint8_t uFlag) {
    m_uFlag = uFlag;
    return 0;
  }
  uint8_t GetFlag() const { return m_uFlag; }
  // Totals of the finished requests (none finish without a transport).
  uint32_t GetBytesSent() const { return m_uBytesSent; }
  uint32_t GetBytesReceived() const { return m_uBytesReceived; }

  // The request signing credentials of the process (empty until a
  // configuration gives both).
  static const XString& GetClientId();
  static const XString& GetClientSecret();
  static void ClearCredentials();

 private:
  bool m_bInitialised = false;
  bool m_bHadSettings = false;
  uint8_t m_uDevFlag = 0;
  uint8_t m_uFlag = 0;
  uint32_t m_uBytesSent = 0;
  uint32_t m_uBytesReceived = 0;
  uint64_t m_uTimeMs = 0;
  QebPtr<QebScript::Datum> m_Config;
};
