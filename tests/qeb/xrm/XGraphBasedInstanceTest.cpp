// Graph-based instances through the null kind: root groups in scene layers,
// draw order, placement written into the root transform, visibility and
// children that follow a named node of the graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XNullDescriptor.h"
#include "qeb/xrm/XNullInstance.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"

namespace {

// A started manager whose null kind is the real one, with the test scope's
// ten layers "L0" .. "L9" and a loaded null resource "Marker".
class NullKindScope {
 public:
  NullKindScope() {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Null, &XNullDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Null, 12);
    scope.Start();
    QebPtr<XNullDescriptor> p = new XNullDescriptor;
    p->SetResourceId("Marker");
    p->Load();
    scope.pGrm->RegisterDescriptor(p);
  }
  XNullInstance* Create(const char* pszLayers) {
    XResourceInstance* p = nullptr;
    scope.pGrm->CreateInstance("Marker", p, pszLayers, false);
    return static_cast<XNullInstance*>(p);
  }
  XGroup* Layer(int i) const { return scope.pScript->GetLayer(static_cast<uint32_t>(i))->GetGroup(); }
  // The layer group's children, as the instances whose roots they are
  // (null for another node).
  std::vector<XGroup*> ChildrenOf(int i) const {
    std::vector<XGroup*> out;
    auto* pArray = static_cast<QebInterfaceArray*>(Layer(i)->m_Children);
    for (uint32_t u = 0; u < pArray->GetElementCount(); ++u)
      out.push_back(static_cast<XGroup*>(XContainerFromUnknown(pArray->GetItems()[u])));
    return out;
  }

  xrmtest::GrmTestScope scope;
};

void AddChild(XInteriorNode* pParent, XContainer* pChild) {
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pChild));
}

TEST(XNullInstanceTest, StandsInTheOneLayerItNamesAndLeavesItAtFinalRelease) {
  NullKindScope k;
  const uint32_t uBefore = XNullInstance::GetInitialisedCount();
  XNullInstance* p = k.Create("L3");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetResourceType(), kRDT_Null);
  EXPECT_STREQ(p->GetTypeName(), "XNullInstance");
  EXPECT_EQ(p->Update(0.1f), E_NOTIMPL);
  ASSERT_NE(p->GetRootNode(), nullptr);
  EXPECT_STREQ(p->GetRootNode()->m_Name.c_str(), "Instance-N-Marker");
  EXPECT_EQ(k.ChildrenOf(3), std::vector<XGroup*>{p->GetRootNode()});
  XString names;
  EXPECT_STREQ(p->GetLayerNames(names).c_str(), "L3");
  EXPECT_EQ(XNullInstance::GetInitialisedCount(), uBefore + 1);

  p->Release();
  EXPECT_TRUE(k.ChildrenOf(3).empty());
  EXPECT_EQ(p->GetRootNode(), nullptr);
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XNullInstance::GetInitialisedCount(), uBefore);
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 0u);
}

TEST(XNullInstanceTest, ATextNamingNoSingleLayerFailsAndJoinsNone) {
  NullKindScope k;
  for (const char* pszLayers : {static_cast<const char*>(nullptr), "Nowhere", "L1,L2"}) {
    SCOPED_TRACE(pszLayers ? pszLayers : "(null)");
    XResourceInstance* p = nullptr;
    EXPECT_EQ(k.scope.pGrm->CreateInstance("Marker", p, pszLayers, false), E_FAIL);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(k.ChildrenOf(i).empty());
    EXPECT_EQ(p->GetLayers()[0], -1);
    p->Release();  // leaves no layer, finds none missing
    k.scope.pGrm->FlushPendingFrees();
  }
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 0u);
}

TEST(XGraphBasedInstanceTest, LayerMembershipAndDrawOrder) {
  NullKindScope k;
  XNullInstance* a = k.Create("L0");
  XNullInstance* b = k.Create("L0");
  XNullInstance* c = k.Create("L0");
  XGroup* ra = a->GetRootNode();
  XGroup* rb = b->GetRootNode();
  XGroup* rc = c->GetRootNode();
  ASSERT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{ra, rb, rc}));

  EXPECT_EQ(c->SetOrderInLayer("L0", 0), 0);
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{rc, ra, rb}));
  EXPECT_EQ(c->SetOrderInLayer("L0", 0), 0);  // already there
  EXPECT_EQ(c->SetOrderInLayer("L0", 2), 0);
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{ra, rb, rc}));
  EXPECT_EQ(a->BringToFrontInLayers("L0"), 0);
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{rb, rc, ra}));
  EXPECT_EQ(a->BringToFrontInLayers("L0"), E_FAIL);  // last already: nothing moved
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{rb, rc, ra}));

  // Joining a second layer records it; several layers at once.
  EXPECT_EQ(a->AttachToLayer("L5"), 0);
  XString names;
  EXPECT_STREQ(a->GetLayerNames(names).c_str(), "L0,L5");
  EXPECT_EQ(b->AttachToLayer("L5"), 0);
  EXPECT_EQ(k.ChildrenOf(5), (std::vector<XGroup*>{ra, rb}));
  EXPECT_EQ(a->BringToFrontInLayers("L0,L5"), 0);  // moved in L5 only
  EXPECT_EQ(k.ChildrenOf(5), (std::vector<XGroup*>{rb, ra}));
  EXPECT_EQ(b->SetOrderInLayers("L0,L5", 1), 0);
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{rc, rb, ra}));
  EXPECT_EQ(k.ChildrenOf(5), (std::vector<XGroup*>{ra, rb}));

  // Failures touch nothing outside the layer's children.
  QebAssertCapture asserts;
  const struct {
    const char* pszWhat;
    HRESULT hr;
    const char* pszAssert;
  } cases[] = {
      {"unknown layer", a->AttachToLayer("Nope"), nullptr},
      {"detach unknown layer", a->DetachFromLayer("Nope"), nullptr},
      {"detach from a layer it is not in", c->DetachFromLayer("L5"), nullptr},
      {"order in unknown layer", a->SetOrderInLayer("Nope", 0), nullptr},
      {"order past the children", a->SetOrderInLayer("L0", 3), "uOrder < uCount"},
      {"order in a layer it is not in", c->SetOrderInLayer("L5", 0), nullptr},
      {"comma in one name", a->SetOrderInLayer("L0,L5", 0), "QebStrchr(layerName, ',') == NULL"},
      {"front in an unknown layer", a->BringToFrontInLayers("L0,Nope"), nullptr},
      {"front in an empty layer", a->BringToFrontInLayers("L9"), nullptr},
      {"index past the layers", a->AttachToLayerIndex(10), "uIndex < GetNumLayers()"},
      {"null order text", a->SetOrderInLayers(nullptr, 0), nullptr},
      {"null front text", a->BringToFrontInLayers(nullptr), nullptr},
  };
  for (const auto& rCase : cases) {
    SCOPED_TRACE(rCase.pszWhat);
    EXPECT_EQ(rCase.hr, E_FAIL);
    if (rCase.pszAssert) {
      EXPECT_TRUE(asserts.HasExpression(rCase.pszAssert));
    }
  }
  EXPECT_EQ(k.ChildrenOf(0).size(), 3u);
  EXPECT_EQ(k.ChildrenOf(5), (std::vector<XGroup*>{ra, rb}));

  // Final release leaves every recorded layer; a root taken out by hand is
  // a failure the release reports after finishing its clean-up.
  EXPECT_EQ(b->DetachFromLayer("L5"), 0);
  a->Release();
  EXPECT_EQ(k.ChildrenOf(0), (std::vector<XGroup*>{rc, rb}));
  EXPECT_EQ(k.ChildrenOf(5).size(), 0u);
  b->Release();
  c->Release();
  EXPECT_TRUE(k.ChildrenOf(0).empty());
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 0u);
}

TEST(XGraphBasedInstanceTest, AnEleventhLayerIsReportedNotRecordedButStillJoined) {
  NullKindScope k;
  XNullInstance* p = k.Create("L0");
  for (int i = 1; i < 10; ++i) ASSERT_EQ(p->AttachToLayer(("L" + std::to_string(i)).c_str()), 0);
  QebAssertCapture asserts;
  EXPECT_EQ(p->AttachToLayer("L9"), 0);  // no check against a second time
  EXPECT_TRUE(asserts.HasExpression("i < kSceneRefsMax"));
  EXPECT_EQ(k.ChildrenOf(9).size(), 2u);
  p->Release();
  // The recorded entry is removed; the unrecorded one stays.
  EXPECT_EQ(k.ChildrenOf(9).size(), 1u);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(k.ChildrenOf(i).empty());
  // Let the layer drop the stray root before the manager goes.
  XMFImpl::RemoveInterfaces(k.Layer(9), QEB_FIELD_OFFSET(XInteriorNode, m_Children), 0, 1);
  k.scope.pGrm->FlushPendingFrees();
}

TEST(XGraphBasedInstanceTest, PlacementGoesIntoTheRootTransformAndHidingIntoTheRootGroup) {
  NullKindScope k;
  XNullInstance* p = k.Create("L0");
  auto* pTransform = static_cast<XTransform*>(p->GetRootNode()->m_pCore);
  ASSERT_TRUE(pTransform->GetClass()->IsKindOf(&XTransform::c_class));
  EXPECT_TRUE(p->IsTransformInSync());

  p->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}, false);
  p->SetScale(XVector3f{2.0f, 2.0f, 2.0f}, false);
  EXPECT_EQ(pTransform->m_Translate, (XVector3f{1.0f, 2.0f, 3.0f}));
  XMatrix43f m;
  ASSERT_EQ(p->GetNodeMatrix(m), 0);
  EXPECT_FLOAT_EQ(m.m11, 2.0f);
  EXPECT_FLOAT_EQ(m.m42, 2.0f);
  EXPECT_FALSE(pTransform->IsChanged());

  // A matrix is used as given, and turns off the equal-value shortcut.
  XMatrix43f given = XMatrix43f::c_Identity;
  given.m41 = 40.0f;
  EXPECT_EQ(p->SetMatrix(given), 0);
  EXPECT_FALSE(p->IsTransformInSync());
  ASSERT_EQ(p->GetNodeMatrix(m), 0);
  EXPECT_FLOAT_EQ(m.m41, 40.0f);
  p->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}, false);  // the stored value, yet recomputed
  ASSERT_EQ(p->GetNodeMatrix(m), 0);
  EXPECT_FLOAT_EQ(m.m41, 1.0f);

  // Editing the transform directly: the matrix stays as the caller sets it.
  XTransform* pEdit = p->GetTransformForEdit();
  ASSERT_EQ(pEdit, pTransform);
  pEdit->m_Matrix.m43 = -9.0f;
  ASSERT_EQ(p->GetNodeMatrix(m), 0);
  EXPECT_FLOAT_EQ(m.m43, -9.0f);

  XGroup* pRoot = p->GetRootNode();
  EXPECT_EQ(p->SetVisible(false), 0);
  EXPECT_TRUE(pRoot->HasObjectFlag(XGroup::kObjectFlagHidden));
  EXPECT_EQ(pRoot->GetObjectFlags() & XGroup::kObjectFlagHidden, 0x04);  // bit 26 of the flags word
  EXPECT_EQ(p->SetVisible(true), 0);
  EXPECT_FALSE(pRoot->HasObjectFlag(XGroup::kObjectFlagHidden));
  p->Release();
  k.scope.pGrm->FlushPendingFrees();
}

TEST(XGraphBasedInstanceTest, AChildUnderANamedNodeFollowsThatNode) {
  NullKindScope k;
  XNullInstance* pParent = k.Create("L0");
  XNullInstance* pChild = k.Create("L1");
  XNullInstance* pLoose = k.Create("L1");
  // The kind's graph below the root: a "Hand" group moved by its own
  // transform.
  XGroup* pHand = XSNewContainer<XGroup>();
  pHand->m_Name = "Hand";
  XTransform* pHandMove = XSNewContainer<XTransform>();
  pHandMove->SetTranslate(XVector3f{0.0f, 5.0f, 0.0f});
  pHandMove->SetRotate(XVector3f{0.0f, 0.0f, 1.0f});
  pHand->m_pCore = pHandMove;
  AddChild(pParent->GetRootNode(), pHand);
  pHand->Release();

  pParent->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, false);
  EXPECT_EQ(pParent->AttachChild(pChild, "NoSuchNode"), E_FAIL);
  EXPECT_EQ(pParent->GetNumChildren(), 0u);
  EXPECT_FALSE(pChild->GetAttached());

  ASSERT_EQ(pParent->AttachChild(pChild, "Hand"), 0);
  EXPECT_EQ(pParent->GetAttachPoint(0), pHand);
  EXPECT_EQ(static_cast<QebInterfaceArray*>(pHand->m_Children)->GetElementCount(), 1u);  // its proxy
  // Everything inherited: the node's world matrix.
  EXPECT_FLOAT_EQ(pChild->GetParentMatrix().m41, 10.0f);
  EXPECT_FLOAT_EQ(pChild->GetParentMatrix().m42, 5.0f);
  EXPECT_NE(pChild->GetParentMatrix().m11, 1.0f);

  // The node moves: the next update hands the child its new matrix.
  pHandMove->SetTranslate(XVector3f{0.0f, 7.0f, 0.0f});
  pParent->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, true);
  EXPECT_FLOAT_EQ(pChild->GetParentMatrix().m42, 7.0f);

  // Translation only: the node's rotation is dropped.
  pParent->SetInheritFlags(XResourceInstance::kInheritTranslation);
  const XMatrix43f& mOnly = pChild->GetParentMatrix();
  EXPECT_FLOAT_EQ(mOnly.m11, 1.0f);
  EXPECT_FLOAT_EQ(mOnly.m12, 0.0f);
  EXPECT_FLOAT_EQ(mOnly.m41, 10.0f);
  EXPECT_FLOAT_EQ(mOnly.m42, 7.0f);

  // A child of the instance itself takes its translation only as well.
  ASSERT_EQ(pParent->AttachChild(pLoose, nullptr), 0);
  EXPECT_EQ(pParent->GetAttachPoint(1), nullptr);
  pParent->SetRotation(XVector3f{0.0f, 0.0f, 0.5f}, false);
  EXPECT_FLOAT_EQ(pLoose->GetParentMatrix().m11, 1.0f);
  EXPECT_FLOAT_EQ(pLoose->GetParentMatrix().m41, 10.0f);

  QebAssertCapture asserts;
  EXPECT_EQ(pParent->DetachChild(pParent), E_FAIL);  // a stranger
  EXPECT_TRUE(asserts.HasExpression("false"));
  ASSERT_EQ(pParent->DetachChild(pChild), 0);
  EXPECT_EQ(static_cast<QebInterfaceArray*>(pHand->m_Children)->GetElementCount(), 0u);  // proxy gone
  EXPECT_FALSE(pChild->GetAttached());
  // The last child goes: the parent's own placement is written back.
  ASSERT_EQ(pParent->DetachChild(pLoose), 0);
  auto* pRootMove = static_cast<XTransform*>(pParent->GetRootNode()->m_pCore);
  EXPECT_TRUE(pRootMove->IsChanged());
  EXPECT_EQ(pRootMove->m_Translate, (XVector3f{10.0f, 0.0f, 0.0f}));
  EXPECT_EQ(pRootMove->m_Rotate, (XVector3f{0.0f, 0.0f, 0.5f}));

  // Releasing a parent with a child detaches it.
  ASSERT_EQ(pParent->AttachChild(pChild, "Hand"), 0);
  pParent->Release();
  EXPECT_FALSE(pChild->GetAttached());
  pChild->Release();
  pLoose->Release();
  k.scope.pGrm->FlushPendingFrees();
  EXPECT_EQ(XNullDescriptor::GetNumAllocatedInstances(), 0u);
}

}  // namespace
