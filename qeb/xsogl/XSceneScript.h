// The render manager's scene script, in the least form the world system
// needs: a list of scene layers named "pass:layer", found by name, each with
// its visibility. Parsing the scene-script language, passes, canvases and
// surfaces come with the displays work; until then nothing installs a
// script in the program, and code that needs one finds none.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One scene layer of the script. Its address is the layer's handle: it is
// stable for the life of the script.
struct XSceneLayer {
  std::string strName;  // "pass:layer"
  bool bVisible = true;
};

class XSceneScript {
 public:
  // Adds a layer (or finds the one of that name); null for an empty name.
  XSceneLayer* AddLayer(const char* pszName);
  // The layer of that exact name, or null.
  XSceneLayer* FindLayer(const char* pszName) const;
  uint32_t GetLayerCount() const { return static_cast<uint32_t>(m_Layers.size()); }
  // The index of the layer of that exact name, or -1.
  int32_t FindLayerIndex(const char* pszName) const;
  // The layer at an index, or null past the end.
  XSceneLayer* GetLayer(uint32_t uIndex) const { return uIndex < m_Layers.size() ? m_Layers[uIndex].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<XSceneLayer>> m_Layers;
};
