/*
 * Builds and copies request descriptions whose three tree nodes exist from the start, so a caller
 * can insert headers, parameters or a body without creating a node first.
 */
#include "qeb/xnet/XHttpRequestInfo.h"

#include <cstring>

#include "qeb/qebscript/Datum.h"

namespace {

QebPtr<QebScript::Datum> XHttpRequestInfoNode(const char* pszName) {
  QebPtr<QebScript::Datum> pNode(new QebScript::Datum());
  pNode->SetName(pszName);
  return pNode;
}

}  // namespace

XHttpRequestInfo::XHttpRequestInfo()
    : Body(XHttpRequestInfoNode("Body data")),
      Headers(XHttpRequestInfoNode("Extra headers")),
      Parameters(XHttpRequestInfoNode("Extra parameters")) {}

XHttpRequestInfo::~XHttpRequestInfo() = default;

// The fields are listed by hand here and in the assignment. A field added to the struct must go
// into both, or a copy would get its default and an assignment would keep the old value.
XHttpRequestInfo::XHttpRequestInfo(const XHttpRequestInfo& other)
    : UserId(other.UserId),
      Url(other.Url),
      RequestMethod(other.RequestMethod),
      Body(other.Body),
      Headers(other.Headers),
      Parameters(other.Parameters),
      Text(other.Text),
      Number(other.Number),
      Flags(other.Flags) {
  std::memcpy(Bytes, other.Bytes, sizeof(Bytes));
}

XHttpRequestInfo& XHttpRequestInfo::operator=(const XHttpRequestInfo& other) {
  if (this == &other) return *this;
  UserId = other.UserId;
  Url = other.Url;
  RequestMethod = other.RequestMethod;
  Body = other.Body;
  Headers = other.Headers;
  Parameters = other.Parameters;
  Text = other.Text;
  Number = other.Number;
  std::memcpy(Bytes, other.Bytes, sizeof(Bytes));
  Flags = other.Flags;
  return *this;
}
