/*
 * Keeps a process-wide table of named sets of entry points and hands them out in the style of a
 * dynamic library: register, load by name, look up a procedure, free. The registry behind these
 * calls is guarded by its own mutex. A separate function derives a language value from the
 * keyboard layout named in the environment.
 */
#include "sys/lighting/SysLighting.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace sys {

struct LightingLibrary {
  const LightingEntryPoints* pEntryPoints = nullptr;
};

namespace {

struct LightingRegistry {
  std::mutex mutex;
  std::map<std::u16string, const LightingEntryPoints*> libraries;
  // Counts open handles, not names: loading one library twice gives 2.
  int32_t iLoaded = 0;
};

// Built on first use, so registration also works from the initializer of another static object.
LightingRegistry& SysLightingRegistry() {
  static LightingRegistry registry;
  return registry;
}

}  // namespace

LightingLibrary* LoadLightingLibrary(const std::u16string& strName) {
  LightingRegistry& registry = SysLightingRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto it = registry.libraries.find(strName);
  if (it == registry.libraries.end()) return nullptr;
  ++registry.iLoaded;
  // The handle keeps the entry-point pointer itself, so unregistering the name later does not
  // change it. The structure pointed to must live as long as the handle is used.
  return new LightingLibrary{it->second};
}

void FreeLightingLibrary(LightingLibrary* pLibrary) {
  if (pLibrary == nullptr) return;
  LightingRegistry& registry = SysLightingRegistry();
  {
    std::lock_guard<std::mutex> lock(registry.mutex);
    --registry.iLoaded;
  }
  delete pLibrary;
}

void* GetLightingProc(LightingLibrary* pLibrary, const char* pszName) {
  if (pLibrary == nullptr || pLibrary->pEntryPoints == nullptr || pszName == nullptr) return nullptr;
  const LightingEntryPoints& e = *pLibrary->pEntryPoints;
  struct Entry {
    const char* pszName;
    void* pProc;
  };
  const Entry entries[] = {
      {"Init", reinterpret_cast<void*>(e.Init)},
      {"UnInit", reinterpret_cast<void*>(e.UnInit)},
      {"CreateEffect", reinterpret_cast<void*>(e.CreateEffect)},
      {"CreateKeyboardEffect", reinterpret_cast<void*>(e.CreateKeyboardEffect)},
      {"CreateMouseEffect", reinterpret_cast<void*>(e.CreateMouseEffect)},
      {"CreateHeadsetEffect", reinterpret_cast<void*>(e.CreateHeadsetEffect)},
      {"CreateMousepadEffect", reinterpret_cast<void*>(e.CreateMousepadEffect)},
      {"CreateKeypadEffect", reinterpret_cast<void*>(e.CreateKeypadEffect)},
      {"SetEffect", reinterpret_cast<void*>(e.SetEffect)},
      {"DeleteEffect", reinterpret_cast<void*>(e.DeleteEffect)},
      {"QueryDevice", reinterpret_cast<void*>(e.QueryDevice)},
  };
  // The match is exact, case included. An entry the library left null returns null, the same as an
  // unknown name.
  for (const Entry& entry : entries)
    if (std::strcmp(entry.pszName, pszName) == 0) return entry.pProc;
  return nullptr;
}

void RegisterLightingLibrary(const std::u16string& strName, const LightingEntryPoints* pEntryPoints) {
  LightingRegistry& registry = SysLightingRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // Null removes the name, and removing an unknown name does nothing. Registering a known name
  // again replaces its pointer for later loads.
  if (pEntryPoints == nullptr)
    registry.libraries.erase(strName);
  else
    registry.libraries[strName] = pEntryPoints;
}

int32_t GetLoadedLightingLibraryCount() {
  LightingRegistry& registry = SysLightingRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.iLoaded;
}

uint16_t GetKeyboardLayoutLanguage() {
  const char* pszLayout = std::getenv("XKB_DEFAULT_LAYOUT");
  if (pszLayout == nullptr || *pszLayout == '\0') return 0x0409;
  // A list of layouts ("us,de") starts with the active one.
  const std::string strFirst(pszLayout, std::strcspn(pszLayout, ","));
  // The whole first name must match: "de,us" gives "de" and 0x0407, while ",us" gives an empty
  // name and ends at 0x0000.
  if (strFirst == "us") return 0x0409;
  if (strFirst == "jp") return 0x0411;
  if (strFirst == "gb") return 0x0809;
  if (strFirst == "de") return 0x0407;
  if (strFirst == "fr") return 0x040C;
  return 0x0000;  // some other language
}

}  // namespace sys
