// Parsing of a development HTTP server request and its status pages.
//
// The server answers HTTP/1.0, one request per connection. Only the request
// line is read: the method (GET or POST, any letter case) and the URL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Indices into the status text table.
enum XHttpStatus : int32_t {
  kHttpStatusOk = 0,
  kHttpStatusBadRequest = 7,
  kHttpStatusNotFound = 10,
  kHttpStatusServerError = 11,
  kHttpStatusNotImplemented = 12,
  kHttpStatusServiceUnavailable = 14,
  kHttpStatusCount = 15,
};

enum XHttpMethod : int32_t { kHttpMethodGet = 0, kHttpMethodPost = 2 };

// The longest URL accepted; longer ones are refused with 400.
constexpr size_t kHttpMaxUrlLength = 255;
// The request buffer: at most this many bytes of a request are read.
constexpr size_t kHttpMaxRequestBytes = 4096;

struct XHttpRequest {
  int32_t iMethod = kHttpMethodGet;
  std::string sUrl;
};

// Parses the request text (it ends at the first zero byte or after n bytes).
// Returns -1 when the request is to be served, else the status index to answer.
// A URL of 0 or 1 characters becomes "/index.html". Text with ".." anywhere,
// a URL that does not start with '/', has a backslash, a control character, an
// encoded '.', '/', '\' or zero byte, or is longer than kHttpMaxUrlLength, is
// a bad request.
int32_t XHttpParseRequest(const char* pText, size_t n, XHttpRequest* pOut);

// The status text of an index ("404 Not Found"), or null above 14.
const char* XHttpStatusText(int32_t iStatus);

// The whole answer for a status: its status line ("HTTP/1.0 404 Not
// Found"), type and length, then "<body><h1>%s</h1></body>" with the status
// text; empty above 14.
std::string XHttpStatusPage(int32_t iStatus);
