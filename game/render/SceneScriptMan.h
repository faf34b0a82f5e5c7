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
// the graphical resource manager, then puts back what SaveLayers recorded
// of the previous script's layers (a display reset makes a new script of
// the new size: the scene the game put into it carries over).
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/Service.h"
#include "qeb/xapp/XServiceClass.h"

class SceneScript;

class XContainer;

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
  // Reads another script file and adds what it declares to the installed
  // script (the world editor's passes and layers). E_FAIL, changing
  // nothing, without an installed script or a readable file; a definition
  // that does not parse stops the reading there.
  static HRESULT AddScriptFile(const char* pszPath);
  // The log line of a failed parse of the file into the script: the
  // definition that could not be read, or, for a text read whole, the
  // check of the whole script that failed.
  static void ReportParseFailure(const char* pszPath, const SceneScript& script);
  // Records the children of every layer's root of the render manager's
  // script (but the layer's own group), in order, one entry per layer (each child referenced until the
  // next SaveLayers: the old script lets go of them when the new one is
  // installed).
  void SaveLayers();
  uint32_t GetSavedLayerCount() const { return static_cast<uint32_t>(m_SavedLayers.size()); }
  // The size of the script file the last Load read (0 when none).
  uint32_t GetScriptSize() const { return m_uScriptSize; }
  uint32_t GetLoadCount() const { return m_uLoads; }

  uint32_t GetUpdateFlags() override { return kWantsLogicalUpdates; }

 private:
  struct SavedLayer {
    int32_t iLayerIndex = 0;
    std::vector<XContainer*> items;  // counted
  };
  void ClearSavedLayers();

  static inline SceneScriptMan* c_pTheInstance = nullptr;
  std::vector<SavedLayer> m_SavedLayers;
  uint32_t m_uScriptSize = 0;
  uint32_t m_uLoads = 0;
};
