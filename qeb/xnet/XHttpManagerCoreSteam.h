// The HTTP manager's platform core for the store build: the configuration,
// the user agent, the store's authentication ticket, the request factory
// and the cipher half of the web service's encrypted JSON envelope
// (AES-256-CBC with PKCS #7 padding, authenticated by HMAC-SHA-256).
//
// The envelope's two keys are settings (see XHttpEnvelopeKeys), never part
// of a log. The authentication ticket comes from the store service
// (sys/store) while a store user is logged on; offline it stays empty and is
// asked for again on each update. Its bytes are never logged.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXHttpManager.h"

inline constexpr GUID CLSID_XHttpManagerCoreSteam = {
    0x5220D955, 0xE8BD, 0x437F, {0x8E, 0xF0, 0x92, 0x6D, 0x22, 0xBA, 0xD4, 0xCD}};

// The envelope keys, 32 bytes each: the settings "ZARNS_HTTP_ENVELOPE_KEY"
// and "ZARNS_HTTP_ENVELOPE_MAC_KEY" (32 characters; any other length is
// refused and the default kept), defaulting to the web service's values.
const uint8_t* XHttpEnvelopeCipherKey();
const uint8_t* XHttpEnvelopeAuthKey();
// Replaces both keys (32 bytes each); null pointers go back to the settings.
void XHttpSetEnvelopeKeys(const uint8_t* pCipherKey, const uint8_t* pAuthKey);

class XHttpManagerCoreSteam : public QebObject<IXHttpManagerCore, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XHttpManagerCoreSteam)
  QEB_BEGIN_INTERFACE_MAP(XHttpManagerCoreSteam)
  QEB_INTERFACE_ENTRY(IID_IXHttpManagerCore, IXHttpManagerCore)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpManagerCore)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kTicketCapacity = 1024;

  XHttpManagerCoreSteam();
  ~XHttpManagerCoreSteam() override = default;

  HRESULT Initialise(QebScript::Datum* pConfig) override;
  HRESULT Shutdown() override;
  HRESULT Update(int32_t iElapsedMs) override;
  bool IsReady() override { return m_pStep == &XHttpManagerCoreSteam::TicketStep; }
  QebScript::Datum* GetConfig() override { return m_Config.Get(); }
  IXHttpRequest* CreateRequest(const XHttpRequestInfo& info) override;
  HRESULT GetAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh, const uint8_t** ppTicket, uint32_t* puLength,
                        uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) override;
  HRESULT RefreshAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh) override;
  uint32_t GetCoreValue() override { return 0; }
  HRESULT SetUserAgent(const char* pszTitle, const char* pszVersion) override;
  const char* GetUserAgent() override { return m_UserAgent.c_str(); }
  // Base64 of the styled JSON {"iv", "mac", "value"} around the text and
  // a terminating zero byte.
  std::string Encrypt(const std::string& text) override;
  // The base64-decoded plaintext; empty when the IV is shorter than 16
  // bytes or the cipher reports an error (length, padding).
  std::string Decrypt(const std::string& cipher, const std::string& iv) override;

 private:
  void TicketStep();
  void IdleStep() {}

  void (XHttpManagerCoreSteam::*m_pStep)() = nullptr;
  QebPtr<QebScript::Datum> m_Config;
  uint8_t m_Ticket[kTicketCapacity] = {};
  uint32_t m_uTicketLength = 0;
  uint32_t m_uTicketHandle = 0;
  XString m_UserAgent;
};
