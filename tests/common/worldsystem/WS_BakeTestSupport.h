// A level for the bake: the world system in the runtime mode, the world
// resource manager with texture resources whose pictures the test makes,
// and the picture reader that hands them to the bake target.
#pragma once

#include <map>
#include <string>

#include "common/eventsystem/XID.h"
#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_SGNodePrefabBuilding.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_System.h"

namespace baketest {

// Pictures by file name.
inline std::map<std::string, WS_BakeTarget::Picture>& Pictures() {
  static std::map<std::string, WS_BakeTarget::Picture> pictures;
  return pictures;
}
inline bool ReadPicture(const WSRM_Texture& texture, WS_BakeTarget::Picture& rPicture) {
  const auto it = Pictures().find(texture.GetRelativePath().c_str());
  if (it == Pictures().end()) return false;
  rPicture = it->second;
  return true;
}
// A w x h picture of one colour; columns from iClearFrom on are transparent.
inline WS_BakeTarget::Picture MakePicture(uint32_t w, uint32_t h, const uint8_t rgba[4], uint32_t uClearFrom = ~0u) {
  WS_BakeTarget::Picture p{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) p.pixels[(y * w + x) * 4 + k] = x < uClearFrom ? rgba[k] : 0;
  return p;
}

class Level {
 public:
  Level() {
    m_pWorld = WS_System::GetInstance();
    m_pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
    m_pResources = WSRM_System::GetInstance();
    m_pResources->InitialiseTables(2, "/base", false, false);
    WS_BakeTarget::SetPictureReader(&ReadPicture);
  }
  ~Level() {
    WS_BakeTarget::SetPictureReader(nullptr);
    Pictures().clear();
    WS_System::DestroyInstance();
    WSRM_System::DestroyInstance();
  }
  // A texture resource of the picture; its id.
  XID AddTexture(const std::string& strName, const WS_BakeTarget::Picture& picture) {
    Pictures()[strName] = picture;
    WSRM_Resource* pResource =
        m_pResources->CreateResource(XID(RM_TYPE_TEXTURE, ++m_uNextTexture).ToU32(), strName.c_str());
    return pResource ? pResource->GetID() : XID();
  }
  // A texture node of the graph at (x, y) on the tier.
  static WS_SGNodeTexture* AddTextureNode(WS_SceneGraph& graph, XID texture, float x, float y, int32_t iTier,
                                          bool bIndestructible = false) {
    auto* pNode =
        static_cast<WS_SGNodeTexture*>(graph.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
    pNode->SetResID(texture);
    pNode->SetPosition2D(x, y);
    pNode->SetTier(iTier);
    pNode->SetIndestructible(bIndestructible);
    return pNode;
  }
  // A building at (x, y) whose root holds one middle texture at its centre
  // and, when given, a background one under it (the background layer
  // carries the building's id in a baked file).
  WS_SGNodePrefabBuilding* AddBuilding(XID texture, float x, float y, XID background = XID()) {
    auto* pBuilding = static_cast<WS_SGNodePrefabBuilding*>(
        Graph().CreateNode(WS_TYPE_NODE_PREFAB_BUILDING, XID(), XID(), true, true));
    WS_SceneGraph& local = pBuilding->GetLocalSceneGraph();
    local.Initialise();
    WS_SGNodeBase* pRoot = local.CreateNode(WS_TYPE_NODE_ROOT, XID(), XID(), true, true);
    pRoot->SetAllowVehicleSpawns(true);
    WS_SGNodeTexture* pWall = AddTextureNode(local, texture, 0.0f, 0.0f, WS_TIER_MID);
    pWall->SetParent(pRoot, true);
    // The wall's size as its picture gives it, so that the building is
    // placed about the wall's centre.
    const auto it = Pictures().find(m_pResources->GetManager(RM_TYPE_TEXTURE).GetByID(texture.ToU32())->GetRelativePath().c_str());
    const float fHalfW = static_cast<float>(it->second.uWidth) / 2.0f, fHalfH = static_cast<float>(it->second.uHeight) / 2.0f;
    pWall->SetLocalRect({-fHalfW, fHalfH, fHalfW, -fHalfH});
    if (background.IsValid()) {
      WS_SGNodeTexture* pBack = AddTextureNode(local, background, 0.0f, 0.0f, WS_TIER_BG);
      pBack->SetParent(pRoot, true);
      pBack->SetLocalRect({-fHalfW, fHalfH, fHalfW, -fHalfH});
    }
    pBuilding->SetPosition2D(x, y);
    return pBuilding;
  }
  WS_SceneGraph& Graph() { return m_pWorld->GetLevelSceneGraph(); }
  void Update() {
    const uint32_t uFlags = 0;
    Graph().UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  WS_System* m_pWorld = nullptr;
  WSRM_System* m_pResources = nullptr;
  uint16_t m_uNextTexture = 0;
};

}  // namespace baketest
