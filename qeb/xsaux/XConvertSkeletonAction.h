// XConvertSkeletonAction keeps the state of a walk over a skin's joint
// hierarchy: one record per joint and a stack of the records that enclose
// the current joint. It binds no methods of its own, so applying it walks
// the graph with the standard traversal and changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

inline constexpr GUID CLSID_XConvertSkeletonAction = {
    0xE21B9A3A, 0xAE0E, 0x4703, {0xBB, 0x90, 0xDA, 0xA6, 0x13, 0x99, 0x9F, 0xEF}};

class XConvertSkeletonAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // One joint of the walk; every reference is counted.
  struct BoneRecord {
    IXUnknown* pJoint = nullptr;
    IXUnknown* pFirst = nullptr;
    IXUnknown* pSecond = nullptr;
    uint8_t uParent = 0;
    std::vector<IXUnknown*> references;
  };

  ~XConvertSkeletonAction() override;
  // Starts a walk: not in a skin, one empty root record, the stack [0].
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetAttachedObject(IXUnknown* pObject);
  IXUnknown* GetAttachedObject() const { return m_pAttachedObject; }
  bool GetInSkin() const { return m_bInSkin; }
  const std::vector<BoneRecord>& GetBoneRecords() const { return m_BoneRecords; }
  const std::vector<uint8_t>& GetParentStack() const { return m_ParentStack; }

 private:
  void ReleaseRecords();

  IXUnknown* m_pAttachedObject = nullptr;  // counted; the caller's
  bool m_bInSkin = false;
  std::vector<BoneRecord> m_BoneRecords;
  std::vector<uint8_t> m_ParentStack;
};
