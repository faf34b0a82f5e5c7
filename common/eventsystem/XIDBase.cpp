#include "common/eventsystem/XIDBase.h"

#include <json/json.h>

#include "common/eventsystem/XID_TypeIDSystem.h"

XIDBase::~XIDBase() = default;

bool XIDBase::operator<(const XIDBase& other) const { return m_ID.GetIndex() < other.m_ID.GetIndex(); }

bool XIDBase::operator>(const XIDBase& other) const { return other.m_ID.GetIndex() < m_ID.GetIndex(); }

bool XIDBase::operator==(const XIDBase& other) const { return m_ID == other.m_ID; }

bool XIDBase::operator!=(const XIDBase& other) const { return !(*this == other); }

XIDBase& XIDBase::operator=(const XIDBase& other) {
  m_ID = other.m_ID;
  return *this;
}

const char* XIDBase::GetName() const { return kNotDefined; }

void XIDBase::SetName(const char* /*pszName*/) {}

const char* XIDBase::GetTypeName() const { return m_ID.GetTypeName(); }

void XIDBase::SetSelected(bool /*bSelected*/) {}

bool XIDBase::IsChildOf(const XIDBase& /*other*/) const { return false; }

bool XIDBase::SerialiserIn(const Json::Value& v) {
  // Only the id's own member is copied: v may be a whole world node.
  Json::Value idOnly(Json::objectValue);
  if (v.isObject() && v.isMember("WSIDBase")) idOnly["WSIDBase"] = v["WSIDBase"];
  ES_JsonDocument document;
  document.Assign(idOnly);
  return SerialiserIn(document.GetRoot());
}

bool XIDBase::SerialiserIn(const ES_JsonDocument::Node& v) {
  m_ID = XID::FromU32(v.GetMember("WSIDBase").GetMember("m_ID").AsU32(0));
  // Old files carry the first numbering of the types.
  if (XID::IsLegacyType(m_ID.GetType())) {
    XID_TypeIDSystem::GetInstance();  // the conversion reads the registered numbers
    m_ID.SetType(XID_ConvertLegacyType(m_ID.GetType()));
  }
  return true;
}

bool XIDBase::SerialiserOut(Json::Value& v) const {
  v["WSIDBase"]["m_ID"] = Json::Value(static_cast<Json::UInt>(m_ID.ToU32()));
  return true;
}
