// The scene-script manager: loads the game's render scene script
// ("bootCommon:/Scripts/SceneScript.xss") for the render manager, carries
// the layers' contents across a reload after a display reset, and holds the
// game's table of scene layer names, by which every render service
// addresses the layers.
//
// An engine service made once at start-up under the engine's root task; it
// wants logical updates and has no per-frame work.
//
// Load reads, parses and installs the script with the render manager and
// the graphical resource manager. Keeping the layers' contents across a
// reload (SaveLayers) and the commands' drawing come with the drawn game:
// the commands are registered and draw nothing yet.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"

inline constexpr GUID CLSID_SceneScriptMan = {
    0xC250B87D, 0x8743, 0x4A88, {0xA4, 0x29, 0xA4, 0x0B, 0xCD, 0xC4, 0x85, 0x76}};

// The layer names the game uses (27), followed at index kSceneScriptPath by
// the scene script's path. The first kSceneWorldLayerCount are the world's
// layers, which the game application draws with its main camera.
inline constexpr uint32_t kSceneLayerNameCount = 27;
inline constexpr uint32_t kSceneWorldLayerCount = 13;
inline constexpr uint32_t kSceneScriptPath = 27;
extern const char* const SceneLayerNames[kSceneLayerNameCount + 1];

// The table's own entry equal to the name (exact, case-sensitive, layer
// names only), or null.
const char* FindSceneLayerName(const char* pszName);

class SceneScriptMan : public Service {
  QEB_DECLARE_CLASS_RECORD(SceneScriptMan, XServiceClass)

 public:
  SceneScriptMan();
  ~SceneScriptMan() override;

  static SceneScriptMan* GetInstance() { return c_pTheInstance; }

  // Reads the scene script, registers "ClearZ", "DisableActivePass",
  // "EnableAlphaWrite" and "DisableAlphaWrite", parses it and installs it.
  // S_OK; E_FAIL when the file is missing (reported "Scene script file
  // could not be found") or does not parse (reported "Scene script error -
  // see log for details"; the script is installed as parsed).
  HRESULT Load();
  // Records the children of every layer's root. This build has no layers:
  // the saved list is emptied and stays empty.
  void SaveLayers();
  uint32_t GetSavedLayerCount() const { return m_uSavedLayers; }
  // The size of the script file the last Load read (0 when none).
  uint32_t GetScriptSize() const { return m_uScriptSize; }
  uint32_t GetLoadCount() const { return m_uLoads; }

  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }

 private:
  static inline SceneScriptMan* c_pTheInstance = nullptr;
  uint32_t m_uSavedLayers = 0;
  uint32_t m_uScriptSize = 0;
  uint32_t m_uLoads = 0;
};
