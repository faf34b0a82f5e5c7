// The cull-and-sort action: the first half of drawing a frame. Applied to a
// scene graph it walks it once, keeping the current world matrix and the
// distance band as it descends, skips hidden groups, and files every shape
// as an item (sort key, shape, world-matrix entry) into the bin of the
// shape's geometry class (0 opaque, 1 transparent). The owner then flags
// the bins it wants, gives them cameras and asks for the draw list: the
// flagged bins from lowest to highest, each sorted by its own mode, written
// as a flat display list of projection, view and world-matrix entries and
// shapes, each state entry only when it changes.
//
// Skins bring their skeletons' bones up to date as they are met and skinned
// shapes their palettes, once per frame stamp; active particle effects are
// placed and updated, and their particle shapes filed after the walk.
// Selectors and levels of detail choose the children visited; a detail
// switch gives each child a distance band (the item is drawn only while its
// depth lies in the band); a platform shape whose pass tag is not the pass
// filter is dropped.
//
// Lights: every enabled XPsLight met files a light record (the light and
// its world matrix) into the frame's light list, which the owner hands to
// the draw action; a light scope hung under a group is in force for the
// shapes below it, and the draw list carries the scope before the first
// shape of each run that has another scope than the shape before.
//
// Bins, items and matrix entries are kept from frame to frame and rewound
// by Reset, so a steady scene allocates nothing while it is drawn. Pooled
// entries are restamped when the container classes' ids change.
// Render thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XDrawAction.h"

class IXCamera;
class XContainer;
class XDisplayList;
class XLightScope;
class XPsLight;
class XMatrixEntry;
class XNode;
class XShape;

class XCullSortAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  static constexpr uint32_t kGeomClassCount = 2;
  // Room each bin keeps for a frame's items.
  static constexpr uint32_t kBinItemReserve = 16;
  // Bin sort modes.
  enum SortMode : uint32_t {
    kSortByKey = 0,
    kSortBackToFront = 1,  // depth ascending
    kSortFrontToBack = 2,  // depth descending
    kSortNone = 3,         // submission order
    kSortOff = 4,          // the bin takes nothing
  };

  XCullSortAction();
  ~XCullSortAction() override;
  XCullSortAction(const XCullSortAction&) = delete;
  XCullSortAction& operator=(const XCullSortAction&) = delete;

  // Resets the traversal state (identity matrix, no band, no pass filter)
  // and starts the pass's display lists again at the first, then walks.
  // Items accumulate over every Apply until Reset.
  HRESULT Apply(XContainer* pRoot) override;

  // Bins. New bins sort by key, hold no items and no camera, and are not
  // flagged; SetBinCount also clears the flags.
  void SetBinCount(uint32_t uCount);
  uint32_t GetBinCount() const { return static_cast<uint32_t>(m_ShapeBinList.size()); }
  // "nBin < m_ShapeBinList.size()" past the bins.
  void SetBinSortMode(uint32_t uBin, uint32_t uMode);
  uint32_t GetBinSortMode(uint32_t uBin) const {
    return uBin < m_ShapeBinList.size() ? m_ShapeBinList[uBin].uMode : 0;
  }
  // "eClass < kGeomClassCount" for a class past the table.
  void SetGeomClassBin(uint32_t uClass, uint32_t uBin);
  uint32_t GetGeomClassBin(uint32_t uClass) const {
    return uClass < kGeomClassCount ? m_ClassBins[uClass] : 0;
  }
  // The frame's items filed in a bin (0 past the bins), and the shape of
  // item i in the bin's present order (null past its items).
  uint32_t GetBinItemCount(uint32_t uBin) const {
    return uBin < m_ShapeBinList.size() ? static_cast<uint32_t>(m_ShapeBinList[uBin].items.size()) : 0;
  }
  XNode* GetBinItem(uint32_t uBin, uint32_t uItem) const;
  // The camera whose view gives the bin's depths and whose matrices go into
  // the draw list (one reference held); E_FAIL past the bins.
  HRESULT SetBinCamera(uint32_t uBin, IXCamera* pCamera);
  HRESULT SetBinsCamera(uint32_t uBinA, uint32_t uBinB, IXCamera* pCamera);
  IXCamera* GetBinCamera(uint32_t uBin) const;

  // The per-frame reset: every bin's items, the matrix entries, the light
  // records and the light scopes in use go, the sorted cameras are
  // forgotten; the bins, their modes, cameras and flags and the class
  // routing stay.
  void Reset();
  void SetTime(float fTime) { m_fTime = fTime; }
  float GetTime() const { return m_fTime; }
  // The frame stamp: skins and skinned shapes bring their bones and
  // palettes up to date once per stamp value.
  void SetFrameStamp(uint32_t uStamp) { m_uFrameStamp = uStamp; }
  uint32_t GetFrameStamp() const { return m_uFrameStamp; }
  // The owner names the layer it is about to cull; the walk does not
  // depend on it, so the name is not kept.
  void SetName(const char* /*pszName*/) {}
  // The light records filed since the last Reset, in traversal order.
  XDrawLightList* GetLightRecords() { return &m_LightRecords; }
  // The light scopes the frame's items refer to: entry 0 is the empty scope
  // of shapes under no scope (made by the first Reset); a scope is appended
  // whenever a filed shape has another scope than the shape filed before.
  // At most kMaxLightSets entries (an item keeps the index in 15 bits).
  static constexpr uint32_t kMaxLightSets = 1u << 15;
  uint32_t GetLightSetCount() const { return static_cast<uint32_t>(m_Lights.size()); }
  XLightScope* GetLightSet(uint32_t uIndex) const { return uIndex < m_Lights.size() ? m_Lights[uIndex] : nullptr; }
  XLightScope* GetNoLightSet() const { return m_pNoLightSet; }
  // Shapes whose world matrix has (almost) no volume are dropped; a null
  // pointer changes nothing.
  HRESULT SetCullZeroScale(const bool* pOn) {
    if (pOn) m_bCullZeroScale = *pOn;
    return 0;
  }
  HRESULT SetCullZeroScale(bool bOn) { return SetCullZeroScale(&bOn); }
  // A platform shape whose pass tag and this filter are both non-zero and
  // differ is not filed. Apply clears it; what the walk calls may set it.
  HRESULT SetPassFilter(uint32_t uFilter) {
    m_uPassFilter = uFilter;
    return 0;
  }
  void GetPassFilter(uint32_t* pOut) const {
    if (pOut) *pOut = m_uPassFilter;
  }
  // Non-zero: every depth is this value.
  void SetFixedDepth(float fDepth) { m_fFixedDepth = fDepth; }
  float GetFixedDepth() const { return m_fFixedDepth; }

  // Output selection: a flag byte per bin, the count of flags set and the
  // lowest and highest bin set (widened even by a zero flag). Only the
  // non-zero bins of that range are sorted and output.
  // "nBin<m_MaxNumberOfFlaggableScenes" past the bins, "binA<binB" for a
  // pair that is not in increasing order.
  void ClearSceneFlags();
  void SetSceneFlag(uint32_t uBin, uint8_t uFlag);
  void SetSceneFlags(uint32_t uBinA, uint32_t uBinB, uint8_t uFlag);
  bool IsBinFlagged(uint32_t uBin) const { return uBin < m_Flags.size() && m_Flags[uBin] != 0; }
  // Sorts the flagged bins and writes them into the pass's next display
  // list, which it returns (the action keeps it; valid until it is filled
  // again). A flagged bin that holds items but has no camera is left out,
  // reported once per call.
  XDisplayList* SortBins();
  // Display lists a pass fills one after another (one at construction):
  // "uMaxDisplayLists > 0"; appends uMaxDisplayLists - 1 lists.
  void SetMaxDisplayLists(uint32_t uMaxDisplayLists);
  uint32_t GetDisplayListCount() const { return static_cast<uint32_t>(m_ResultsList.size()); }
  // World-matrix entries made since the last Reset.
  uint32_t GetMatrixEntryCount() const { return m_uMatrixUsed; }

  // The traversal's part, for the action's methods.
  struct Band {
    bool bActive = false;
    float fMin = -1.0e38f;
    float fMax = 1.0e38f;
  };
  const XMatrix4f* m_pCurrentMatrix = &XMatrix4f::c_Identity;
  uint32_t m_uMatrixStamp = 0;
  uint32_t m_uSortKey = 0;
  Band m_Band;
  XLightScope* m_pCurrentLightSet = nullptr;  // the scope in force; the empty scope outside any
  // Particle shapes of active effects are held back during the walk and
  // filed at its end, grouped by the sort key they were met with (first
  // appearance first) into the bin of geometry class 0. At most
  // kMaxParticleShapes per walk: the ones past it are reported and dropped.
  static constexpr uint32_t kMaxParticleShapes = 1000;
  void HoldParticleShape(XShape* pShape);
  uint32_t GetHeldParticleShapeCount() const { return m_uNextParticle; }
  // Skins: while set, skins update their skeletons (a frozen group clears
  // it for its subtree); the skeleton last brought up to date this pass.
  bool m_bSkinUpdate = true;
  XContainer* m_pLastSkeleton = nullptr;
  // Files a drawn node (a shape, or a particle emitter) in the bin.
  void AddShapeToBin(uint32_t uBin, XNode* pNode);
  // A light record of the light under the current world matrix.
  void FileLight(XPsLight* pLight);

 private:
  struct Item {
    uint32_t uKey;
    XNode* pShape;  // not counted: the scene keeps it until the frame is drawn
    float fDepth;
    uint32_t uMatrix;
    uint16_t uLightSet;
    Band band;
  };
  struct Bin {
    std::vector<Item> items;
    uint32_t uMode = kSortByKey;
    uint32_t uAppliedMode = kSortNone;
    IXCamera* pCamera = nullptr;        // counted
    IXCamera* pSortedCamera = nullptr;  // counted
  };
  void ComputeDepths(Bin& rBin, bool bRangedOnly);
  void PutSceneFlag(uint32_t uBin, uint8_t uFlag);
  // The results list's first display list, made on first use.
  bool EnsureResultsList();
  XDisplayList* NextDisplayList();
  // The entries of the three pools take the current ids of their classes.
  void RestampPools();
  friend class XCullSortActionEvents;
  static constexpr uint32_t kMatrixEntryBlock = 512;
  static constexpr uint32_t kCameraEntryBlock = 32;
  // Appends a block of pre-built entries; false when none could be made.
  static bool GrowPool(std::vector<XMatrixEntry*>& rPool, const QebClass* pClass);
  XMatrixEntry* NextEntry(std::vector<XMatrixEntry*>& rPool, uint32_t& rUsed, const QebClass* pClass);
  static void Hold(IXCamera*& rSlot, IXCamera* pCamera);
  // The empty scope made on first use; the scopes in use rewound to it.
  void RewindLightSets();
  // Files the held particle shapes (the end of every walk).
  void FileParticleShapes();
  struct ParticleRecord {
    XShape* pShape;  // not counted
    uint32_t uKey;
    bool bDone;
  };
  std::vector<ParticleRecord> m_ParticleShapes;  // kMaxParticleShapes, made once
  uint32_t m_uNextParticle = 0;

  std::vector<Bin> m_ShapeBinList;
  uint32_t m_ClassBins[kGeomClassCount] = {0, 1};
  std::vector<uint8_t> m_Flags;
  uint32_t m_uFlagLow = 0;
  uint32_t m_uFlagHigh = 0;
  uint32_t m_uFlagCount = 0;
  // Pre-built entries (one reference each), rewound by Reset.
  std::vector<XMatrixEntry*> m_MatrixPool;
  uint32_t m_uMatrixUsed = 0;
  uint32_t m_uEmittedStamp = 0xFFFFFFFFu;
  std::vector<XMatrixEntry*> m_ProjectionPool;
  uint32_t m_uProjectionUsed = 0;
  std::vector<XMatrixEntry*> m_ViewPool;
  uint32_t m_uViewUsed = 0;
  std::vector<XDisplayList*> m_ResultsList;  // counted
  uint32_t m_uNextDisplayListIndex = 0;
  uint32_t m_uPassFilter = 0;
  XDrawLightList m_LightRecords;
  // Light scopes in use (not counted: the scene keeps them until the frame
  // is drawn), entry 0 the empty scope, which is held.
  std::vector<XLightScope*> m_Lights;
  uint16_t m_uLightIndex = 0;
  XLightScope* m_pNoLightSet = nullptr;
  float m_fTime = 0.0f;
  float m_fFixedDepth = 0.0f;
  uint32_t m_uFrameStamp = 0;
  bool m_bCullZeroScale = false;
};

// Puts the action's binding list into the component registry (once).
void XS_RegisterCullSortMethods();

// The object as a display list: null for null, and (reported
// "pObj->GetClass()->IsKindOf(&T::c_class)") for an object of another class.
XDisplayList* QebCastToDisplayList(XContainer* pObj);
