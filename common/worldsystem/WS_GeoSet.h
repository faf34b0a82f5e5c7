// What makes one baked landscape layer drawable: the layer's shape in its
// forward-transparent scene layer, with the layer's programs
// ("Root.System.WSLandscapeV.Vert" and its partners), the world-view-
// projection and water-height uniforms, and the landscape geometry set
// (XLandscapeGeomSet) that the layer's geometry fills with one textured
// quad per stored cell. The engine draws the set with the cell textures,
// the damage target and the damaged-land texture.
//
// Create asks the graphical resource manager for a custom instance of the
// layer's resource ("WSLandscapeMID"...), whose instance callback (the
// shell registers WS_CreationCallbacks under CreateWSLayerBG,
// CreateWSLayerMID and CreateWSLayerFG) hands the instance's root group to
// the layer's callback here: the shape is built below it. The instance
// stands in the world's group of the layer's scene layer (WS_RenderData),
// which is the world's one way into the scene script's layers: what the
// world draws in a layer keeps its order there (the landscape before the
// girders) and follows a reloaded script. Main thread only.
#pragma once

#include <cstdint>

class WS_Geometry;
class XBlendModeGL;
class XCullFace;
class XDepthTest;
class XPsTextureReference;
class XContainer;
class XCustomInstance;
class XGroup;
class XLandscapeGeomSet;
class XPsProgReference;
class XPsShape;
class XPsShaderInstance;
class XUniformFloat;
class XUniformWorldViewProjectionMatrix;

class WS_GeoSet {
 public:
  WS_GeoSet();
  ~WS_GeoSet();
  WS_GeoSet(const WS_GeoSet&) = delete;
  WS_GeoSet& operator=(const WS_GeoSet&) = delete;

  // The layer's names: resource, scene layer, shape and programs.
  struct LayerNames {
    const char* pszResource;
    const char* pszSceneLayer;
    const char* pszCallback;
    const char* pszShape;
    const char* pszVertexProgram;
    const char* pszFragmentProgram;
  };
  // Null for a layer other than 1, 2 or 3.
  static const LayerNames* GetLayerNames(int32_t iBakedLayer);

  // Once: the custom instance of the parent's layer, built by its
  // callback, in the layer's scene layer. A layer other than 1 to 3 warns
  // and creates nothing; an instance that cannot be made (no resource
  // manager, no resource, a failed callback) is asserted and the layer is
  // not drawn. Always true.
  bool Create(WS_Geometry* pParent);
  // Builds the shader instance, the uniforms, the geometry set and the
  // named shape, and adds the shape to the container (a group).
  bool CreateLandscapeGeometry(XContainer* pInstance, const char* pszShapeName, const char* pszVertShaderName,
                               const char* pszFragShaderName);
  void Release();

  // The named geometry-creation callbacks: 0 on success, 1 on failure.
  static int32_t CreateWSLayerBG(XContainer* pInstance);
  static int32_t CreateWSLayerMID(XContainer* pInstance);
  static int32_t CreateWSLayerFG(XContainer* pInstance);

  bool IsCreated() const { return m_bCreated != 0; }
  WS_Geometry* GetParentGeometry() const { return m_pParentGeometry; }
  XLandscapeGeomSet* GetGeomSet() const { return m_pGeomSet; }
  XPsShape* GetShape() const { return m_pShape; }
  XPsShaderInstance* GetShaderInstance() const { return m_pShaderInstance; }
  XContainer* GetContainer() const { return m_pContainer; }
  XCustomInstance* GetInstance() const { return m_pInstance; }
  // The "waterHeight" uniform's value (0 before the geometry exists).
  void SetWaterHeight(float fValue);
  float GetWaterHeight() const;

 private:
  XCustomInstance* m_pInstance = nullptr;  // counted
  const char* m_pszSceneLayer = nullptr;    // where the instance stands
  int32_t m_bCreated = 0;
  WS_Geometry* m_pParentGeometry = nullptr;
  XContainer* m_pContainer = nullptr;  // counted
  XLandscapeGeomSet* m_pGeomSet = nullptr;
  XPsShape* m_pShape = nullptr;
  XPsShaderInstance* m_pShaderInstance = nullptr;
  XPsProgReference* m_pFragmentProgram = nullptr;
  XPsProgReference* m_pVertexProgram = nullptr;
  XUniformWorldViewProjectionMatrix* m_pModelViewProj = nullptr;
  XUniformFloat* m_pWaterHeight = nullptr;
  // The instance's render states and the damaged land's sampler (the
  // landscape set's draw binds the "DamagedLand" texture to it by name).
  XCullFace* m_pCullFace = nullptr;
  XDepthTest* m_pDepthTest = nullptr;
  XBlendModeGL* m_pBlendMode = nullptr;
  XPsTextureReference* m_pDamagedLandSampler = nullptr;
};
