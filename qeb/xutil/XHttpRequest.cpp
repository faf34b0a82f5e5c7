#include "qeb/xutil/XHttpRequest.h"

#include <cstring>

namespace {

const char* const kStatusTexts[kHttpStatusCount] = {
    "200 OK",           "201 Created",          "202 Accepted",           "204 No Content",
    "301 Moved Permanently", "302 Moved Temporarily", "304 Not Modified", "400 Bad Request",
    "401 Unauthorized", "403 Forbidden",        "404 Not Found",          "500 Internal Server Error",
    "501 Not Implemented", "502 Bad Gateway",   "503 Service Unavailable",
};

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsNoCase(const char* p, size_t n, const char* pszWord) {
  size_t len = std::strlen(pszWord);
  if (n != len) return false;
  for (size_t i = 0; i < n; ++i)
    if (AsciiUpper(p[i]) != pszWord[i]) return false;
  return true;
}

bool IsWordEnd(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

bool IsSafeUrl(const std::string& url) {
  if (url.empty() || url[0] != '/') return false;
  for (size_t i = 0; i < url.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
    if (c == '%' && i + 2 < url.size()) {
      char a = url[i + 1], b = AsciiUpper(url[i + 2]);
      if ((a == '2' && (b == 'E' || b == 'F')) || (a == '5' && b == 'C') || (a == '0' && b == '0')) return false;
    }
  }
  return true;
}

}  // namespace

int32_t XHttpParseRequest(const char* pText, size_t n, XHttpRequest* pOut) {
  if (!pText || !pOut) return kHttpStatusBadRequest;
  const void* pZero = std::memchr(pText, 0, n);
  if (pZero) n = static_cast<size_t>(static_cast<const char*>(pZero) - pText);
  for (size_t i = 0; i + 1 < n; ++i)
    if (pText[i] == '.' && pText[i + 1] == '.') return kHttpStatusBadRequest;

  size_t i = 0;
  while (i < n && !(pText[i] == ' ' || pText[i] == '\n')) ++i;
  size_t methodEnd = i;
  if (methodEnd > 0 && pText[methodEnd - 1] == '\r') --methodEnd;
  if (EqualsNoCase(pText, methodEnd, "GET"))
    pOut->iMethod = kHttpMethodGet;
  else if (EqualsNoCase(pText, methodEnd, "POST"))
    pOut->iMethod = kHttpMethodPost;
  else
    return kHttpStatusNotImplemented;

  if (i < n) ++i;  // the blank after the method
  size_t start = i;
  while (i < n && !IsWordEnd(pText[i])) {
    if (i - start > kHttpMaxUrlLength) return kHttpStatusBadRequest;
    ++i;
  }
  std::string url(pText + start, i - start);
  if (url.size() > kHttpMaxUrlLength) return kHttpStatusBadRequest;
  if (url.size() <= 1) url = "/index.html";
  if (!IsSafeUrl(url)) return kHttpStatusBadRequest;
  pOut->sUrl = std::move(url);
  return -1;
}

const char* XHttpStatusText(int32_t iStatus) {
  if (iStatus < 0 || iStatus >= kHttpStatusCount) return nullptr;
  return kStatusTexts[iStatus];
}

std::string XHttpStatusPage(int32_t iStatus) {
  const char* pszText = XHttpStatusText(iStatus);
  if (!pszText) return std::string();
  const std::string body = std::string("<body><h1>") + pszText + "</h1></body>";
  return std::string("HTTP/1.0 ") + pszText +
         "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}
