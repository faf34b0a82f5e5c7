/*
 * Finds theme descriptions by the hash of their name and loads or unloads the bundle, music and
 * ambient sound they name. Two statics carry the state: the description last looked up, and a
 * record of which theme each kind of resource was loaded for. GetCurrentTheme and GetTheme go
 * through LookUp, which refreshes the first; the template queries walk the "RandomTemplates" tree
 * of the theme it returns. LoadResources compares the record with the wanted theme, unloads a kind
 * before replacing it and then updates the record, so kinds already loaded for that theme are left
 * alone.
 */
#include "game/world/ThemeMan.h"

#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/PP_Effect.h"
#include "game/render/PostProcessor.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XGraphicalResourceManager.h"

using QebScript::Datum;

namespace ThemeManLocal {

// The line is a parameter because __LINE__ expands where it is written, so each report points at
// its caller.
void Report(int32_t iLine, const char* pszExpression) { QebAssertFailed("ThemeMan.cpp", iLine, pszExpression); }

// This hash stands in the record for "nothing loaded of this kind".
uint32_t EmptyHash() { return QebScript::Token::CalcHash(""); }

ThemeMan::CurrentThemeRecord MakeStartupRecord() {
  ThemeMan::CurrentThemeRecord record;
  // With every slot marked as empty, the first load finds nothing to unload.
  for (uint32_t& uHash : record.NameHashes) uHash = EmptyHash();
  return record;
}

ThemeMan::CurrentThemeRecord& Loaded() {
  static ThemeMan::CurrentThemeRecord s_Loaded = MakeStartupRecord();
  return s_Loaded;
}

// The description last looked up.
QebPtr<Datum>& CachedTheme() {
  static QebPtr<Datum> s_pTheme;
  return s_pTheme;
}

// The record slot of a kind: its bit number.
uint32_t& LoadedHash(uint32_t uKind) {
  // A kind of 4 has bit 2 set, so the scan passes 0 and 1 and stops at slot 2. Pass a single kind:
  // with several bits the lowest wins, and with no matching bit the last slot is returned.
  uint32_t uBit = 0;
  while (uBit + 1 < ThemeMan::CurrentThemeRecord::kNameHashCount && !(uKind & (1u << uBit))) ++uBit;
  return Loaded().NameHashes[uBit];
}

// The theme description listed under the name hash (null when none); the
// group index goes to *puIndex.
Datum* FindGroup(uint32_t uHash, uint32_t* puIndex) {
  // A missing manager and an unknown hash both give null without a report, which leaves it to the
  // caller to decide whether that is an error.
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  uint32_t uIndex = 0;
  if (pGroups == nullptr || FAILED(pGroups->FindResourceGroupIndexByHash(kResourceType_Theme, uHash, &uIndex)))
    return nullptr;
  if (puIndex != nullptr) *puIndex = uIndex;
  return pGroups->GetResourceGroupDatum(kResourceType_Theme, uIndex);
}

// An empty name asks for the theme looked up last and is an error when that one is no longer
// listed. Any other name replaces the cache when it is found; a failed search leaves the cached
// theme in place. The name must not be null.
Datum* LookUp(const char* pszName) {
  QebPtr<Datum>& pCached = CachedTheme();
  const uint32_t uHash = QebScript::Token::CalcHash(pszName);
  // The cache stands only while its group is still the one listed: the
  // groups are re-read when descriptors change, and a replaced description
  // must not be answered from the old tree.
  if (pCached && (pszName[0] == '\0' || uHash == pCached->GetNameHash())) {
    if (FindGroup(pCached->GetNameHash(), nullptr) == pCached.Get()) return pCached.Get();
  }
  if (pszName[0] == '\0') {
    Report(__LINE__, "No Theme Descriptions have been loaded!");
    return nullptr;
  }
  Datum* pTheme = FindGroup(uHash, nullptr);
  if (pTheme == nullptr) {
    Report(__LINE__, "Could not find the theme group");
    return nullptr;
  }
  pCached = pTheme;
  return pTheme;
}

// A value text of the description; empty, after a report, when missing.
const char* ReadKey(const Datum* pTheme, const char* pszKey) {
  const char* pszText = nullptr;
  const HRESULT hRes = QebScript::AsText(pTheme, pszKey, pszText);
  if (FAILED(hRes) || pszText == nullptr) {
    Report(__LINE__, "XSUCCEEDED(hRes)");
    return "";
  }
  return pszText;
}

// For keys a theme may leave out: null is returned without a report, where ReadKey reports and
// returns an empty text.
const char* ReadOptionalKey(const Datum* pTheme, const char* pszKey) {
  const char* pszText = nullptr;
  return SUCCEEDED(QebScript::AsText(pTheme, pszKey, pszText)) ? pszText : nullptr;
}

// "RandomTemplates" of the named theme, after reports when missing.
const Datum* TemplateTypes(const char* pszTheme) {
  const Datum* pTheme = ThemeMan::GetTheme(pszTheme);
  if (pTheme == nullptr) {
    Report(__LINE__, "pTheme != NULL");
    return nullptr;
  }
  const Datum* pTypes = pTheme->FindChild("RandomTemplates");
  if (pTypes == nullptr) Report(__LINE__, "pTemplateTypes != NULL");
  return pTypes;
}

// Child uLandType of "RandomTemplates" (null after a report).
const Datum* LandType(const char* pszTheme, uint32_t uLandType) {
  const Datum* pTypes = TemplateTypes(pszTheme);
  if (pTypes == nullptr) return nullptr;
  // The index counts every child of "RandomTemplates", whatever its name.
  const Datum* pType = uLandType < pTypes->GetChildCount() ? pTypes->GetChild(uLandType) : nullptr;
  if (pType == nullptr) Report(__LINE__, "pLandscapeTypeNode != NULL");
  return pType;
}

bool IsNamed(const Datum* pNode, const char* pszName) {
  return pNode->GetNameHash() == QebScript::Token::CalcHash(pszName);
}

// Visits each "Template" of each "Type": fn(type index, variation index,
// template node); stops when fn answers true.
template <typename Fn>
void ForEachTemplate(const char* pszTheme, Fn fn) {
  const Datum* pTypes = TemplateTypes(pszTheme);
  if (pTypes == nullptr) return;
  // Only nodes called "Type" and "Template" advance the counters, so a title in front of the
  // templates does not shift them: the first template is variation 0. The type index agrees with
  // the one LandType takes as long as "RandomTemplates" holds nothing but "Type" children.
  int32_t iType = 0;
  for (uint32_t u = 0; u < pTypes->GetChildCount(); ++u) {
    const Datum* pType = pTypes->GetChild(u);
    if (pType == nullptr || !IsNamed(pType, "Type")) continue;
    int32_t iVariation = 0;
    for (uint32_t v = 0; v < pType->GetChildCount(); ++v) {
      const Datum* pTemplate = pType->GetChild(v);
      if (pTemplate == nullptr || !IsNamed(pTemplate, "Template")) continue;
      if (fn(iType, iVariation, pTemplate)) return;
      ++iVariation;
    }
    ++iType;
  }
}

HRESULT LoadBundle(const char* pszName) {
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  // An empty bundle name counts as a failure, which LoadResources treats like a bundle that would
  // not load.
  if (pGrm == nullptr || pszName[0] == '\0') return E_FAIL;
  return pGrm->LoadBundle(pszName);
}

}  // namespace ThemeManLocal

const ThemeMan::CurrentThemeRecord& ThemeMan::GetLoadedRecord() { return ThemeManLocal::Loaded(); }

Datum* ThemeMan::GetCurrentTheme() {
  WS_System* pWorld = WS_System::PeekInstance();
  // A missing world system is treated like a world without a theme: both end in the "NoName"
  // report and null.
  const XString name = pWorld != nullptr ? pWorld->GetWorldInfo().m_ThemeName : XString("NoName");
  if (name.Compare("NoName") == 0) {
    ThemeManLocal::Report(__LINE__, "WS_System not loaded World yet!");
    return nullptr;
  }
  return ThemeManLocal::LookUp(name.c_str());
}

Datum* ThemeMan::GetTheme(const char* pszTheme) {
  // Null becomes the empty name, so LookUp answers with the theme looked up last.
  if (pszTheme == nullptr) pszTheme = "";
  if (std::strcmp(pszTheme, "NoName") == 0) {
    ThemeManLocal::Report(__LINE__, "strcmp(pszThemeName, \"NoName\") != 0");
    return nullptr;
  }
  return ThemeManLocal::LookUp(pszTheme);
}

XString ThemeMan::GetCurrentThemeName() {
  const Datum* pTheme = GetCurrentTheme();
  return pTheme != nullptr ? XString(pTheme->GetNameText()) : XString();
}

// Reads the cache without looking anything up. The answer is the current theme only right after
// GetCurrentTheme, because GetTheme and LoadResources store other themes there too. It is 0 when
// nothing has been looked up.
uint32_t ThemeMan::GetCurrentThemeHash() {
  const QebPtr<Datum>& pTheme = ThemeManLocal::CachedTheme();
  if (!pTheme) {
    ThemeManLocal::Report(__LINE__, "g_pTheme");
    return 0;
  }
  return pTheme->GetNameHash();
}

XString ThemeMan::GetThemeTitle(const char* pszTheme) {
  const Datum* pTheme = GetTheme(pszTheme);
  if (pTheme == nullptr) return XString();
  const char* pszTitle = ThemeManLocal::ReadOptionalKey(pTheme, "Title");
  return XString(pszTitle != nullptr ? pszTitle : "");
}

HRESULT ThemeMan::GetThemeInfo(const char* pszTheme, ThemeInfo* pInfo) {
  // The structure is reset before the search, so a failed call leaves default values and not those
  // of an earlier theme.
  if (pInfo == nullptr) return E_FAIL;
  *pInfo = ThemeInfo();
  uint32_t uIndex = 0;
  // Going straight to FindGroup leaves the cached theme untouched and reports nothing for an
  // unknown name. An empty name is not a shortcut for the last theme here.
  const Datum* pTheme = ThemeManLocal::FindGroup(QebScript::Token::CalcHash(pszTheme ? pszTheme : ""), &uIndex);
  if (pTheme == nullptr) return E_FAIL;
  // Each text read through Key is optional: a missing one gives null and the call still succeeds.
  auto Key = [pTheme](const char* pszKey) { return ThemeManLocal::ReadOptionalKey(pTheme, pszKey); };
  pInfo->name = pTheme->GetNameText();
  pInfo->nameHash = pTheme->GetNameHash();
  pInfo->frontendResource = Key("FrontendResource");
  pInfo->frontendBackground = Key("FrontendBackground");
  pInfo->groupIndex = uIndex;
  pInfo->title = Key("Title");
  pInfo->levelEditorLightSet = Key("LevelEditorLightSet");
  pInfo->resultsResource = Key("ResultsResource");
  pInfo->resultsBanner = Key("ResultsBanner");
  pInfo->frontendMusic = Key("FrontendMusic");
  pInfo->frontendAmbient = Key("FrontendAmbient");
  pInfo->ambientTrack = Key("AmbientTrack");
  pInfo->loadingScreen = Key("LoadingScreen");
  return S_OK;
}

uint32_t ThemeMan::GetLandTypeCount(const char* pszTheme) {
  const Datum* pTypes = ThemeManLocal::TemplateTypes(pszTheme);
  return pTypes != nullptr ? pTypes->GetChildCount() : 0;
}

uint32_t ThemeMan::GetVariationCount(const char* pszTheme, uint32_t uLandType) {
  const Datum* pType = ThemeManLocal::LandType(pszTheme, uLandType);
  if (pType == nullptr) return 0;
  uint32_t uCount = 0;
  // Only "Template" children count, so the type's title is left out.
  for (uint32_t v = 0; v < pType->GetChildCount(); ++v)
    if (ThemeManLocal::IsNamed(pType->GetChild(v), "Template")) ++uCount;
  return uCount;
}

XString ThemeMan::GetSeedTemplateName(const char* pszTheme, uint32_t uLandType, uint32_t uVariation) {
  const Datum* pTypes = ThemeManLocal::TemplateTypes(pszTheme);
  if (pTypes == nullptr) return XString();
  if (uLandType >= pTypes->GetChildCount()) {
    ThemeManLocal::Report(__LINE__, "landscapeTypeIndex <= pTemplateTypes->GetCount()");
    return XString();
  }
  const Datum* pSeedTemplate = pTypes->GetChild(uLandType);
  if (pSeedTemplate == nullptr) {
    ThemeManLocal::Report(__LINE__, "pSeedTemplate != NULL");
    return XString();
  }
  // Child 0 of a type is its front-end title; the variations follow it.
  if (pSeedTemplate->GetChildCount() == 0 || uVariation >= pSeedTemplate->GetChildCount() - 1) {
    ThemeManLocal::Report(__LINE__, "typeVariationIndex+1 <= pSeedTemplate->GetCount()");
    return XString();
  }
  // A title and three templates make four children: variations 0 to 2 map to children 1 to 3, and
  // 3 has been refused above. The test for zero children keeps the subtraction there from wrapping
  // round.
  const Datum* pSeedTemplateTitle = pSeedTemplate->GetChild(uVariation + 1);
  if (pSeedTemplateTitle == nullptr) {
    ThemeManLocal::Report(__LINE__, "pSeedTemplateTitle != NULL");
    return XString();
  }
  return XString(pSeedTemplateTitle->GetValueText());
}

XString ThemeMan::GetLandTypeTitle(const char* pszTheme, uint32_t uLandType) {
  const Datum* pType = ThemeManLocal::LandType(pszTheme, uLandType);
  if (pType == nullptr) return XString();
  // The title is found by name, so its position among the children does not matter here.
  const Datum* pTitle = pType->FindChild("FETitle");
  if (pTitle == nullptr) {
    ThemeManLocal::Report(__LINE__, "pTypeNode != NULL");
    return XString();
  }
  return XString(pTitle->GetValueText());
}

// The first template whose text matches exactly, including case, decides the result; -1 means no
// match or a null template.
int32_t ThemeMan::FindLandTypeIndex(const char* pszTheme, const char* pszTemplate) {
  int32_t iFound = -1;
  if (pszTemplate == nullptr) return -1;
  ThemeManLocal::ForEachTemplate(pszTheme, [&](int32_t iType, int32_t, const Datum* pTemplate) {
    if (std::strcmp(pTemplate->GetValueText(), pszTemplate) != 0) return false;
    iFound = iType;
    return true;
  });
  return iFound;
}

// The index counts within the template's own type, so it is only meaningful together with
// FindLandTypeIndex. Both stop at the first match in the same walk and therefore describe the same
// template.
int32_t ThemeMan::FindVariationIndex(const char* pszTheme, const char* pszTemplate) {
  int32_t iFound = -1;
  if (pszTemplate == nullptr) return -1;
  ThemeManLocal::ForEachTemplate(pszTheme, [&](int32_t, int32_t iVariation, const Datum* pTemplate) {
    if (std::strcmp(pTemplate->GetValueText(), pszTemplate) != 0) return false;
    iFound = iVariation;
    return true;
  });
  return iFound;
}

HRESULT ThemeMan::LoadResources(uint32_t uFlags) {
  // Besides checking for a theme, this call puts the current one in the cache, where
  // GetCurrentThemeHash reads it on the next line.
  if (GetCurrentTheme() == nullptr) return E_FAIL;
  return LoadResources(uFlags, GetCurrentThemeHash());
}

HRESULT ThemeMan::LoadResources(uint32_t uFlags, uint32_t uThemeHash) {
  using namespace ThemeManLocal;
  Datum* pTheme = FindGroup(uThemeHash, nullptr);
  if (pTheme == nullptr) return E_FAIL;
  // From here on GetCurrentThemeHash answers with this theme, even if a load below fails.
  CachedTheme() = pTheme;
  const uint32_t uEmpty = EmptyHash();

  if ((uFlags & kResource_Bundle) && LoadedHash(kResource_Bundle) != uThemeHash) {
    // The old theme's hash is passed because the bundle's name has to be read from the description
    // it was loaded from.
    UnloadResources(kResource_Bundle, LoadedHash(kResource_Bundle));
    const char* pszBundle = ReadOptionalKey(pTheme, "BundleName");
    if (pszBundle == nullptr || FAILED(LoadBundle(pszBundle))) {
      // The old bundle is gone already: nothing of this kind is loaded.
      LoadedHash(kResource_Bundle) = uEmpty;
      // Leaving here means that music and ambient sound are not touched when the bundle fails.
      return E_FAIL;
    }
    LoadedHash(kResource_Bundle) = uThemeHash;
  }

  if ((uFlags & kResource_Music) && LoadedHash(kResource_Music) != uThemeHash) {
    // The record keeps only the theme, not whether the boss track was chosen. Asking again for the
    // same theme changes nothing, so the music must be unloaded before the other track can be
    // picked.
    const char* pszTrack = ReadKey(pTheme, MatchSpec::GetIsBossLevel() ? "MusicTrackBoss" : "MusicTrack");
    const char* pszGroup = ReadKey(pTheme, "MusicSoundGroup");
    UnloadResources(kResource_Music, LoadedHash(kResource_Music));
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->CreateMusicTrack(0, pszGroup, pszTrack, 0);
    // The slot is set even without a sound manager, so a repeated request does not try again.
    LoadedHash(kResource_Music) = uThemeHash;
  }

  if ((uFlags & kResource_Ambient) && LoadedHash(kResource_Ambient) != uThemeHash) {
    const char* pszAmbient = ReadKey(pTheme, "AmbientTrack");
    const char* pszReverb = ReadKey(pTheme, "AmbientReverb");
    const char* pszWater = ReadKey(pTheme, "WaterSound");
    UnloadResources(kResource_Ambient, LoadedHash(kResource_Ambient));
    // The record's Name takes the reverb text, and UnloadResources does not reset it.
    Loaded().Name = pszReverb;
    const char* pszAmbientGroup = ReadKey(pTheme, "AmbientSoundGroup");
    const char* pszPhysicsGroup = ReadKey(pTheme, "PhysicsSoundGroup");
    // The theme's defaults reach the post-processor only where it names them.
    if (const Datum* pBloom = pTheme->FindChild("BloomDefaults")) {
      // These values are used for keys the theme's "BloomDefaults" does not supply.
      float fThreshold = 0.95f, fIntensity = 1.0f, fBlurSize = 3.0f;
      QebScript::ToNumber(pBloom, "BlurSize", fBlurSize);
      QebScript::ToNumber(pBloom, "Intensity", fIntensity);
      QebScript::ToNumber(pBloom, "Threshold", fThreshold);
      if (PostProcessor* pPost = PostProcessor::GetInstance()) pPost->SetBloomParameters(fBlurSize, fIntensity, fThreshold);
    }
    float fVignette = 0.0f;
    // The value is passed on only when the key was read, so a theme without it keeps the vignette
    // already in force instead of setting 0.
    if (SUCCEEDED(QebScript::ToNumber(pTheme, "VignetteIntensity", fVignette)))
      if (PostProcessor* pPost = PostProcessor::GetInstance()) pPost->SetVignette(fVignette);
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
      // Track 0 is the music, 1 the ambient sound and 2 the water; UnloadResources stops them by
      // the same numbers.
      pSound->CreateMusicTrack(1, pszAmbientGroup, pszAmbient, 0);
      pSound->CreateMusicTrack(2, pszAmbientGroup, pszWater, 0);
      pSound->LoadAudioGroup(pszPhysicsGroup);
      pSound->SetAmbientReverb(pszReverb);
    }
    LoadedHash(kResource_Ambient) = uThemeHash;
  }
  return S_OK;
}

void ThemeMan::UnloadResources(uint32_t uFlags) {
  if (GetCurrentTheme() == nullptr) return;
  UnloadResources(uFlags, GetCurrentThemeHash());
}

// The record decides whether a kind is unloaded; the hash only serves to find the names of what to
// release. Pass the hash the kind was loaded under, as LoadResources does.
void ThemeMan::UnloadResources(uint32_t uFlags, uint32_t uThemeHash) {
  using namespace ThemeManLocal;
  QebDebugPrintf(0, "ThemeMan::UnloadResources: %u %u\n", uFlags, uThemeHash);
  const uint32_t uEmpty = EmptyHash();
  const Datum* pTheme = nullptr;
  if (uThemeHash != uEmpty) {
    pTheme = FindGroup(uThemeHash, nullptr);
    // The unloading goes on after this report: tracks are stopped by number and need no
    // description.
    if (pTheme == nullptr) Report(__LINE__, "Could not find group uThemeHash");
  }
  if ((uFlags & kResource_Bundle) && LoadedHash(kResource_Bundle) != uEmpty) {
    const char* pszBundle = pTheme != nullptr ? ReadOptionalKey(pTheme, "BundleName") : nullptr;
    XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
    if (pszBundle == nullptr || pGrm == nullptr || FAILED(pGrm->UnloadBundle(pszBundle)))
      Report(__LINE__, "XSUCCEEDED(hRes)");
    // The slot is emptied even when the bundle could not be released, so the next load starts
    // afresh and does not try this unload again.
    LoadedHash(kResource_Bundle) = uEmpty;
  }
  if ((uFlags & kResource_Music) && LoadedHash(kResource_Music) != uEmpty) {
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTrack(0, 0);
    LoadedHash(kResource_Music) = uEmpty;
  }
  if ((uFlags & kResource_Ambient) && LoadedHash(kResource_Ambient) != uEmpty) {
    if (SoundMan* pSoundMan = SoundMan::GetInstance()) pSoundMan->Reset();
    // Without a description the group's name is unknown, and the empty text makes the code below
    // skip its release while the tracks still stop.
    const char* pszPhysicsGroup = pTheme != nullptr ? ReadKey(pTheme, "PhysicsSoundGroup") : "";
    if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
      pSound->StopMusicTrack(1, 0);
      pSound->StopMusicTrack(2, 0);
      if (pszPhysicsGroup[0] != '\0') pSound->UnloadAudioGroup(pszPhysicsGroup);
    }
    LoadedHash(kResource_Ambient) = uEmpty;
  }
}
