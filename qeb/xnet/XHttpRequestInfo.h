// The description of one HTTP request, filled in by its caller. A plain
// value: a copy shares the texts and the three tree nodes (so headers that
// signing or the transport add to a copy show in the original's node too).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

enum XHttpFlags : uint32_t {
  kHttpFlag_JsonBody = 0x01,     // the body node's children become a JSON text
  kHttpFlag_SignBody = 0x02,     // signature headers over timestamp and body
  kHttpFlag_SignRequest = 0x04,  // signature headers over method, path, timestamp and body
  kHttpFlag_NoAES = 0x10,        // body and response in clear whatever the configuration says
};

struct XHttpRequestInfo {
  // User id 0, empty texts, flags 0, the 64 bytes zeroed and three new empty
  // nodes "Body data", "Extra headers" and "Extra parameters".
  XHttpRequestInfo();
  ~XHttpRequestInfo();
  XHttpRequestInfo(const XHttpRequestInfo&);
  XHttpRequestInfo& operator=(const XHttpRequestInfo&);

  uint64_t UserId = 0;
  XString Url;
  XString RequestMethod;  // shorter than 16 characters
  QebPtr<QebScript::Datum> Body;        // value = the body (children with kHttpFlag_JsonBody)
  QebPtr<QebScript::Datum> Headers;     // child name = header name, value = header value
  QebPtr<QebScript::Datum> Parameters;  // form parameters (store requests only)
  // The caller's own fields, carried and never read by the HTTP stack.
  XString Text;
  uint32_t Number = 0;
  uint8_t Bytes[64] = {};
  uint32_t Flags = 0;
};
