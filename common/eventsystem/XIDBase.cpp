#include "common/eventsystem/XIDBase.h"

#include <json/json.h>

#include "common/eventsystem/XID_TypeIDSystem.h"

const char* XIDBase::GetTypeName() const {
  const XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  return pTypes ? pTypes->GetTypeRecord(m_ID.Type).szEnumName : "";
}

bool XIDBase::SerialiserIn(const Json::Value& value) {
  uint32_t uID = 0;
  if (value.isObject()) {
    const Json::Value& base = value["WSIDBase"];
    if (base.isObject()) {
      const Json::Value& id = base["m_ID"];
      if (id.isUInt()) uID = id.asUInt();
    }
  }
  m_ID = XID::FromU32(uID);
  if (XID::IsLegacyType(m_ID.Type)) {
    // The conversion registers the types first when nobody has yet.
    (void)XID_TypeIDSystem::GetInstance();
    m_ID.Type = XID_ConvertLegacyType(m_ID.Type);
  }
  return true;
}

bool XIDBase::SerialiserOut(Json::Value& value) const {
  value["WSIDBase"]["m_ID"] = Json::UInt(m_ID.ToU32());
  return true;
}
