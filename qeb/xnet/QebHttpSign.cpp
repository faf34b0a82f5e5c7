/*
 * Builds the signature headers of a web request from the stored client id and secret. Both signing
 * functions take one timestamp, join it with parts of the request, run the text through the keyed
 * hash and insert three headers. The credentials must be set before signing, because each
 * signature reads the secret as it is at that moment.
 */
#include "qeb/xnet/QebHttpSign.h"

#include <cctype>
#include <cstring>
#include <ctime>

#include "qeb/qebscript/Datum.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XHttpRequestInfo.h"

namespace QebHttpSignDetail {

// A function-local static is constructed on first use, so the text exists even when another unit's
// static initialiser asks for it.
XString& Id() {
  static XString s_strId;
  return s_strId;
}

XString& Secret() {
  static XString s_strSecret;
  return s_strSecret;
}

// A missing body node or a null text signs as an empty body. The explicit length keeps zero bytes
// inside the value.
std::string BodyText(const XHttpRequestInfo& info) {
  if (!info.Body) return {};
  const char* pszText = info.Body->GetValueText();
  return pszText ? std::string(pszText, info.Body->GetValueLength()) : std::string();
}

void AddHeaders(XHttpRequestInfo& info, const char* pszTimestampName, const std::string& timestamp,
                const std::string& signature) {
  if (!info.Headers) return;
  info.Headers->Insert("Api-Client", Id().c_str());
  info.Headers->Insert(pszTimestampName, timestamp.c_str());
  info.Headers->Insert("Api-Signature", signature.c_str());
}

}  // namespace QebHttpSignDetail

void QebHttpSetCredentials(const char* pszSecret, const char* pszId) {
  QebHttpSignDetail::Secret() = pszSecret ? pszSecret : "";
  QebHttpSignDetail::Id() = pszId ? pszId : "";
}

const XString& QebHttpGetClientId() { return QebHttpSignDetail::Id(); }

bool QebHttpHasClientSecret() { return !QebHttpSignDetail::Secret().IsEmpty(); }

std::string QebHttpUrlPath(const char* pszUrl) {
  if (!pszUrl) return {};
  const char* p = std::strstr(pszUrl, "://");
  p = p ? p + 3 : pszUrl;
  const char* pszSlash = std::strchr(p, '/');
  if (!pszSlash) return {};
  const char* pszQuery = std::strchr(pszSlash, '?');
  return pszQuery ? std::string(pszSlash, static_cast<size_t>(pszQuery - pszSlash)) : std::string(pszSlash);
}

std::string QebHttpTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return "1970-01-01 00:00:00";
  char szText[32];
  const size_t uLength = std::strftime(szText, sizeof(szText), "%Y-%m-%d %H:%M:%S", &local);
  return std::string(szText, uLength);
}

std::string QebHttpSignature(const std::string& message) {
  const XString& secret = QebHttpSignDetail::Secret();
  uint8_t mac[kQebSha256DigestSize];
  QebHmacSha256(secret.c_str(), secret.GetLength(), message.data(), message.size(), mac);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * sizeof(mac));
  for (uint8_t b : mac) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

void QebHttpSignBody(XHttpRequestInfo& info) {
  // Read the clock once: the signed text and the header must carry the same string, and a second
  // call could fall in the next second.
  const std::string timestamp = QebHttpTimestamp();
  const std::string signature = QebHttpSignature(timestamp + QebHttpSignDetail::BodyText(info));
  QebHttpSignDetail::AddHeaders(info, "Api_Timestamp", timestamp, signature);
}

void QebHttpSignRequest(XHttpRequestInfo& info) {
  const std::string timestamp = QebHttpTimestamp();
  std::string method(info.RequestMethod.c_str(), info.RequestMethod.GetLength());
  for (char& c : method)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // The parts are joined without separators, so their order and exact spelling are part of what is
  // signed.
  const std::string message =
      method + QebHttpUrlPath(info.Url.c_str()) + timestamp + QebHttpSignDetail::BodyText(info);
  QebHttpSignDetail::AddHeaders(info, "Api-Timestamp", timestamp, QebHttpSignature(message));
}
