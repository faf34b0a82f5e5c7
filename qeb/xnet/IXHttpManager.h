// The four interfaces of the HTTP stack: the manager (the engine's one HTTP
// service), its platform core, a request and a web-service login.
//
// Results are HRESULT-style codes (0 success, E_FAIL) unless stated. Byte
// strings with explicit lengths travel as std::string.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebDefs.h"

class XString;
class IXHttpLogin;
class IXHttpManagerCore;
class IXHttpRequest;
struct XHttpRequestInfo;

namespace QebScript {
class Datum;
}

inline constexpr GUID IID_IXHttpManager = {
    0xF877FD08, 0xE01C, 0x46D5, {0x8A, 0x2E, 0x93, 0x17, 0x5B, 0x7E, 0x49, 0x17}};
inline constexpr GUID IID_IXHttpManagerCore = {
    0x09D25701, 0x65E2, 0x4D8E, {0x95, 0xCC, 0x50, 0x22, 0x0D, 0xA9, 0x6B, 0x48}};
inline constexpr GUID IID_IXHttpRequest = {
    0x754CEAA9, 0x98C1, 0x4160, {0x99, 0xCE, 0x3F, 0x19, 0x25, 0xE5, 0xB1, 0xF5}};
inline constexpr GUID IID_IXHttpLogin = {
    0x6089E0E8, 0xBA3A, 0x471A, {0xA3, 0x88, 0xA4, 0x99, 0xE4, 0x90, 0x1F, 0x82}};

// Called by CreateRequest with the request's copy of the description, which
// it may change.
using XHttpRequestHook = void (*)(XHttpRequestInfo* pInfo);

class IXHttpManager : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pConfig) = 0;
  virtual HRESULT Shutdown() = 0;
  // Once per frame with the frame step in whole milliseconds.
  virtual HRESULT Update(int32_t iElapsedMs) = 0;
  virtual bool IsReady() = 0;
  // The login of that class (one reference for the caller), or null.
  virtual IXHttpLogin* GetLogin(const GUID& classId) = 0;
  // A started request (one reference for the caller) or null.
  virtual IXHttpRequest* CreateRequest(const XHttpRequestInfo& info) = 0;
  virtual HRESULT GetAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh, const uint8_t** ppTicket,
                                uint32_t* puLength, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                uint32_t e) = 0;
  virtual HRESULT RefreshAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  // The "Servers" entry of that name; E_FAIL leaves the text unchanged.
  virtual HRESULT GetServerUrl(const char* pszServerName, XString* pUrl) = 0;
  virtual uint32_t GetCoreValue() = 0;
  virtual HRESULT SetFlag(uint8_t uFlag) = 0;
  virtual uint32_t GetBytesSent() = 0;
  virtual uint32_t GetBytesReceived() = 0;
  virtual HRESULT SetRequestHook(XHttpRequestHook pfnHook) = 0;
  virtual HRESULT SetUserAgent(const char* pszTitle, const char* pszVersion) = 0;
  virtual uint8_t SetDevFlag(uint8_t uFlag) = 0;
  virtual uint8_t GetDevFlag() = 0;
  // The encrypted envelope of a request body (the body itself when empty or
  // without a core).
  virtual std::string GetAESEncodedJSON(const std::string& body) = 0;
  // The message inside an envelope; anything that is not a valid envelope
  // comes back exactly as it came.
  virtual std::string GetAESDecodedJSON(const std::string& response) = 0;
};

class IXHttpManagerCore : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pConfig) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT Update(int32_t iElapsedMs) = 0;
  virtual bool IsReady() = 0;
  virtual QebScript::Datum* GetConfig() = 0;
  virtual IXHttpRequest* CreateRequest(const XHttpRequestInfo& info) = 0;
  virtual HRESULT GetAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh, const uint8_t** ppTicket,
                                uint32_t* puLength, uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                uint32_t e) = 0;
  virtual HRESULT RefreshAuthTicket(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  virtual uint32_t GetCoreValue() = 0;
  virtual HRESULT SetUserAgent(const char* pszTitle, const char* pszVersion) = 0;
  virtual const char* GetUserAgent() = 0;
  virtual std::string Encrypt(const std::string& text) = 0;
  virtual std::string Decrypt(const std::string& cipher, const std::string& iv) = 0;
};

// Request states.
enum XHttpRequestState : int32_t {
  kHttpState_NotStarted = -1,
  kHttpState_Completed = 0,
  kHttpState_Busy = 1,
  kHttpState_Failed = 2,
  kHttpState_Finished = 3,  // after a cancel; Update answers 1
};

class IXHttpRequest : public IXTypedObject {
 public:
  virtual HRESULT Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) = 0;
  virtual HRESULT FreeRequest() = 0;
  // One step; 1 when the request is finished with and may be dropped.
  virtual int32_t Update(int32_t iElapsedMs) = 0;
  virtual int32_t GetState() = 0;
  virtual int32_t GetStatusCode() = 0;
  virtual const XString* GetContentType() = 0;
  virtual uint32_t GetResponseSize() = 0;
  virtual const uint8_t* GetResponseData() = 0;
  virtual uint32_t GetBytesSent() = 0;
  virtual uint32_t GetBytesReceived() = 0;
  // The caller is done with the request.
  virtual HRESULT Cancel() = 0;
};

class IXHttpLogin : public IXTypedObject {
 public:
  virtual HRESULT Initialise(QebScript::Datum* pConfig) = 0;
  virtual HRESULT Shutdown() = 0;
  virtual HRESULT Update(int32_t iElapsedMs) = 0;
  virtual const char* GetName() = 0;
  virtual HRESULT SetCountry(const char* pszCountry) = 0;
  virtual HRESULT SetExtraParams(QebScript::Datum* pParams) = 0;
  virtual HRESULT Login(uint32_t uUserIdLow, uint32_t uUserIdHigh, const char* pszName) = 0;
  virtual HRESULT Reserved() = 0;
  virtual int32_t GetLoginStatus(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  virtual const char* GetBasicAuth(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  virtual int32_t GetPlayerId(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  virtual const char* GetToken(uint32_t uUserIdLow, uint32_t uUserIdHigh) = 0;
  virtual HRESULT SetDevFlag(uint8_t uFlag) = 0;
  virtual HRESULT SetApiVersion(const char* pszVersion) = 0;
  virtual const char* GetGameUrl() = 0;
  virtual const char* GetAnalyticsUrl() = 0;
};
