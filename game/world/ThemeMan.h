// The game's access to the landscape themes. Each theme is a resource group
// of the theme kind; its description (a script data tree) names the theme's
// front-end and results resources, its bundle, music and ambient sounds,
// bloom and vignette defaults and its random-landscape templates:
//
//   RandomTemplates = { Type = { FETitle = "..."; Template = "..."; ... } ... }
//
// Land types are numbered by their position under "RandomTemplates",
// variations by their position among their type's "Template" children.
//
// Free functions with a little global state: the description last looked
// up (a cache) and the record of which theme's resources of each kind are
// loaded. Used from one thread at a time (the front end's or the logic's).
#pragma once

#include <cstdint>

#include "qeb/xbase/XString.h"
#include "qeb/xbase/QebDefs.h"

namespace QebScript {
class Datum;
}

namespace ThemeMan {

// The kinds of resources LoadResources/UnloadResources handle (bit 2
// selects nothing).
enum : uint32_t {
  kResource_Bundle = 1,
  kResource_Music = 4,
  kResource_Ambient = 8,
  kResource_All = 0xFFFFFFFFu,
};

// What is loaded now: per kind (indexed by the kind's bit number) the name
// hash of the theme whose resources of that kind are loaded; the empty
// name's hash means nothing of that kind. Before any load every slot holds
// the empty name's hash and the reverb name is empty.
struct CurrentThemeRecord {
  static constexpr uint32_t kNameHashCount = 5;
  XString Name;  // the ambient reverb preset of the loaded ambient sounds
  uint32_t NameHashes[kNameHashCount];
};
// Built on first use, so it is valid during other units' static
// initialisation too.
const CurrentThemeRecord& GetLoadedRecord();

// A theme's front-end information. The texts point into the theme's
// description (not owned); a cleared record holds null texts and zeros.
struct ThemeInfo {
  const char* name = nullptr;
  uint32_t nameHash = 0;
  const char* frontendResource = nullptr;
  const char* frontendBackground = nullptr;
  uint32_t groupIndex = 0;
  const char* title = nullptr;
  const char* levelEditorLightSet = nullptr;
  const char* resultsResource = nullptr;
  const char* resultsBanner = nullptr;
  const char* frontendMusic = nullptr;
  const char* frontendAmbient = nullptr;
  const char* ambientTrack = nullptr;
  const char* loadingScreen = nullptr;
};

// The description of the loaded world's theme, or of the named theme (null,
// after a report, when there is none).
QebScript::Datum* GetCurrentTheme();
QebScript::Datum* GetTheme(const char* pszTheme);
XString GetCurrentThemeName();
// The name hash of the description last looked up (0, after a report, when
// none has been).
uint32_t GetCurrentThemeHash();
XString GetThemeTitle(const char* pszTheme);
HRESULT GetThemeInfo(const char* pszTheme, ThemeInfo* pInfo);

// The random-landscape templates.
uint32_t GetLandTypeCount(const char* pszTheme);
uint32_t GetVariationCount(const char* pszTheme, uint32_t uLandType);
XString GetSeedTemplateName(const char* pszTheme, uint32_t uLandType, uint32_t uVariation);
XString GetLandTypeTitle(const char* pszTheme, uint32_t uLandType);
// -1 when no type of the theme holds the template (compared exactly).
int32_t FindLandTypeIndex(const char* pszTheme, const char* pszTemplate);
int32_t FindVariationIndex(const char* pszTheme, const char* pszTemplate);

// Loads the selected kinds of the current (or the hashed) theme's
// resources; a kind already loaded for that theme is left alone. E_FAIL
// when the theme is unknown or its bundle does not load.
HRESULT LoadResources(uint32_t uFlags);
HRESULT LoadResources(uint32_t uFlags, uint32_t uThemeHash);
void UnloadResources(uint32_t uFlags);
void UnloadResources(uint32_t uFlags, uint32_t uThemeHash);

}  // namespace ThemeMan
