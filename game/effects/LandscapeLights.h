// LandscapeLights: lights the level with the point lights of a mesh of
// their own. Start shows the mesh on "Main:Landscape" and hands every light
// node of its instance to the four lit layers ("Main:Landscape",
// "Main:Zarns", "Main:FrontZarns", "MainBack:Background", in that order);
// Stop takes every light off those layers again. One instance at a time;
// drawing only (the lights never reach the game's logic).
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xbase/QebPtr.h"

class BaseMesh;
class XContainer;

inline constexpr GUID CLSID_LandscapeLights = {
    0x64822713, 0xCF1C, 0x4360, {0xBF, 0x9C, 0x5C, 0x66, 0x22, 0xD6, 0x74, 0xB4}};

class LandscapeLights : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(LandscapeLights, XEntityClass)

 public:
  static constexpr const char* kMeshLayer = "Main:Landscape";
  static constexpr const char* kClip = "LandscapeLightsAnimClip";
  static constexpr uint32_t kLitLayerCount = 4;
  static const char* const kLitLayers[kLitLayerCount];

  LandscapeLights();
  ~LandscapeLights() override;
  static LandscapeLights* GetInstance() { return c_pTheInstance; }

  void Initialize() override {}

  // Stops, then shows the mesh of the resource and lights the layers with
  // its light nodes.
  void Start(const char* pszMeshName);
  // The mesh's instance made again and let go; every light off the four
  // layers (those others added too).
  void Stop();
  // The clip's id looked up again.
  void Restart();

  BaseMesh* GetMesh() const { return m_pMesh.Get(); }
  int32_t GetClipId() const { return m_iClipId; }
  // Lights the last Start handed to each layer.
  uint32_t GetLightsHanded() const { return m_uLightsHanded; }

 private:
  void AddLightsBelow(XContainer* pNode, uint32_t uDepth);

  static inline LandscapeLights* c_pTheInstance = nullptr;

  QebPtr<BaseMesh> m_pMesh;
  int32_t m_iClipId = -1;
  uint32_t m_uLightsHanded = 0;
};
