/*
 * Runs one GET or POST request as a chain of steps, one per Update call: send, wait, done, with
 * side branches for cancel and failure. Start only stores the description; the first Update builds
 * the address, header lines and body and begins the transfer. Cancel merely sets a flag that later
 * steps look at. Update returns 1 only after a cancel, so a completed or failed request keeps its
 * result until the caller lets go of it.
 */
#include "qeb/xnet/XHttpRequestSteam.h"

#include <strings.h>

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "qeb/xnet/XNetUnit.h"
#include "qeb/xs/QebUrl.h"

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

// Nothing is checked here: a bad method or URL shows only in later updates, as a failure. The core
// is kept as a plain pointer, without a reference.
HRESULT XHttpRequestSteam::Start(const XHttpRequestInfo& info, IXHttpManagerCore* pCore) {
  m_Info = info;
  m_pCore = pCore;
  m_iState = kHttpState_Busy;
  m_pStep = &XHttpRequestSteam::SendStep;
  return 0;
}

// Status code, content type and state are left alone, so they can still be read afterwards.
HRESULT XHttpRequestSteam::FreeRequest() {
  m_Response.clear();
  m_Transfer.Close();
  return 0;
}

namespace {

// 16 * 2^20 = 16,777,216 bytes, passed to the transfer as the limit for the answer's body.
constexpr uint32_t kMaxStoreResponseBytes = 16u << 20;

// The info's parameters as "name=value" pairs joined by "&", each part
// percent-encoded.
std::string StoreFormParameters(const QebScript::Datum* pParameters) {
  std::string text;
  const uint32_t uCount = pParameters ? pParameters->GetChildCount() : 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const QebScript::Datum* pChild = pParameters->GetChild(i);
    // Each pair adds at least its "=", so an empty text means the first pair. Children a = "1" and
    // b = "x&y" give "a=1&b=x%26y".
    if (!text.empty()) text += '&';
    text += QebUrlEncode(pChild->GetNameText() ? pChild->GetNameText() : "").c_str();
    text += '=';
    text += QebUrlEncode(pChild->GetValueText() ? pChild->GetValueText() : "").c_str();
  }
  return text;
}

}  // namespace

bool XHttpRequestSteam::CreateAndSend() {
  QEB_ASSERT(!m_Transfer.IsActive() && "m_hSteamRequest == INVALID_HTTPREQUEST_HANDLE");
  const bool bGet = m_Info.RequestMethod == "GET";
  const bool bPost = m_Info.RequestMethod == "POST";
  if (!bGet && !bPost) return false;
  sys::SysHttpRequestDesc desc;
  desc.pszMethod = bGet ? "GET" : "POST";
  if (!XHttpCrackUrl(m_Info.Url.c_str(), desc.host, desc.path)) return false;
  desc.bSecure = std::strncmp(m_Info.Url.c_str(), "https://", 8) == 0;
  desc.uPort = desc.bSecure ? 443 : 80;
  desc.uMaxBodyBytes = kMaxStoreResponseBytes;
  const std::string parameters = StoreFormParameters(m_Info.Parameters.Get());
  // With parameters "x=1", the path "/a" becomes "/a?x=1" and "/a?b=2" becomes "/a?b=2&x=1".
  if (bGet && !parameters.empty()) desc.path += (desc.path.find('?') == std::string::npos ? "?" : "&") + parameters;
  if (const QebScript::Datum* pHeaders = m_Info.Headers.Get()) {
    for (uint32_t i = 0; i < pHeaders->GetChildCount(); ++i) {
      const QebScript::Datum* pChild = pHeaders->GetChild(i);
      std::string line = pChild->GetNameText() ? pChild->GetNameText() : "";
      line += ": ";
      if (pChild->GetValueText()) line.append(pChild->GetValueText(), pChild->GetValueLength());
      // A line break in a header would start another header.
      if (line.find_first_of("\r\n") != std::string::npos) return false;
      desc.headerLines.push_back(std::move(line));
    }
  }
  const QebScript::Datum* pBody = m_Info.Body.Get();
  const uint32_t uBody = pBody && pBody->GetValueText() ? pBody->GetValueLength() : 0;
  // A body set by the caller wins: a POST that has one does not send its parameters. A GET already
  // carries them in its path.
  if (uBody > 0) {
    desc.pBody = pBody->GetValueText();
    desc.uBodyLength = uBody;
  } else if (bPost && !parameters.empty()) {
    desc.headerLines.push_back("Content-Type: application/x-www-form-urlencoded");
    desc.pBody = parameters.data();
    desc.uBodyLength = static_cast<uint32_t>(parameters.size());
  }
  return m_Transfer.Begin(desc);
}

int32_t XHttpRequestSteam::SendStep() {
  m_iState = kHttpState_Busy;
  if (CreateAndSend()) {
    m_iStatusCode = 0;
    m_pStep = &XHttpRequestSteam::WaitStep;
    return 0;
  }
  // The state stays busy for this update; the failure is reported by the next one, in FailedStep.
  m_Transfer.Close();
  m_pStep = &XHttpRequestSteam::FailedStep;
  return 0;
}

// The transfer closes at once, but the end is reported two updates later: CancelStep takes one and
// CancelledStep the other, which returns 1.
void XHttpRequestSteam::CancelTransfer() {
  m_iState = kHttpState_Busy;
  m_Transfer.Close();
  m_pStep = &XHttpRequestSteam::CancelStep;
}

int32_t XHttpRequestSteam::WaitStep() {
  m_iState = kHttpState_Busy;
  // Tested before the failure, so a transfer that broke after the caller gave it up ends as
  // finished and not as failed.
  if (m_bCancel) {
    CancelTransfer();
    return 0;
  }
  if (m_Transfer.HasFailed() || !m_Transfer.IsActive()) {
    m_Transfer.Close();
    m_pStep = &XHttpRequestSteam::FailedStep;
    return 0;
  }
  if (!m_Transfer.IsDone()) return 0;
  m_iStatusCode = m_Transfer.GetStatusCode();
  for (const std::string& line : m_Transfer.GetHeaderLines()) {
    const size_t uSep = line.find(':');
    // "Content-type" has 12 characters. Without the length test a shorter name such as "Content"
    // would match too, as the comparison covers only uSep characters.
    if (uSep == std::string::npos || strncasecmp(line.c_str(), "Content-type", uSep) != 0 || uSep != 12) continue;
    size_t uValue = uSep + 1;
    while (uValue < line.size() && line[uValue] == ' ') ++uValue;
    if (uValue < line.size()) m_ContentType = line.c_str() + uValue;
  }
  m_Response.resize(m_Transfer.GetAvailable());
  // The text is first sized to what is available, then cut to the count the read reports. An empty
  // answer skips the read.
  if (!m_Response.empty()) m_Response.resize(m_Transfer.ReadBody(m_Response.data(), static_cast<uint32_t>(m_Response.size())));
  // Status, content type and body have all been copied out by now, so the transfer is no longer
  // needed.
  m_Transfer.Close();
  m_pStep = &XHttpRequestSteam::DoneStep;
  return 0;
}

// Runs again at every update and so holds the answer until a cancel; CancelTransfer then sets the
// state back to busy.
int32_t XHttpRequestSteam::DoneStep() {
  m_iState = kHttpState_Completed;
  if (m_bCancel) CancelTransfer();
  return 0;
}

int32_t XHttpRequestSteam::CancelStep() {
  m_iState = kHttpState_Busy;
  m_pStep = &XHttpRequestSteam::CancelledStep;
  return 0;
}

int32_t XHttpRequestSteam::CancelledStep() {
  m_iState = kHttpState_Finished;
  // The step stays selected, so further updates go on returning 1.
  return 1;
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
