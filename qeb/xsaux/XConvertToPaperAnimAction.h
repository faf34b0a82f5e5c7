// XConvertToPaperAnimAction turns a mesh of flat textured pieces into the
// node part of a flip-book (paper-clip) library: every texture image of the
// graph is packed into one texture page, every animated group becomes one
// paper node (its first shape's triangles, de-indexed, with texture
// coordinates), and the library, with its shader, is registered in the
// object's graph set as "PaperClipLibrary", ready for its clips.
//
// The conversion visits the graph three times (pass 0 prepares images,
// pass 1 gathers them, pass 2 builds the nodes); the node methods report
// what they meet through CollectImage, NoteGroup and NoteShape. Every table
// has a fixed size and a surplus is reported and refused, never written.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class IXGraphSet;
class XGroup;
class XImage;
class XPaperClipLibrary;
class XShape;

inline constexpr GUID CLSID_XConvertToPaperAnimAction = {
    0xB931FE18, 0x89EB, 0x492B, {0xA4, 0x79, 0xDE, 0x87, 0x16, 0xAA, 0x34, 0x48}};

class XConvertToPaperAnimAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  static constexpr uint32_t kMaxImages = 32;
  static constexpr uint32_t kMaxSubTextures = 32;
  static constexpr uint32_t kMaxNodeEntries = 75;
  static constexpr uint32_t kMaxEntryImages = 8;
  // The occupancy map is width x height bytes: pages are capped.
  static constexpr uint32_t kMaxPageSize = 4096;

  // Top-left corner of the bordered block in the page; the image is one of
  // the held images (not counted again).
  struct SubTexture {
    uint32_t x = 0;
    uint32_t y = 0;
    XImage* pImage = nullptr;
  };
  struct TexturePage {
    uint32_t Width = 64;
    uint32_t Height = 128;
    uint32_t NumSubTextures = 0;
    SubTexture aSubTextures[kMaxSubTextures];
  };
  // One future paper node; every reference is counted.
  struct NodeEntry {
    XGroup* pGroup = nullptr;
    XShape* pShape = nullptr;  // null for a locator
    uint32_t uImageCount = 0;
    XImage* apImages[kMaxEntryImages] = {};
  };
  // How the conversion visits its target in each pass.
  using TargetVisit = HRESULT (*)(XConvertToPaperAnimAction* pAction, XContainer* pTarget, void* pContext);

  ~XConvertToPaperAnimAction() override;

  // Runs the whole conversion on the object through the action's methods.
  HRESULT Apply(XContainer* pCtr) override;
  // Remembers the object as the target.
  HRESULT Start(XContainer* pCtr) override;
  HRESULT Finish(XContainer*) override { return S_OK; }

  // Sizes above kMaxPageSize are reported and capped.
  void SetPageWidth(uint32_t uWidth);
  void SetPageHeight(uint32_t uHeight);
  void SetBorder(uint32_t uBorder) { m_uBorder = uBorder; }
  void SetGraphSet(IXGraphSet* pGraphSet);

  // What the node methods report. An R8G8B8 image is widened in place in
  // every pass; pass 1 holds each distinct name once, pass 2 files the image
  // under the current entry.
  void CollectImage(XImage* pImage);
  // Pass 2: a group whose name holds "locator" (any case) becomes a node
  // entry of its own; any other group becomes the current group.
  void NoteGroup(XGroup* pGroup);
  // Pass 2: the first shape under the current group makes its node entry.
  void NoteShape(XShape* pShape);
  // The conversion: the three passes over the target (each through the
  // visit), packing, the page, the nodes, the shader and the registration.
  // A second conversion by the same object starts afresh.
  HRESULT Convert(XContainer* pTarget, TargetVisit pfnVisit, void* pContext);

  uint32_t GetPass() const { return m_uPass; }
  uint32_t GetBorder() const { return m_uBorder; }
  const TexturePage& GetTexturePage() const { return m_TexturePage; }
  XImage* GetPageImage() const { return m_pPageImage; }
  uint32_t GetNumImages() const { return m_NumImages; }
  XImage* GetImage(uint32_t i) const { return i < m_NumImages ? m_apImages[i] : nullptr; }
  uint32_t GetEntryCount() const { return m_uEntryCount; }
  const NodeEntry& GetEntry(uint32_t i) const { return m_aEntries[i]; }
  uint32_t GetAxis() const { return m_uAxis; }
  XPaperClipLibrary* GetLibrary() const { return m_pPaperClipLibrary; }
  IXGraphSet* GetGraphSet() const { return m_pGraphSet; }

 private:
  void Reset();
  void PackImages();
  void PlaceImage(XImage* pImage);
  void BuildPage();
  void BuildLibrary();
  void CropPage(uint32_t uWidth, uint32_t uHeight);
  void FillNode(const NodeEntry& entry, XContainer* pNode);
  XContainer* BuildShader();
  NodeEntry* AppendEntry(XGroup* pGroup, XShape* pShape);

  TexturePage m_TexturePage;
  XImage* m_pPageImage = nullptr;     // counted
  std::vector<uint8_t> m_Occupancy;   // only while packing
  // Free bytes from each map byte to the right, up to the first taken one
  // (at most the page width): a block check costs one read per row.
  std::vector<uint16_t> m_FreeRuns;
  XImage* m_apImages[kMaxImages] = {};  // counted
  uint32_t m_NumImages = 0;
  XGroup* m_pCurrentGroup = nullptr;  // counted
  IXGraphSet* m_pGraphSet = nullptr;  // counted
  NodeEntry* m_pCurrentEntry = nullptr;
  NodeEntry m_aEntries[kMaxNodeEntries];
  uint32_t m_uEntryCount = 0;
  uint32_t m_uAxis = 0;
  XPaperClipLibrary* m_pPaperClipLibrary = nullptr;  // counted
  uint32_t m_uPass = 0;
  uint32_t m_uBorder = 2;
  bool m_bShapeTaken = false;
  XContainer* m_pTarget = nullptr;  // counted while converting
};

// Places "XConvertToPaperAnimAction_Methods" (the image, group and shape
// methods above) in the component registry, once.
void XSAux_RegisterConvertToPaperAnimMethods();
