// An HTTP request over the store's own HTTP interface. Registered and made
// by class id; nothing in the program creates one. This build has no store:
// creating the store request fails, so a request fails at its first update
// (as one with a method other than "GET" or "POST" always does).
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XHttpRequestInfo.h"

inline constexpr GUID CLSID_XHttpRequestSteam = {
    0x3DB0F1D6, 0x8561, 0x422E, {0xA7, 0x60, 0xA5, 0xD5, 0x3A, 0xDC, 0x96, 0x17}};

class XHttpRequestSteam : public QebObject<IXHttpRequest, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XHttpRequestSteam)
  QEB_BEGIN_INTERFACE_MAP(XHttpRequestSteam)
  QEB_INTERFACE_ENTRY(IID_IXHttpRequest, IXHttpRequest)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpRequest)
  QEB_END_INTERFACE_MAP()

 public:
  XHttpRequestSteam() = default;
  ~XHttpRequestSteam() override = default;

  HRESULT Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) override;
  HRESULT FreeRequest() override;
  int32_t Update(int32_t) override { return m_pStep ? (this->*m_pStep)() : 0; }
  int32_t GetState() override { return m_iState; }
  int32_t GetStatusCode() override { return m_iStatusCode; }
  const XString* GetContentType() override { return &m_ContentType; }
  uint32_t GetResponseSize() override { return static_cast<uint32_t>(m_Response.size()); }
  const uint8_t* GetResponseData() override {
    return m_Response.empty() ? nullptr : reinterpret_cast<const uint8_t*>(m_Response.data());
  }
  uint32_t GetBytesSent() override { return 0; }
  uint32_t GetBytesReceived() override { return 0; }
  HRESULT Cancel() override {
    m_bCancel = true;
    return 0;
  }

 private:
  using Step = int32_t (XHttpRequestSteam::*)();
  int32_t SendStep();
  int32_t FailedStep();
  bool CreateAndSend();

  Step m_pStep = nullptr;
  XHttpRequestInfo m_Info;
  int32_t m_iStatusCode = 0;
  XString m_ContentType;
  std::string m_Response;
  IXHttpManagerCore* m_pCore = nullptr;
  int32_t m_iState = kHttpState_NotStarted;
  bool m_bCancel = false;
};
