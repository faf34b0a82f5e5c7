// The signature headers that name the client to the maker's web services
// and sign a request under the client secret (HMAC-SHA-256, hex).
//
// The credentials are process-wide, empty until the HTTP manager's
// configuration gives both; they are never logged. With empty credentials
// the headers are still added (empty client id, empty key).
#pragma once

#include <string>

#include "qeb/xbase/XString.h"

struct XHttpRequestInfo;

void QebHttpSetCredentials(const char* pszSecret, const char* pszId);
const XString& QebHttpGetClientId();
// Whether a secret is set (the secret itself never leaves this unit).
bool QebHttpHasClientSecret();

// Appends "Api-Client", "Api_Timestamp" and "Api-Signature" over timestamp
// and the body node's value.
void QebHttpSignBody(XHttpRequestInfo& info);
// Appends "Api-Client", "Api-Timestamp" and "Api-Signature" over the
// lower-case method, the URL path, the timestamp and the body.
void QebHttpSignRequest(XHttpRequestInfo& info);

// The path of a URL: from the first "/" after the host up to the "?" or the
// end; empty when there is no "/".
std::string QebHttpUrlPath(const char* pszUrl);
// The local time as "%Y-%m-%d %H:%M:%S".
std::string QebHttpTimestamp();
// HMAC-SHA-256 under the client secret, as 64 lower-case hex digits.
std::string QebHttpSignature(const std::string& message);
