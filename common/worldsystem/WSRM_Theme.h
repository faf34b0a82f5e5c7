// A theme: a named visual and musical setting of levels (soil texture,
// music, sky box, water, rim colour, resource bundle and serialised
// environment settings). Its id has the theme type (2007) in the high half
// and the theme's index in the low half. Themes only store and copy the
// environment value.
#pragma once

#include <json/value.h>

#include "common/eventsystem/XIDBase.h"
#include "common/worldsystem/WSRM_String.h"

class XString;

struct WSRM_RimColor {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

class WSRM_Theme : public XIDBase {
 public:
  // "WS_TYPE_THEME".
  static constexpr uint16_t kThemeType = 2007;

  WSRM_Theme();
  ~WSRM_Theme() override;
  WSRM_Theme(const WSRM_Theme&) = delete;
  WSRM_Theme& operator=(const WSRM_Theme&) = delete;

  // A new theme with this one's name and description.
  XIDBase* Clone() const override;
  const char* GetName() const override { return m_Name.c_str(); }
  void SetName(const char* pszName) override { m_Name = pszName; }
  // The theme's "WSIDBase" id and its "WSRM_Theme" fields; false when the
  // "WSRM_Theme" member is missing or null.
  bool SerialiserIn(const Json::Value& v) override;
  bool SerialiserOut(Json::Value& v) const override;

  // Copies the name and description only (not the other fields or the id).
  void CopyFrom(const WSRM_Theme* pOther);
  static void CopyFields(const WSRM_Theme& from, WSRM_Theme& to);
  void ClearEnvironmentInfo() { m_EnvironmentInfoSerialised = Json::Value(""); }

  const WSRM_String& GetNameText() const { return m_Name; }
  const char* GetDescription() const { return m_Description.c_str(); }
  void SetDescription(const char* p) { m_Description = p; }
  const char* GetSongFileName() const { return m_SongFileName.c_str(); }
  void SetSongFileName(const char* p) { m_SongFileName = p; }
  const char* GetSoilTextureFileName() const { return m_SoilTextureFileName.c_str(); }
  void SetSoilTextureFileName(const char* p) { m_SoilTextureFileName = p; }
  const char* GetSkyboxFileName() const { return m_SkyboxFileName.c_str(); }
  void SetSkyboxFileName(const char* p) { m_SkyboxFileName = p; }
  const char* GetWaterFileName() const { return m_WaterFileName.c_str(); }
  void SetWaterFileName(const char* p) { m_WaterFileName = p; }
  const WSRM_RimColor& GetRimColor() const { return m_RimColor; }
  void SetRimColor(const WSRM_RimColor& color) { m_RimColor = color; }
  const char* GetBundleName() const { return m_BundleName.c_str(); }
  void SetBundleName(const XString& strName);
  void SetBundleName(const char* p) { m_BundleName = p; }
  const Json::Value& GetEnvironmentInfo() const { return m_EnvironmentInfoSerialised; }
  void SetEnvironmentInfo(const Json::Value& value) { m_EnvironmentInfoSerialised = value; }

 private:
  WSRM_String m_Name;
  WSRM_String m_Description;
  WSRM_String m_SoilTextureFileName;
  WSRM_String m_SongFileName;
  WSRM_String m_SkyboxFileName;
  WSRM_String m_WaterFileName;
  WSRM_String m_BundleName;
  WSRM_RimColor m_RimColor;
  Json::Value m_EnvironmentInfoSerialised;
};
