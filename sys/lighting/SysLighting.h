// Device-lighting libraries: lit keyboards, mice and mouse pads are driven
// through a vendor library that the game loads by name at run time, looks
// its entry points up by name, and releases again.
//
// This platform has no vendor lighting library, so LoadLightingLibrary
// answers null unless a device layer registered one under that name; the
// game then runs without lighting, exactly as on a machine without the
// vendor's software. Tests register a recording library to drive the
// lighting manager end to end.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

// The entry points a lighting library may export. Every pointer may be null
// (the entry point is missing). Results are 0 on success.
struct LightingEntryPoints {
  int32_t (*Init)() = nullptr;
  int32_t (*UnInit)() = nullptr;
  // A device effect by device id.
  int32_t (*CreateEffect)(const void* pDeviceId, int32_t iType, const void* pData, void* pEffectId) = nullptr;
  // Device-class effects: the type and its data; pEffectId null sends the
  // effect at once instead of storing it.
  int32_t (*CreateKeyboardEffect)(int32_t iType, const void* pData, void* pEffectId) = nullptr;
  int32_t (*CreateMouseEffect)(int32_t iType, const void* pData, void* pEffectId) = nullptr;
  int32_t (*CreateHeadsetEffect)(int32_t iType, const void* pData, void* pEffectId) = nullptr;
  int32_t (*CreateMousepadEffect)(int32_t iType, const void* pData, void* pEffectId) = nullptr;
  int32_t (*CreateKeypadEffect)(int32_t iType, const void* pData, void* pEffectId) = nullptr;
  int32_t (*SetEffect)(const void* pEffectId) = nullptr;
  int32_t (*DeleteEffect)(const void* pEffectId) = nullptr;
  int32_t (*QueryDevice)(const void* pDeviceId, void* pInfo) = nullptr;
};

struct LightingLibrary;

// Loads the library of that name (the name is compared exactly); null when
// none is installed. Each successful load must be matched by a release.
LightingLibrary* LoadLightingLibrary(const std::u16string& strName);
void FreeLightingLibrary(LightingLibrary* pLibrary);
// An entry point by its exported name ("Init", "CreateKeyboardEffect", ...);
// null when the library does not export it or the name is unknown.
void* GetLightingProc(LightingLibrary* pLibrary, const char* pszName);

// Makes a library loadable under a name (null entry points remove it). The
// entry-point table must outlive its registration.
void RegisterLightingLibrary(const std::u16string& strName, const LightingEntryPoints* pEntryPoints);
// Loads not yet released, for checks at shutdown.
int32_t GetLoadedLightingLibraryCount();

// The language of the active keyboard layout as a Windows-style language id
// (0x0409 US English, 0x0411 Japanese), which decides where a lighting
// keyboard has some keys. The layout is the one the input layer starts
// with: XKB_DEFAULT_LAYOUT, else "us".
uint16_t GetKeyboardLayoutLanguage();

}  // namespace sys
