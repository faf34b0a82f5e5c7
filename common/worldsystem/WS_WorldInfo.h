// The world's descriptive record: name and description, theme, random
// seed, cavern and custom-landscape flags, ambient map and world contexts,
// and the theme's damaged-land texture. Saved as the "WS_WorldInfo" object
// of a world file and as section 3 of a baked world (a JSON blob).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class IXStream;
class XBaseResourceDescriptor;
namespace Json {
class Value;
}

class WS_WorldInfo {
 public:
  WS_WorldInfo();
  ~WS_WorldInfo();
  WS_WorldInfo(const WS_WorldInfo&) = delete;
  WS_WorldInfo& operator=(const WS_WorldInfo&) = delete;

  // The new world's values; the theme goes back to the default without any
  // bundle change.
  void ResetToDefaults();
  XString GetThemeName() const { return m_ThemeName; }
  const XString& GetDefaultThemeName() const { return m_DefaultThemeName; }
  // Nothing when unchanged; in the editor modes the theme bundles follow
  // the name when bSwapBundles is set.
  void SetThemeName(const XString& strName, bool bSwapBundles);
  void LoadThemeBundle();
  void UnloadThemeBundle();
  // Sets the render context's ambient map up from the world's bounds and
  // the named texture ("AmbientMapShared" as the fallback).
  void ApplyAmbientMap();
  bool IsAmbientMapApplied() const { return m_bAmbientMapApplied; }
  void LoadDamagedLandTexture();
  void ReleaseDamagedLandTexture();
  XBaseResourceDescriptor* GetDamagedLandTexture() const { return m_pDamagedLandTexture.Get(); }
  // The damaged-land picture's texture handle: 0 while it has none (no
  // picture, not a bitmap, or not uploaded yet).
  uint32_t GetDamagedLandImage() const;

  // The "WS_WorldInfo" object of the root; missing keys take the defaults.
  bool SerialiserIn(const Json::Value& root);
  bool SerialiserOut(Json::Value& root) const;
  // Section 3 of the baked world. The reader refuses a count beyond the
  // stream; a text that does not parse leaves the defaults of missing keys.
  bool SerialiseInBinary(IXStream* pStream);
  bool SerialiseOutBinary(IXStream* pStream) const;

  XString m_WorldName;
  XString m_WorldUserDesc;
  XString m_ThemeName;
  XString m_AmbientImageName;
  float m_WorldBounds[4] = {0.0f, 0.0f, 1.0f, 1.0f};  // left, top, right, bottom
  uint32_t m_uSeed = 0;
  XString m_DefaultThemeName;
  bool m_bAmbientMapApplied = false;
  bool m_bIsCavern = false;
  bool m_bIsCavernOverridden = false;
  bool m_bIsUserCustomLandscape = false;
  bool m_bThemeBundleLoaded = false;
  std::vector<std::pair<uint32_t, XString>> m_WorldContexts;
  uint32_t m_uCurrentWorldContext = 0;

 private:
  QebPtr<XBaseResourceDescriptor> m_pDamagedLandTexture;
};
