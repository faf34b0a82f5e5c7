// XPaperClipInstance: plays one flip-book (paper) clip library for one mesh
// instance. Initialise hangs a shape with a triangle set and three vertex
// arrays (positions, texture coordinates, colours) into the instance's
// graph; each Update advances the clip time, picks the frame and rewrites
// the arrays from the clip's 16-bit fixed-point frame data. Per-node
// modifiers (rotation, offset, colour) are applied while a frame is built.
// Bad libraries (short frame data, node or texture-frame indices past their
// tables) are reported and never read outside their arrays.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xsanim/XSAnimClassIds.h"

class XColor4ubSet;
class XContainer;
class XCoord3fSet;
class XImage;
class XInteriorNode;
class XPaperClip;
class XPaperClipLibrary;
class XShape;
class XTexCoord2fSet;
class XTriangleSet;
struct XMatrix43f;

inline constexpr GUID IID_IXPaperClipInstance = {
    0x91F4F400, 0xCE40, 0x4A1E, {0x9D, 0x30, 0x6A, 0xE6, 0x23, 0x26, 0x3E, 0xE3}};
inline constexpr GUID IID_IXPaperClipInstanceAlt = {
    0xE5B71E46, 0x7A76, 0x4972, {0x82, 0x8C, 0x31, 0xC9, 0xA5, 0xE1, 0x21, 0x1F}};

class IXPaperClipInstance : public IXTypedObject {
 public:
  virtual HRESULT Initialise(XPaperClipLibrary* pLibrary, XInteriorNode* pGraph) = 0;
  virtual HRESULT Update(float fTime) = 0;
  virtual int32_t FindNode(const char* pszName) = 0;
  virtual HRESULT GetNodeTransform(int32_t iNode, XMatrix43f* pOut) = 0;
  virtual HRESULT Play(uint32_t uClip, bool bLoop) = 0;
  virtual HRESULT SetTime(float fSeconds) = 0;
  virtual HRESULT SetSpeed(float fFactor) = 0;
  virtual HRESULT SetAdvancing(bool bAdvancing) = 0;
  virtual HRESULT SetLooping(bool bLoop) = 0;
  virtual HRESULT IsPlaying(bool* pbPlaying) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT NoOperation() = 0;
  virtual XCoord3fSet* GetCoordSet() = 0;
  virtual XTexCoord2fSet* GetTexCoordSet() = 0;
  virtual HRESULT SetTexture(XImage* pImage) = 0;
  virtual XContainer* GetShader() = 0;
  virtual HRESULT SetShader(XContainer* pShader) = 0;
  virtual HRESULT SetNodeModifier(int32_t iNode, uint32_t uModifier, float fX, float fY, float fAngle,
                                  uint32_t uColour) = 0;
  virtual HRESULT ClearNodeModifiers() = 0;
  virtual XColor4ubSet* GetColourSet() = 0;
};

class XPaperClipInstance : public QebObject<IXPaperClipInstance, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XPaperClipInstance)
  QEB_BEGIN_INTERFACE_MAP(XPaperClipInstance)
  QEB_INTERFACE_ENTRY(IID_IXPaperClipInstance, IXPaperClipInstance)
  QEB_INTERFACE_ENTRY(IID_IXPaperClipInstanceAlt, IXPaperClipInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXPaperClipInstance)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXPaperClipInstance)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kMaxModifiers = 8;
  static constexpr uint32_t kMaxNodes = 64;
  static constexpr float kFixedScale = 1.0f / 128.0f;

  struct Modifier {
    float fCos = 1.0f;
    float fSin = 0.0f;
    float fX = 0.0f;
    float fY = 0.0f;
    uint32_t uColour = 0xFFFFFFFFu;
  };

  XPaperClipInstance() = default;
  ~XPaperClipInstance() override;

  HRESULT Initialise(XPaperClipLibrary* pLibrary, XInteriorNode* pGraph) override;
  HRESULT Update(float fTime) override;
  int32_t FindNode(const char* pszName) override;
  HRESULT GetNodeTransform(int32_t iNode, XMatrix43f* pOut) override;
  HRESULT Play(uint32_t uClip, bool bLoop) override;
  HRESULT SetTime(float fSeconds) override {
    m_fClipTime = fSeconds;
    return 0;
  }
  HRESULT SetSpeed(float fFactor) override {
    m_fSpeed = fFactor;
    return 0;
  }
  HRESULT SetAdvancing(bool bAdvancing) override {
    m_bAdvancing = bAdvancing;
    return 0;
  }
  HRESULT SetLooping(bool bLoop) override {
    m_bLooping = bLoop;
    return 0;
  }
  HRESULT IsPlaying(bool* pbPlaying) override {
    if (pbPlaying) *pbPlaying = m_bPlaying;
    return 0;
  }
  HRESULT Stop() override;
  HRESULT NoOperation() override { return 0; }
  XCoord3fSet* GetCoordSet() override { return m_pCoordSet; }
  XTexCoord2fSet* GetTexCoordSet() override { return m_pTexCoordSet; }
  HRESULT SetTexture(XImage* pImage) override;
  // The image of the shader's first texture map, or null. No reference added.
  XImage* GetTexture();
  XContainer* GetShader() override;
  HRESULT SetShader(XContainer* pShader) override;
  HRESULT SetNodeModifier(int32_t iNode, uint32_t uModifier, float fX, float fY, float fAngle,
                          uint32_t uColour) override;
  HRESULT ClearNodeModifiers() override;
  XColor4ubSet* GetColourSet() override { return m_pColourSet; }

  bool GetPlaying() const { return m_bPlaying; }
  bool GetLooping() const { return m_bLooping; }
  int32_t GetCurrentClip() const { return m_iCurrentClip; }
  int32_t GetCurrentFrame() const { return m_iCurrentFrame; }
  float GetClipTime() const { return m_fClipTime; }
  uint32_t GetClipCount() const;
  XShape* GetShape() const { return m_pShape; }
  uint32_t GetVertexCount() const { return m_uVertexCount; }

 private:
  // The clip's per-node tables agree with the library's node count.
  bool ClipTablesMatch(const XPaperClip* pClip, uint32_t uNodes) const;
  // Matrix (m0..m3) and translation of a node in a frame, from the base
  // record and the frame's active elements.
  void NodePlacement(const XPaperClip* pClip, uint32_t uNode, int32_t iFrame, float* pMatrix, float* pMove,
                     int32_t* piTexFrame) const;
  void BuildFrame(int32_t iFrame);
  void ReleaseAll();
  // The shape's transparency class becomes its shader's.
  void TakeShaderClass();

  XShape* m_pShape = nullptr;               // counted
  XPaperClipLibrary* m_pLibrary = nullptr;  // counted
  float m_fLastTime = 0.0f;
  float m_fClipTime = 0.0f;
  float m_fSpeed = 1.0f;
  Modifier m_Modifiers[kMaxModifiers];
  Modifier* m_NodeModifiers[kMaxNodes] = {};
  int32_t m_iModifierAssignments = 0;
  int32_t m_iCurrentClip = 0;
  int32_t m_iCurrentFrame = 0;
  bool m_bPlaying = false;
  bool m_bLooping = false;
  bool m_bAdvancing = true;
  XTriangleSet* m_pTriangleSet = nullptr;    // counted
  XCoord3fSet* m_pCoordSet = nullptr;        // counted
  XTexCoord2fSet* m_pTexCoordSet = nullptr;  // counted
  XColor4ubSet* m_pColourSet = nullptr;      // counted
  uint32_t m_uVertexCount = 0;
};
