// XCompareGraphsAction decides whether the graph it is applied to equals
// another, field by field: mode 0 walks into referenced objects, mode 1
// requires them to be the same objects. Apply answers 0 when equal, 1 when
// they differ.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XCompareGraphsAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XCompareGraphsAction() override;
  // Without the other root there is nothing to compare with: E_FAIL.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetOtherRoot(XContainer* pOther);
  void SetCompareMode(int32_t nMode) { m_nCompareMode = nMode; }
  int32_t GetCompareMode() const { return m_nCompareMode; }

  std::vector<XContainer*> m_OtherStack;  // the path in the other graph
  std::vector<XContainer*> m_ThisStack;   // the path in the applied graph

 private:
  XContainer* m_pOtherRoot = nullptr;  // counted
  int32_t m_nCompareMode = 0;
};

void XS_RegisterCompareMethods();
