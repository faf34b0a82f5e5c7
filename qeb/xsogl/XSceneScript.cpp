/*
 * Adds and finds scene layers by a linear search for the exact name, so names stay unique and an
 * index follows the order of adding.
 */
#include "qeb/xsogl/XSceneScript.h"

XSceneLayer* XSceneScript::AddLayer(const char* pszName) {
  if (!pszName || !pszName[0]) return nullptr;
  if (XSceneLayer* pFound = FindLayer(pszName)) return pFound;
  auto pLayer = std::make_unique<XSceneLayer>();
  pLayer->strName = pszName;
  // Growth of the vector moves the owning pointers, not the layers, so addresses given out earlier
  // still hold.
  m_Layers.push_back(std::move(pLayer));
  return m_Layers.back().get();
}

XSceneLayer* XSceneScript::FindLayer(const char* pszName) const {
  if (!pszName) return nullptr;
  for (const auto& pLayer : m_Layers)
    if (pLayer->strName == pszName) return pLayer.get();
  return nullptr;
}

int32_t XSceneScript::FindLayerIndex(const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Layers.size(); ++i)
    if (m_Layers[i]->strName == pszName) return static_cast<int32_t>(i);
  return -1;
}
