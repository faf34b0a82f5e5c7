// XAnimInstance: plays the clips of one clip library on one scene-graph
// subtree. Every attribute of the library is bound to a field of a
// container below the root; each clip keeps a weight and a time mapping,
// and Evaluate blends up to 16 active clips per attribute and writes the
// results into the bound fields, one SetFromFloats per (target, field).
// It has no timing of its own: the scheduler or the mesh instance sets the
// time, weights and clip times, then calls Evaluate. One thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xsanim/XAnimCurve.h"
#include "qeb/xsanim/XSAnimClassIds.h"

class IXAnimClipLibrary;
class XAnimClipLibrary;
class XContainer;
class XFieldDescriptor;
class XSearchAction;

inline constexpr GUID IID_IXAnimInstance = {
    0x714D905E, 0xBDB7, 0x4C0D, {0xB7, 0xDE, 0xD1, 0xE9, 0xE4, 0x62, 0x92, 0xBA}};

struct AnimClipState {
  float fWeight = 0.0f;      // 0: the clip is not active
  float fTimeOffset = 0.0f;  // clip time = speed x instance time + offset
  float fSpeed = 1.0f;
  int16_t nClipIndex = 0;
};

struct AnimAttributeBinding {
  XContainer* pTarget = nullptr;  // counted
  uint8_t uFlags = 0;             // low byte of the attribute's flags
  uint8_t uFieldIndex = 0;
  uint8_t uSubEntry = 0;
  const XFieldDescriptor* pDescriptor = nullptr;
};

class IXAnimInstance : public IXTypedObject {
 public:
  virtual HRESULT SetClipLibrary(IXAnimClipLibrary* pLibrary) = 0;
  virtual IXAnimClipLibrary* GetClipLibrary() = 0;
  virtual HRESULT SetSearchAction(XSearchAction* pSearch) = 0;
  virtual HRESULT Bind(XContainer* pRoot) = 0;
  virtual HRESULT BindDirect(XContainer* pNode) = 0;
  virtual HRESULT Evaluate() = 0;
  virtual HRESULT EvaluateClipEnd(uint32_t uClipIndex) = 0;
  virtual HRESULT SetTime(float fTime) = 0;
  virtual float GetTime() = 0;
  virtual AnimClipState* GetClipState(uint32_t nClip) = 0;
  virtual HRESULT SetClipWeight(uint32_t nClip, float fWeight) = 0;
  virtual HRESULT SetClipTime(uint32_t nClip, float fTimeOffset, float fSpeed) = 0;
  virtual XContainer* GetRoot() = 0;
  virtual XContainer* GetAttributeTarget(uint32_t nAttribute) = 0;
};

class XAnimInstance : public QebObject<IXAnimInstance, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XAnimInstance)
  QEB_BEGIN_INTERFACE_MAP(XAnimInstance)
  QEB_INTERFACE_ENTRY(IID_IXAnimInstance, IXAnimInstance)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXAnimInstance)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXAnimInstance)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t MAX_ACTIVE_CLIPS = 16;
  static constexpr uint32_t kMaxComponents = 32;
  // Attribute flag bits (low byte of the library's target flags).
  static constexpr uint8_t kTarget_GroupCore = 0x01;
  static constexpr uint8_t kTarget_ColourSet = 0x02;
  static constexpr uint8_t kTarget_TextureStage = 0x04;
  static constexpr uint8_t kTarget_Normalise = 0x08;
  static constexpr uint8_t kTarget_Maximum = 0x10;
  static constexpr uint8_t kTarget_Node = 0x20;

  XAnimInstance() = default;
  ~XAnimInstance() override;

  // Sizes the clip states (kept where they exist) and frees every active
  // entry. A library of another class than XAnimClipLibrary: E_FAIL.
  HRESULT SetClipLibrary(IXAnimClipLibrary* pLibrary) override;
  IXAnimClipLibrary* GetClipLibrary() override;
  HRESULT SetSearchAction(XSearchAction* pSearch) override;
  // Resolves every attribute's node path below the root. E_FAIL without a
  // library, for a path not found, a field the target lacks, a multi field
  // or a target of the wrong class; the bindings made so far stay.
  HRESULT Bind(XContainer* pRoot) override;
  HRESULT BindDirect(XContainer* pNode) override;
  HRESULT Evaluate() override;
  HRESULT EvaluateClipEnd(uint32_t uClipIndex) override;
  HRESULT SetTime(float fTime) override {
    m_fTime = fTime;
    return 0;
  }
  float GetTime() override { return m_fTime; }
  // Past the clips: reported, null.
  AnimClipState* GetClipState(uint32_t nClip) override;
  HRESULT SetClipWeight(uint32_t nClip, float fWeight) override;
  HRESULT SetClipTime(uint32_t nClip, float fTimeOffset, float fSpeed) override;
  XContainer* GetRoot() override { return m_pRoot; }
  XContainer* GetAttributeTarget(uint32_t nAttribute) override;

  uint32_t GetActiveClipCount() const;
  uint32_t GetBindingCount() const { return static_cast<uint32_t>(m_AttributeArray.size()); }

 private:
  // The container an attribute drives, from its node and flags; null when
  // the node is not of the class the flags need.
  static XContainer* ChooseTarget(XContainer* pNode, uint8_t uFlags, bool bDirect);
  // Stores one binding; false when the field cannot be bound.
  bool StoreBinding(uint32_t uAttribute, XContainer* pTarget, uint8_t uFlags, const char* pszPath,
                    bool bMark);
  void ReleaseBindings();
  void ResizeSums(uint32_t uCount);
  void AccumulateClip(uint32_t uClip, float fWeight, float fTime, bool bFirst);
  void RebuildContributing();
  void WriteFields();
  void ClearActive();

  float m_fTime = 0.0f;
  std::vector<float> m_ValueSums;
  std::vector<float> m_WeightSums;
  std::vector<AnimClipState> m_StateArray;
  std::vector<AnimAttributeBinding> m_AttributeArray;
  XAnimClipLibrary* m_pLibrary = nullptr;  // counted
  XSearchAction* m_pSearch = nullptr;      // counted
  std::vector<uint8_t> m_Contributing;
  bool m_bContributingDirty = true;
  XContainer* m_pRoot = nullptr;  // counted
  AnimCurveSegment m_Segment;
  // Per clip, each channel's last segment (made as the clip is first posed).
  std::vector<std::vector<AnimCurveCache>> m_CurveCaches;
  // Whether any binding takes the maximum of its clips instead of their
  // weighted sum: most instances have none, and skip the flag of each.
  bool m_bAnyMaximum = false;
  AnimClipState* m_ActiveClips[MAX_ACTIVE_CLIPS] = {};
};
