// A small scene and clip library for the animation instance and scheduler
// tests: a group "Root" holding a group "Arm" whose core is a transform,
// and a library built from a table of attributes and clips (each clip a
// list of (attribute, keys) channels).
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XAnimScheduler.h"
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

}  // namespace xsanimtest
