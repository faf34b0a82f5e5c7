/*
 * Feeds raw request text to the HTTP parser and checks the status, method and URL it yields, then
 * checks the pages built for error statuses. A parse result of -1 means the request was accepted;
 * other results are status numbers that XHttpStatusText and XHttpStatusPage turn into text. These
 * numbers are not HTTP codes: 14, for example, stands for 503.
 */
#include "qeb/xutil/XHttpRequest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

int32_t Parse(const std::string& text, XHttpRequest* pOut) { return XHttpParseRequest(text.data(), text.size(), pOut); }

TEST(XHttpRequestTest, MethodsAndUrls) {
  // The method and url are compared just for accepted requests, so refused rows hold 0 and
  // nullptr. The PUT row with "../" in its Referer expects 400, not 501: the check for "../"
  // covers the headers and comes before the method check.
  struct Case {
    const char* text;
    int32_t status;
    int32_t method;
    const char* url;
  } cases[] = {
      {"GET / HTTP/1.0\r\n\r\n", -1, kHttpMethodGet, "/index.html"},
      {"get /a.html HTTP/1.0\r\n\r\n", -1, kHttpMethodGet, "/a.html"},
      {"POST /x HTTP/1.0\r\n\r\n", -1, kHttpMethodPost, "/x"},
      {"GET\n", -1, kHttpMethodGet, "/index.html"},
      {"GET /sub/page.html\n\n", -1, kHttpMethodGet, "/sub/page.html"},
      {"PUT /x HTTP/1.0\r\n\r\n", kHttpStatusNotImplemented, 0, nullptr},
      {"", kHttpStatusNotImplemented, 0, nullptr},
      {"GET /../etc/passwd HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"PUT /x HTTP/1.0\r\nReferer: ../\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"GET /a\\b HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"GET /%2e%2E/x HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"GET /a%2fb HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"GET /a%00b HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
      {"GET etc/passwd HTTP/1.0\r\n\r\n", kHttpStatusBadRequest, 0, nullptr},
  };
  for (const Case& c : cases) {
    XHttpRequest r;
    EXPECT_EQ(Parse(c.text, &r), c.status) << c.text;
    if (c.status == -1) {
      EXPECT_EQ(r.iMethod, c.method) << c.text;
      EXPECT_EQ(r.sUrl, c.url) << c.text;
    }
  }
}

TEST(XHttpRequestTest, UrlLengthIsBoundedAndTextEndsAtZero) {
  XHttpRequest r;
  // The slash replaces the first character, so the URL is exactly at the limit and passes; one
  // more character makes it a bad request.
  std::string url(kHttpMaxUrlLength, 'a');
  url[0] = '/';
  EXPECT_EQ(Parse("GET " + url + " HTTP/1.0\r\n", &r), -1);
  EXPECT_EQ(r.sUrl, url);
  EXPECT_EQ(Parse("GET " + url + "b HTTP/1.0\r\n", &r), kHttpStatusBadRequest);
  // The explicit length 17 keeps the zero byte and the five characters after it. Parsing ends at
  // the zero, so the "../" behind it does not cause a refusal.
  std::string withZero("GET /a.html\0/../x", 17);
  EXPECT_EQ(Parse(withZero, &r), -1);
  EXPECT_EQ(r.sUrl, "/a.html");
}

TEST(XHttpRequestTest, StatusPages) {
  // A status line first, so that a client reads the error as one.
  EXPECT_EQ(XHttpStatusPage(kHttpStatusBadRequest),
            "HTTP/1.0 400 Bad Request\r\nContent-Type: text/html\r\nContent-Length: 37\r\n\r\n"
            "<body><h1>400 Bad Request</h1></body>");
  EXPECT_EQ(XHttpStatusPage(kHttpStatusNotImplemented).substr(0, 30), "HTTP/1.0 501 Not Implemented\r\n");
  EXPECT_STREQ(XHttpStatusText(14), "503 Service Unavailable");
  // 14 is the last status with a text. Numbers outside the range give a null text and an empty
  // page.
  EXPECT_EQ(XHttpStatusText(15), nullptr);
  EXPECT_EQ(XHttpStatusPage(15), "");
  EXPECT_EQ(XHttpStatusPage(-1), "");
}

}  // namespace
