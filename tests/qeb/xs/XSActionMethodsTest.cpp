/*
 * Checks how an action walks a scene graph when XShape is the one class it has its own method for.
 * The recorder action notes the name of each shape it reaches and leaves the rest of the walk to
 * the standard methods. The fixture registers that binding once, then gives each test a new action
 * and a list of owned objects to release. Most tests build a small graph, call Apply and compare
 * names, result codes or refreshed matrices; the pivot test calls QebTransformRefresh directly.
 */
#include "qeb/xs/XSActionMethods.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSelector.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

const GUID CLSID_XSActionMethodsRecorder = {0x5D7A0C11, 0x2B44, 0x4E71, {0x9C, 0x3A, 0x11, 0x6E, 0x52, 0x08, 0xA1, 0x01}};

// Records the shapes it reaches; everything else walks as the standard
// methods say.
class XSActionMethodsRecorder : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }
  std::vector<std::string> shapes;
};

const QebClassInfo s_XSActionMethodsRecorderInfo = {"XSActionMethodsRecorder", 0, sizeof(XSActionMethodsRecorder),
                                                    &CLSID_XSActionMethodsRecorder, nullptr, 0, 0, 0, nullptr,
                                                    nullptr};
XActionClass XSActionMethodsRecorder::c_class(&s_XSActionMethodsRecorderInfo, &XAction::c_class,
                                              &XActionCreate<XSActionMethodsRecorder>, kCategoryAction,
                                              &XActionClass::RegisterActionClass);

// Notes the name before going on to the geometry, so a shape whose geometry fails is still
// recorded. The result of the inner visit is passed on, which lets a failure below the shape reach
// the caller of Apply.
HRESULT XSActionMethodsRecordShape(XActionBase* a, XContainer* p) {
  static_cast<XSActionMethodsRecorder*>(XAction::FromBase(a))->shapes.emplace_back(p->GetName().c_str());
  return QebActionVisit(a, static_cast<XShape*>(p)->m_pGeometry);
}

const XActionMethodBinding s_XSActionMethodsRecorderList[] = {{&CLSID_XShape, &XSActionMethodsRecordShape, 1, 0},
                                                              {nullptr, nullptr, 0, 0}};
ComponentRegistryNode s_XSActionMethodsRecorderNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                       &CLSID_XSActionMethodsRecorder, "Recorder_Methods",
                                                       nullptr, s_XSActionMethodsRecorderList, 0};

class XSActionMethodsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xstest::RegisterTestMethods(&s_XSActionMethodsRecorderNode); }
  void SetUp() override {
    IXUnknown* p = XSActionMethodsRecorder::c_class.CreateInstance();
    p->AddRef();
    action = static_cast<XSActionMethodsRecorder*>(static_cast<IXAction*>(p));
  }
  // Each owned object gives up just the reference that Make received. A child or core that a
  // parent still refers to lives on until that parent goes, so the order of the list does not
  // matter.
  void TearDown() override {
    action->Release();
    for (XContainer* p : owned) p->Release();
  }
  // m_Name is touched only for classes derived from XNode, so cores such as XTraversalMask can be
  // made here as well; a name passed for them is ignored.
  template <class T>
  T* Make(const char* pszName = nullptr) {
    T* p = xstest::New<T>();
    if constexpr (std::is_base_of_v<XNode, T>) {
      if (pszName != nullptr) p->m_Name = pszName;
    }
    owned.push_back(p);
    return p;
  }
  static void AddChild(XInteriorNode* pParent, XContainer* pChild) {
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(pChild));
  }
  // The group gets a reference of its own, since the one from Make is released in TearDown. Meant
  // for a group whose core is still null: a core set earlier would not be released.
  static void SetCore(XGroup* pGroup, XCore* pCore) {
    pCore->AddRef();
    pGroup->m_pCore = pCore;
  }
  XSActionMethodsRecorder* action = nullptr;
  std::vector<XContainer*> owned;
};

TEST_F(XSActionMethodsTest, ADerivedNodeClassWalksLikeItsNearestBoundBase) {
  // XSkeletonRoot has no binding of its own: it walks as a group; XShape's
  // own binding is kept although XNode's list comes later.
  auto* pRoot = Make<XSkeletonRoot>("root");
  auto* pGroup = Make<XGroup>("g");
  AddChild(pRoot, pGroup);
  AddChild(pGroup, Make<XShape>("a"));
  AddChild(pRoot, Make<XShape>("b"));
  // Children are walked depth first: a, under the group g, comes before b, the root's second
  // child.
  EXPECT_EQ(action->Apply(pRoot), S_OK);
  EXPECT_EQ(action->shapes, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(action->GetFlags(), 1u);
}

TEST_F(XSActionMethodsTest, CoresDecideWhetherTheGroupsChildrenAreVisited) {
  struct Case {
    const char* what;
    uint32_t uMask;
    int32_t iPlatform;
    bool bSeen;
  };
  // Each hiding row changes one value alone: mask 0 with platform 1 tests the mask, mask 1 with
  // platform 64 the selector. 65 is 64 + 1, so the shape shows again once bit 0 is set.
  const Case cases[] = {
      {"mask sharing bit 0", 1, 1, true},  {"mask 0 hides", 0, 1, false},    {"platform all hides", 1, 64, false},
      {"platform PC shows", 1, 1, true},   {"PC and all shows", 1, 65, true},
  };
  for (const Case& c : cases) {
    action->shapes.clear();
    auto* pGroup = Make<XGroup>("g");
    auto* pMask = Make<XTraversalMask>();
    pMask->m_Mask = c.uMask;
    SetCore(pGroup, pMask);
    auto* pSelector = Make<XPlatformSelector>("p");
    pSelector->m_Platform = c.iPlatform;
    AddChild(pGroup, pSelector);
    AddChild(pSelector, Make<XShape>("s"));
    EXPECT_EQ(action->Apply(pGroup), S_OK) << c.what;
    EXPECT_EQ(action->shapes.size(), c.bSeen ? 1u : 0u) << c.what;
  }
}

TEST_F(XSActionMethodsTest, GeometryMethodsAndSelectors) {
  // A full-screen quad cannot be walked by the standard methods.
  auto* pShape = Make<XShape>("quad");
  pShape->m_pGeometry = xstest::New<XFullScreenQuad>();
  EXPECT_EQ(action->Apply(pShape), E_FAIL);
  // The failed walk has already recorded quad; clearing it lets the last comparison show that the
  // first two selector walks added nothing.
  action->shapes.clear();

  // A selector past its list, or on an empty choice, visits nothing.
  auto* pSel = Make<XContainerSelector>();
  EXPECT_EQ(action->Apply(pSel), S_OK);
  XMFImpl::AppendInterfaceOrNull(pSel, QEB_FIELD_OFFSET(XContainerSelector, m_Choices), nullptr);
  EXPECT_EQ(action->Apply(pSel), S_OK);
  XMFImpl::AppendInterface(pSel, QEB_FIELD_OFFSET(XContainerSelector, m_Choices),
                           static_cast<IXSerializable*>(Make<XShape>("chosen")));
  // The null entry holds index 0, so chosen is at index 1.
  pSel->m_CurrentChoice = 1;
  EXPECT_EQ(action->Apply(pSel), S_OK);
  EXPECT_EQ(action->shapes, (std::vector<std::string>{"chosen"}));
}

TEST_F(XSActionMethodsTest, AReferenceCycleFailsInsteadOfOverflowingTheStack) {
  auto* pA = Make<XGroup>("a");
  auto* pB = Make<XGroup>("b");
  AddChild(pA, pB);
  AddChild(pB, pA);
  EXPECT_EQ(action->Apply(pA), E_FAIL);
  // The failure path has to unwind the depth count to 0, or the next Apply on this action would
  // start with part of its depth already used.
  EXPECT_EQ(action->m_uVisitDepth, 0u);
  // Break the cycle so that both are freed.
  XMFImpl::SetInterface(pB, QEB_FIELD_OFFSET(XInteriorNode, m_Children), nullptr, 0);
}

// Builds the rotation about one axis for row vectors: about z, (1, 0, 0) goes to (c, s, 0). iAxis
// must be 0, 1 or 2, as no branch sets the matrix for other values.
XMatrix3f XSActionMethodsTestAxis(int iAxis, float a) {
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(a, &s, &c);
  XMatrix3f m;
  if (iAxis == 0) m.Set(1, 0, 0, 0, c, s, 0, -s, c);
  if (iAxis == 1) m.Set(c, 0, -s, 0, 1, 0, s, 0, c);
  if (iAxis == 2) m.Set(c, s, 0, -s, c, 0, 0, 0, 1);
  return m;
}

TEST_F(XSActionMethodsTest, TransformRefreshFollowsEveryRotateOrderAndSkipsUnchangedOnes) {
  // Indexed by the rotate order; each row lists the axes from left to right in the product. Order
  // 3 is x, z, y, so it gives Rx(0.3) * Rz(1.1) * Ry(-0.7).
  const int orders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
  const XVector3f angles{0.3f, -0.7f, 1.1f};
  for (int32_t eOrder = 0; eOrder < 6; ++eOrder) {
    auto* pGroup = Make<XGroup>("g");
    auto* pTransform = Make<XTransform>();
    pTransform->SetRotate(angles);
    pTransform->SetRotateOrder(eOrder);
    // The scale differs per axis so that scaling after the rotation instead of before it would
    // give another matrix.
    pTransform->SetScale(XVector3f{2.0f, 1.0f, 1.0f});
    pTransform->SetTranslate(XVector3f{1.0f, 2.0f, 3.0f});
    SetCore(pGroup, pTransform);
    AddChild(pGroup, Make<XShape>("s"));
    EXPECT_EQ(action->Apply(pGroup), S_OK);
    const float a[3] = {angles.x, angles.y, angles.z};
    const int* o = orders[eOrder];
    XMatrix3f r = XSActionMethodsTestAxis(o[0], a[o[0]]) * XSActionMethodsTestAxis(o[1], a[o[1]]) *
                  XSActionMethodsTestAxis(o[2], a[o[2]]);
    r.PreScale(2.0f, 1.0f, 1.0f);
    XMatrix43f expected;
    expected.Set(r, XVector3f{1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(pTransform->m_Matrix.IsEqual(expected, 1e-6f)) << "order " << eOrder;
    EXPECT_FALSE(pTransform->IsChanged());
  }
  // A clear changed flag keeps a matrix written directly.
  auto* pGroup = Make<XGroup>("g");
  auto* pTransform = Make<XTransform>();
  SetCore(pGroup, pTransform);
  // A new transform starts out changed. Without this call the walk would rebuild the matrix from
  // translation, rotation and scale and lose the 5 written below.
  pTransform->ClearChanged();
  XMatrix43f m;
  m.SetTranslation(5.0f, 0.0f, 0.0f);
  pTransform->SetMatrix(m);
  EXPECT_EQ(action->Apply(pGroup), S_OK);
  EXPECT_EQ(pTransform->m_Matrix, m);
}

TEST_F(XSActionMethodsTest, PivotTransformsMoveAboutTheirPivots) {
  // A quarter turn about z around the pivot (1, 0, 0) takes the origin to
  // (1, -1, 0); the translation then adds (0, 0, 5).
  auto* pPivot = Make<XPivotTransform>();
  pPivot->SetRotate(XVector3f{0.0f, 0.0f, 1.5707964f});
  pPivot->SetRotatePivot(XCoord3f{1.0f, 0.0f, 0.0f});
  pPivot->SetTranslate(XVector3f{0.0f, 0.0f, 5.0f});
  QebTransformRefresh(pPivot);
  // Relative to the pivot the origin is (-1, 0, 0); the turn makes it (0, -1, 0), and adding the
  // pivot back gives (1, -1, 0).
  const XVector3f p = pPivot->m_Matrix.TransformPoint(XVector3f{0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(p.x, 1.0f, 2e-3f);
  EXPECT_NEAR(p.y, -1.0f, 2e-3f);
  EXPECT_NEAR(p.z, 5.0f, 1e-6f);
  // The full pivot form adds the pivot translations after their pivots.
  auto* pFull = Make<XFullPivotTransform>();
  pFull->SetScale(XVector3f{2.0f, 2.0f, 2.0f});
  pFull->SetScalePivot(XCoord3f{1.0f, 0.0f, 0.0f});
  pFull->SetScalePivotTrans(XCoord3f{0.0f, 3.0f, 0.0f});
  pFull->SetRotatePivotTrans(XCoord3f{0.0f, 0.0f, 4.0f});
  QebTransformRefresh(pFull);
  // Scaling about (1, 0, 0) takes the offset (-1, 0, 0) to (-2, 0, 0), which is the point (-1, 0,
  // 0); the scale pivot translation adds 3 to y, and with no rotation set the last translation
  // adds 4 to z.
  const XVector3f q = pFull->m_Matrix.TransformPoint(XVector3f{0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(q.x, -1.0f, 1e-5f);
  EXPECT_NEAR(q.y, 3.0f, 1e-5f);
  EXPECT_NEAR(q.z, 4.0f, 1e-5f);
}

}  // namespace
