/*
 * Keeps a list of named release routines in order of registration and runs them backwards at
 * shutdown. Names are unique, which lets the lookups stop at the first match.
 */
#include "game/gui/GameGuiResources.h"

#include <string>
#include <vector>

namespace {

struct Resource {
  std::string strName;
  GameGuiResourceRelease pfnRelease;
  void* pContext;
};

// A function-local static is built on first use, so registering also works during static
// initialization.
std::vector<Resource>& Registry() {
  static std::vector<Resource> s_Resources;
  return s_Resources;
}

}  // namespace

bool RegisterGameGuiResource(const char* pszName, GameGuiResourceRelease pfnRelease, void* pContext) {
  // A null context is accepted and handed to the routine unchanged.
  if (!pszName || !*pszName || !pfnRelease || IsGameGuiResourceRegistered(pszName)) return false;
  Registry().push_back({pszName, pfnRelease, pContext});
  return true;
}

bool UnregisterGameGuiResource(const char* pszName) {
  if (!pszName) return false;
  std::vector<Resource>& resources = Registry();
  for (auto it = resources.begin(); it != resources.end(); ++it) {
    if (it->strName == pszName) {
      resources.erase(it);
      return true;
    }
  }
  return false;
}

bool IsGameGuiResourceRegistered(const char* pszName) {
  if (!pszName) return false;
  for (const Resource& resource : Registry())
    if (resource.strName == pszName) return true;
  return false;
}

uint32_t GetGameGuiResourceCount() { return static_cast<uint32_t>(Registry().size()); }

uint32_t ReleaseGameGuiResources() {
  // Taken out first: a routine may register or unregister while it runs.
  std::vector<Resource> resources;
  // The registry is empty from here on, so a routine that unregisters its own name just gets
  // false.
  resources.swap(Registry());
  uint32_t uReleased = 0;
  for (auto it = resources.rbegin(); it != resources.rend(); ++it) {
    it->pfnRelease(it->pContext);
    ++uReleased;
  }
  return uReleased;
}
