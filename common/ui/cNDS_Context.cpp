/*
 * Clears, names, saves and loads one context; loading goes through SetName, so a stored name gets
 * its underscores again.
 */
#include "common/ui/cNDS_Context.h"

#include <json/json.h>

#include "common/ui/cVI2_JsonRead.h"

void cNDS_Context::Reset() {
  m_Name.Empty();
  m_Description.Empty();
  m_ID.Clear();
}

void cNDS_Context::SetName(const char* pszName) {
  m_Name = pszName;
  m_Name.Replace(' ', '_');
  m_Name.Replace('-', '_');
}

bool cNDS_Context::SaveJSON(Json::Value& value) const {
  value["m_ID:Type"] = static_cast<int>(m_ID.GetType());
  value["m_ID:Index"] = static_cast<int>(m_ID.GetIndex());
  value["m_Name"] = m_Name.c_str();
  value["m_Description"] = m_Description.c_str();
  return true;
}

bool cNDS_Context::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  const Json::Value& name = Member(value, "m_Name");
  // A value that is not a string is read as empty text, and loading still succeeds.
  SetName(name.isString() ? name.asCString() : "");
  const Json::Value& description = Member(value, "m_Description");
  m_Description = description.isString() ? description.asCString() : "";
  // Type in the upper 16 bits, index in the lower: type 3 with index 5 gives 0x00030005.
  m_ID =
      XID::FromU32((UInt(Member(value, "m_ID:Type")) << 16) | (UInt(Member(value, "m_ID:Index")) & 0xFFFFu));
  return true;
}
