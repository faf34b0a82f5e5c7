// A small scene and clip library for the animation instance and scheduler
// tests: a group "Root" holding a group "Arm" whose core is a transform,
// and a library built from a table of attributes and clips (each clip a
// list of (attribute, keys) channels).
#pragma once

#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XAnimScheduler.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsanim/XSAnimUnit.h"

namespace xsanimtest {

inline void StartClasses() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    XSAnim_RegisterClasses();
    QebClassManager::Start();
    QebClassManager::InitialiseAllClasses();
    return true;
  }();
  (void)s_bStarted;
}

// Index of the transform's "Translate" in its complete field list.
inline uint8_t TranslateField() {
  StartClasses();
  return static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex());
}

struct ChannelSpec {
  uint16_t uAttribute;
  std::vector<XAnimKey> keys;
  uint8_t uFlags = XAnimChannelRecord::kMustContribute;
  uint32_t uPost = kInfinityConstant;
};

struct ClipSpec {
  const char* pszName;
  float fLength;
  std::vector<ChannelSpec> channels;
};

// A constant curve.
inline std::vector<XAnimKey> Flat(float v) { return {XAnimKey{0.0f, v, 1.0f, 0.0f, 1.0f, 0.0f}}; }
// v0 at 0 to v1 at 1, straight.
inline std::vector<XAnimKey> Line(float v0, float v1) {
  const float d = v1 - v0;
  return {XAnimKey{0.0f, v0, 1.0f, d, 1.0f, d}, XAnimKey{1.0f, v1, 1.0f, d, 1.0f, d}};
}

// Attributes must be given in sorted order (path, field, sub-entry) and
// clips in name order: the library keeps them so.
inline XAnimClipLibrary* NewLibrary(const std::vector<XAnimAttribute>& attributes,
                                    const std::vector<ClipSpec>& clips) {
  StartClasses();
  auto* p =
      static_cast<XAnimClipLibrary*>(static_cast<IXAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>()));
  p->AddRef();
  p->SetName("rig");
  p->SetAttributeCount(static_cast<uint32_t>(attributes.size()));
  for (size_t i = 0; i < attributes.size(); ++i) *p->GetAttribute(static_cast<uint32_t>(i)) = attributes[i];
  for (const ClipSpec& clip : clips) {
    XAnimChannelArray* pChannels = nullptr;
    p->AddClip(XAnimClipInfo{clip.pszName, clip.fLength}, &pChannels);
    for (XAnimChannelRecord& ch : *pChannels) ch.uFlags = XAnimChannelRecord::kMustContribute;
    for (const ChannelSpec& spec : clip.channels) {
      XAnimChannelRecord& ch = (*pChannels)[spec.uAttribute];
      ch.keys = spec.keys;
      ch.uFlags = spec.uFlags;
      ch.SetInfinity(kInfinityConstant, spec.uPost);
    }
  }
  p->Optimise();
  return p;
}

struct Scene {
  Scene() {
    StartClasses();
    pRoot = XSNewContainer<XGroup>();
    pRoot->m_Name = "Root";
    pArm = XSNewContainer<XGroup>();
    pArm->m_Name = "Arm";
    pTransform = XSNewContainer<XTransform>();
    pArm->m_pCore = pTransform;  // the group keeps the creation reference
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pArm)));
    pArm->Release();
  }
  ~Scene() { pRoot->Release(); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  XGroup* pRoot = nullptr;
  XGroup* pArm = nullptr;
  XTransform* pTransform = nullptr;
};

template <class T>
T* NewObject() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<typename T::Interface*>(p));
}

template <class T>
void PaperFill(QebArray** ppMember, const std::vector<T>& values) {
  auto* p =
      reinterpret_cast<T*>(XMFImpl::Resize(ppMember, static_cast<uint32_t>(values.size()), sizeof(T), 0));
  for (size_t i = 0; i < values.size(); ++i) p[i] = values[i];
}

// A complete flip-book library (one reference for the caller): axis Z,
// 0.125 s a frame, two texture frames. Node 0 "Empty" has no vertices;
// node 1 "Leaf" is one triangle at z 5. Clip "Walk" has 8 frames: frame f
// moves Leaf f units along x (translation, bit 0) and shows texture frame
// f % 2 (bit 2); its matrix is the identity throughout. Leaf is drawn first.
inline XPaperClipLibrary* NewPaperLibrary() {
  StartClasses();
  XPaperClipLibrary* pLibrary = XSNewContainer<XPaperClipLibrary>();
  pLibrary->m_Axis = kPaperAxis_Z;
  pLibrary->m_Status = kPaperLib_Complete;
  pLibrary->m_FrameTimeLength = 0.125f;
  PaperFill<XCoord4f>(&pLibrary->m_FrameUVs, {{0.0f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}});
  XPaperNode* pEmpty = XSNewContainer<XPaperNode>();
  pEmpty->m_Name = "Empty";
  XPaperNode* pLeaf = XSNewContainer<XPaperNode>();
  pLeaf->m_Name = "Leaf";
  PaperFill<XCoord3f>(&pLeaf->m_Positions, {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}});
  PaperFill<XCoord2f>(&pLeaf->m_UVs, {{0, 0}, {1, 0}, {0, 1}});
  for (XPaperNode* p : {pEmpty, pLeaf}) {
    XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperNodes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(p)));
    p->Release();
  }
  XPaperClip* pClip = XSNewContainer<XPaperClip>();
  pClip->m_Name = "Walk";
  pClip->m_NumFrames = 8;
  PaperFill<uint16_t>(&pClip->m_ActiveNodeElements, {0, 5});
  PaperFill<uint16_t>(&pClip->m_NodeOffsets, {0, 0});
  pClip->m_FrameNodeSize = 4;
  PaperFill<uint8_t>(&pClip->m_NodeOrder, {1, 0});
  std::vector<int16_t> data = {0, 0, 0, 0, 0, 0, 0, 0, 128, 0, 0, 128, 0, 0, 0, 0};
  for (int16_t f = 1; f < 8; ++f)
    for (int16_t v : {static_cast<int16_t>(f * 128), int16_t{0}, int16_t{0}, static_cast<int16_t>(f % 2)})
      data.push_back(v);
  PaperFill<int16_t>(&pClip->m_FrameData, data);
  XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperClips),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pClip)));
  pClip->Release();
  return pLibrary;
}

inline XPaperClip* PaperClipOf(XPaperClipLibrary* pLibrary) {
  return static_cast<XPaperClip*>(
      XContainerFromUnknown(reinterpret_cast<IXUnknown* const*>(pLibrary->m_PaperClips->GetElements())[0]));
}

}  // namespace xsanimtest
