// The scene-script manager: loads the game's render scene script
// ("bootCommon:/Scripts/SceneScript.xss") for the render manager, carries
// the layers' contents across a reload after a display reset, and holds the
// game's table of scene layer names, by which every render service
// addresses the layers.
//
// An engine service made once at start-up under the engine's root task; it
// wants logical updates and has no per-frame work.
//
// This build's render manager has no scene-script language: Load reads the
// script file and reports that it cannot be parsed or installed, and there
// are no layers whose contents SaveLayers could keep.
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

  // Reads the scene script and installs it; then gives the saved layer
  // contents back. S_OK when installed; E_FAIL when the file is missing
  // (reported "Scene script file could not be found"); E_NOTIMPL when it
  // was read but this build cannot parse it.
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
