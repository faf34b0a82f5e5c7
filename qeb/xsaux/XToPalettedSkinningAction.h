// XToPalettedSkinningAction replaces the dense per-vertex bone weights of
// skinned geometry by a bone palette form: each vertex keeps only its
// largest few weights, renormalised, each beside its bone's number. In the
// normal mode an XPaletteWeightSet takes the place of the geometry's
// XWeightSet; in the packed mode the geometry is rebuilt as a console
// skinned set whose vertices carry two palette registers and two 4.12
// fixed-point weights, with the palette stored in the set.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XGeoSet;
class XPaletteWeightSet;
class XWeightSet;

inline constexpr GUID CLSID_XToPalettedSkinningAction = {
    0xDD885BA5, 0xE6C1, 0x4F6D, {0xA8, 0xED, 0x83, 0xA5, 0xC7, 0x4D, 0x31, 0x6B}};

class XToPalettedSkinningAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The 8-bit palette indices and the bone table address at most this many.
  static constexpr uint32_t kMaxBones = 256;
  // The first vertex register of the palette; each bone takes four.
  static constexpr uint32_t kFirstPaletteRegister = 29;
  static constexpr uint16_t kUnusedBone = 0xFFFF;

  ~XToPalettedSkinningAction() override;

  HRESULT SetAttachedObject(IXUnknown* pObject);
  IXUnknown* GetAttachedObject() const { return m_pAttachedObject; }
  HRESULT SetMaxWeights(uint32_t uMax) {
    m_uMaxWeights = uMax;
    return S_OK;
  }
  uint32_t GetMaxWeights() const { return m_uMaxWeights; }
  HRESULT SetPadWeights(bool bPad) {
    m_bPadToMax = bPad;
    return S_OK;
  }
  HRESULT SetPackedMode(bool bPacked) {
    m_bPackedMode = bPacked;
    return S_OK;
  }

  // Weights kept per vertex for a set of W weights per vertex.
  uint32_t KeptWeights(uint32_t uWeightCount) const;
  // Converts one exact XWeightSet into the current weight result (and, in
  // packed mode, the packed outputs); false when the set is refused.
  bool ConvertWeights(XWeightSet* pSet);
  void ReleaseWeightResult();
  void ReleasePackedGeometry();

  IXUnknown* m_pAttachedObject = nullptr;          // counted; the caller's
  XPaletteWeightSet* m_pWeightResult = nullptr;    // counted
  XGeoSet* m_pPackedGeometry = nullptr;            // counted
  uint32_t m_uMaxWeights = 4;
  int16_t* m_pPackedTexCoords = nullptr;           // 4 per vertex, while a packed set is built
  float* m_pPackedCoords = nullptr;                // 4 per vertex, while a packed set is built
  uint32_t m_uPackedVertexCount = 0;               // vertices the two outputs hold
  uint16_t m_aBoneTable[kMaxBones] = {};
  uint32_t m_uPaletteSize = 0;
  bool m_bPackedMode = false;
  bool m_bPadToMax = false;
};

void XSAux_RegisterPalettedSkinningMethods();
