/*
 * Reads and writes a theme as JSON and copies its name and description. SerialiserIn takes the id
 * from the "WSIDBase" part and the fields from "WSRM_Theme"; SerialiserOut writes the same two
 * parts under the same keys. Clone goes through CopyFrom to CopyFields, so a new field reaches
 * clones only once CopyFields copies it too.
 */
#include "common/worldsystem/WSRM_Theme.h"

#include <json/json.h>

#include "common/worldsystem/WS_Json.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

WSRM_Theme::WSRM_Theme() : m_EnvironmentInfoSerialised("") {}

WSRM_Theme::~WSRM_Theme() = default;

// The caller owns the clone, which sits in no manager slot; the id is not copied to it.
XIDBase* WSRM_Theme::Clone() const {
  auto* pClone = new WSRM_Theme();
  QEB_ASSERT(pClone != nullptr && "pClone != NULL");
  pClone->CopyFrom(this);
  return pClone;
}

void WSRM_Theme::CopyFrom(const WSRM_Theme* pOther) {
  if (pOther && pOther != this) CopyFields(*pOther, *this);
}

void WSRM_Theme::CopyFields(const WSRM_Theme& from, WSRM_Theme& to) {
  to.m_Name = from.m_Name;
  to.m_Description = from.m_Description;
}

// Defined here because the header only forward-declares XString, and c_str() needs the whole type.
void WSRM_Theme::SetBundleName(const XString& strName) { m_BundleName = strName.c_str(); }

bool WSRM_Theme::SerialiserIn(const Json::Value& v) {
  XIDBase::SerialiserIn(v);
  // Whatever type the entry names, a theme's id stays a theme id.
  m_ID.SetType(kThemeType);
  // The base part is read before this check, so a false return can still leave the id changed.
  if (!WS_Json::Has(v, "WSRM_Theme")) return false;
  const Json::Value& own = WS_Json::Member(v, "WSRM_Theme");
  // A missing text is overwritten, not kept: the name becomes "NoName", the others the text
  // "NULL", which is not a null pointer. A missing rim colour or environment value keeps what the
  // theme had.
  SetName(WS_Json::GetString(own, "m_Name", "NoName"));
  SetDescription(WS_Json::GetString(own, "m_Description", "NULL"));
  SetSoilTextureFileName(WS_Json::GetString(own, "m_SoilTextureFileName", "NULL"));
  SetSongFileName(WS_Json::GetString(own, "m_SongFileName", "NULL"));
  SetSkyboxFileName(WS_Json::GetString(own, "m_SkyboxFileName", "NULL"));
  SetWaterFileName(WS_Json::GetString(own, "m_WaterFileName", "NULL"));
  SetBundleName(WS_Json::GetString(own, "m_BundleName", "NULL"));
  if (WS_Json::Has(own, "m_RimColor")) {
    const Json::Value& rim = WS_Json::Member(own, "m_RimColor");
    m_RimColor = WSRM_RimColor{WS_Json::GetFloat(rim, "r", 0.0f), WS_Json::GetFloat(rim, "g", 0.0f),
                               WS_Json::GetFloat(rim, "b", 0.0f), WS_Json::GetFloat(rim, "a", 0.0f)};
  }
  if (own.isMember("m_EnvironmentInfoSerialised")) m_EnvironmentInfoSerialised = own["m_EnvironmentInfoSerialised"];
  return true;
}

bool WSRM_Theme::SerialiserOut(Json::Value& v) const {
  v["WSIDBase"]["m_ID"] = Json::UInt(m_ID.ToU32());
  Json::Value& own = v["WSRM_Theme"];
  own["m_Name"] = m_Name.c_str();
  own["m_Description"] = m_Description.c_str();
  own["m_SoilTextureFileName"] = m_SoilTextureFileName.c_str();
  own["m_SongFileName"] = m_SongFileName.c_str();
  own["m_SkyboxFileName"] = m_SkyboxFileName.c_str();
  own["m_WaterFileName"] = m_WaterFileName.c_str();
  own["m_BundleName"] = m_BundleName.c_str();
  own["m_RimColor"]["r"] = static_cast<double>(m_RimColor.r);
  own["m_RimColor"]["g"] = static_cast<double>(m_RimColor.g);
  own["m_RimColor"]["b"] = static_cast<double>(m_RimColor.b);
  own["m_RimColor"]["a"] = static_cast<double>(m_RimColor.a);
  own["m_EnvironmentInfoSerialised"] = m_EnvironmentInfoSerialised;
  return true;
}
