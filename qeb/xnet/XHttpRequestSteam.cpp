#include "qeb/xnet/XHttpRequestSteam.h"

#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpRequestSteamInfo = {"XHttpRequestSteam",
                                                     0,
                                                     sizeof(XHttpRequestSteam),
                                                     &CLSID_XHttpRequestSteam,
                                                     &g_XNetUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
QebClass XHttpRequestSteam::c_class(&s_XHttpRequestSteamInfo, &XHttpRequestSteam::c_class,
                                    &QebCreateTracked<XHttpRequestSteam>, kCategoryObject, nullptr);

HRESULT XHttpRequestSteam::Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) {
  m_Info = info;
  m_pCore = pCore;
  m_iState = kHttpState_Busy;
  m_pStep = &XHttpRequestSteam::SendStep;
  return 0;
}

HRESULT XHttpRequestSteam::FreeRequest() {
  m_Response.clear();
  return 0;
}

bool XHttpRequestSteam::CreateAndSend() {
  const bool bGet = m_Info.RequestMethod == "GET";
  const bool bPost = m_Info.RequestMethod == "POST";
  if (!bGet && !bPost) return false;
  // No store HTTP interface in this build (said once at start-up).
  return false;
}

int32_t XHttpRequestSteam::SendStep() {
  m_iState = kHttpState_Busy;
  if (CreateAndSend()) {
    m_iStatusCode = 0;
    return 0;
  }
  m_pStep = &XHttpRequestSteam::FailedStep;
  return 0;
}

int32_t XHttpRequestSteam::FailedStep() {
  m_iState = kHttpState_Failed;
  if (!m_bCancel) return 0;
  // As with the other requests: a failed request the caller is done with
  // may be dropped, and still reads as failed.
  FreeRequest();
  m_pStep = nullptr;
  return 1;
}
