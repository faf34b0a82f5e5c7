// Mesh instances: the instance's own copy of the mesh's graph (what it
// changes is copied, the rest shared), selectors, the lighting group, the
// per-instance colour, clip queries, freezing, node matrices and the pool.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XSkin.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "tests/qeb/xsanim/XSAnimTestRig.h"

namespace {

XContainer* ChildAt(XInteriorNode* pNode, uint32_t i) {
  return XContainerFromUnknown(static_cast<QebInterfaceArray*>(pNode->m_Children)->GetItems()[i]);
}

uint32_t ChildCount(XInteriorNode* pNode) { return pNode->m_Children->GetElementCount(); }

template <class T>
T* Add(XInteriorNode* pParent, const char* pszName = nullptr) {
  T* p = XSNewContainer<T>();
  if (pszName) p->m_Name = pszName;
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(p));
  p->Release();
  return p;
}

template <class TCore>
TCore* GiveCore(XGroup* pGroup) {
  TCore* p = XSNewContainer<TCore>();
  pGroup->m_pCore = p;  // the group keeps the creation reference
  return p;
}

// A manager whose mesh kind is the real one, with the test scope's layers
// "L0" .. "L9", and a mesh "Mesh.Zarn" of this graph:
//   Body
//     Arm      (a transform: 3 up)
//     Hats     (a child selector over HatA and HatB)
//     $Spare   (a child selector, not one of the instance's selectors)
//     Skin     (a shape with a triangle set)
// and clips "Walk" (1.5 s, raising Arm from 3 to 9) and "Jump" (0.5 s,
// still).
class MeshScope {
 public:
  explicit MeshScope(uint16_t uFlags = 0) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 6);
    scope.Start();
    pBody = XSNewContainer<XGroup>();
    pBody->m_Name = "Body";
    XGroup* pArm = Add<XGroup>(pBody, "Arm");
    GiveCore<XTransform>(pArm)->SetTranslate(XVector3f{0.0f, 3.0f, 0.0f});
    XGroup* pHats = Add<XGroup>(pBody, "Hats");
    GiveCore<XChildSelector>(pHats);
    Add<XGroup>(pHats, "HatA");
    Add<XGroup>(pHats, "HatB");
    GiveCore<XChildSelector>(Add<XGroup>(pBody, "$Spare"));
    pSkin = Add<XShape>(pBody, "Skin");
    pSkin->m_pGeometry = XSNewContainer<XTriangleSet>();

    QebPtr<XGraphSet> pSet = new XGraphSet();
    pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), "Zarn");
    QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
    pClips->SetAttributeCount(1);
    *pClips->GetAttribute(0) = XAnimAttribute{
        "Arm", static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex()), 1, 0x01};
    XAnimChannelArray* pChannels = nullptr;
    pClips->AddClip(XAnimClipInfo{"Walk", 1.5f}, &pChannels);
    (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
    (*pChannels)[0].keys = {XAnimKey{0.0f, 3.0f, 1.0f, 4.0f, 1.0f, 4.0f},
                            XAnimKey{1.5f, 9.0f, 1.0f, 4.0f, 1.0f, 4.0f}};
    pClips->AddClip(XAnimClipInfo{"Jump", 0.5f}, nullptr);
    pClips->Optimise();
    pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
    pMesh = new XMeshDescriptor();
    pMesh->SetResourceId("Mesh.Zarn");
    pMesh->SetGraphSet(pSet);
    pMesh->m_Flags = uFlags;
    pMesh->CopyFrom(pMesh);
    scope.pGrm->RegisterDescriptor(pMesh);
  }
  ~MeshScope() { pBody->Release(); }
  XMeshInstance* Create(const char* pszLayers = "L0") {
    XResourceInstance* p = nullptr;
    scope.pGrm->CreateInstance("Mesh.Zarn", p, pszLayers, false);
    return static_cast<XMeshInstance*>(p);
  }
  void Finish(XMeshInstance* p) {
    p->Release();
    scope.pGrm->FlushPendingFrees();
  }

  xrmtest::GrmTestScope scope;
  XGroup* pBody = nullptr;
  XShape* pSkin = nullptr;
  QebPtr<XMeshDescriptor> pMesh;
};

TEST(XMeshInstanceTest, TheInstanceCopiesWhatItChangesAndSharesTheRest) {
  QebAssertCapture asserts;  // outlives the manager: its shutdown checks too
  {
    MeshScope m;
    const uint32_t uBefore = XMeshInstance::GetInitialisedCount();
    XMeshInstance* p = m.Create("L0,L2");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetResourceType(), kRDT_Mesh);
    EXPECT_STREQ(p->GetTypeName(), "XMeshInstance");
    XGroup* pRoot = p->GetRootGroup();
    EXPECT_STREQ(pRoot->m_Name.c_str(), "Instance-M-Mesh.Zarn");
    EXPECT_EQ(ChildAt(m.scope.pScript->GetLayer(0)->GetGroup(), 0), pRoot);
    EXPECT_EQ(ChildAt(m.scope.pScript->GetLayer(2)->GetGroup(), 0), pRoot);
    EXPECT_EQ(XMeshInstance::GetInitialisedCount(), uBefore + 1);
    EXPECT_EQ(p->GetStateFlags(), XMeshInstance::kState_Built | XMeshInstance::kState_Updatable);

    // The copy: its own group and transforms, the shape shared.
    ASSERT_EQ(ChildCount(pRoot), 1u);  // no lighting group
    auto* pCopy = static_cast<XGroup*>(ChildAt(pRoot, 0));
    EXPECT_EQ(p->GetAnimatedNode(), pCopy);
    EXPECT_NE(pCopy, m.pBody);
    ASSERT_EQ(ChildCount(pCopy), 4u);
    auto* pArm = static_cast<XGroup*>(ChildAt(pCopy, 0));
    EXPECT_NE(pArm->m_pCore, static_cast<XGroup*>(ChildAt(m.pBody, 0))->m_pCore);
    EXPECT_EQ(ChildAt(pCopy, 3), m.pSkin);
    EXPECT_EQ(p->GetColourSet(), nullptr);

    // Selectors: the instance's own "Hats", never "$Spare".
    ASSERT_EQ(p->GetSelectorCount(), 1u);
    EXPECT_STREQ(p->GetSelectorName(0), "Hats");
    EXPECT_EQ(p->GetSelectorChildCount(0), 2u);
    XGroup* pHats = p->SetSelectorChild(0, 1);
    EXPECT_EQ(pHats, ChildAt(pCopy, 1));
    int32_t iChild = -1;
    EXPECT_EQ(p->GetSelectedChild("Hats", &iChild), 0);
    EXPECT_EQ(iChild, 1);
    auto* pSourceHats = static_cast<XGroup*>(ChildAt(m.pBody, 1));
    EXPECT_EQ(static_cast<XChildSelector*>(pSourceHats->m_pCore)->m_SelectedChild,
              0u);                                         // the mesh's own is untouched
    EXPECT_EQ(p->GetSelectedChild("$Spare", &iChild), 0);  // a selector node, just not in the list
    EXPECT_EQ(iChild, 0);
    iChild = 7;
    for (const char* pszName : {static_cast<const char*>(nullptr), "Arm", "Nobody"}) {
      EXPECT_EQ(p->GetSelectedChild(pszName, &iChild), E_FAIL);
      EXPECT_EQ(iChild, 7);
    }

    // Node matrices: the node's placement under the instance's.
    p->SetPosition(XVector3f{10.0f, 0.0f, 0.0f}, false);
    XMatrix43f m43;
    ASSERT_EQ(p->GetNodeWorldMatrix("Arm", m43), 0);
    EXPECT_FLOAT_EQ(m43.m41, 10.0f);
    EXPECT_FLOAT_EQ(m43.m42, 3.0f);
    EXPECT_EQ(ChildCount(pArm), 0u);  // the temporary proxy is gone
    EXPECT_EQ(p->GetNodeWorldMatrix("Leg", m43), E_FAIL);
    EXPECT_EQ(p->GetNodeWorldMatrix(nullptr, m43), E_FAIL);

    m.Finish(p);
    EXPECT_EQ(ChildCount(m.scope.pScript->GetLayer(0)->GetGroup()), 0u);
    EXPECT_EQ(ChildCount(m.scope.pScript->GetLayer(2)->GetGroup()), 0u);
    EXPECT_EQ(XMeshInstance::GetInitialisedCount(), uBefore);
  }
  EXPECT_FALSE(asserts.HasExpression("GetNumAllocatedInstances"));
  EXPECT_EQ(asserts.Count(), 0u);
}

// The mesh's instance callback sees every instance made, and its result is
// the creation's; the kind's pool statics count the instances.
XResourceInstance* g_pXMeshInstanceSeen = nullptr;
HRESULT XMeshInstanceCallback(IXUnknown* pInstance) {
  g_pXMeshInstanceSeen = static_cast<XResourceInstance*>(pInstance);
  return 3;
}

TEST(XMeshInstanceTest, TheInstanceCallbacksResultIsTheCreationsResult) {
  MeshScope m;
  XBundleStringTableData tables;
  tables.callbackFunctions = {"MeshMade"};
  ASSERT_EQ(m.scope.pGrm->SetBundleStrings(tables), 0);
  ASSERT_EQ(m.scope.pGrm->RegisterCallback("MeshMade", &XMeshInstanceCallback), 0);
  QebPtr<XMeshDescriptor> pResolved = new XMeshDescriptor();
  pResolved->m_iInstanceCallbackIndex = 0;
  ASSERT_EQ(pResolved->Load(), 0);
  ASSERT_EQ(m.pMesh->CopyFrom(pResolved), 0);  // takes the resolved callbacks

  EXPECT_EQ(XMeshDescriptor::GetInstanceListSize(), 6u);
  XResourceInstance* p = nullptr;
  EXPECT_EQ(m.scope.pGrm->CreateInstance("Mesh.Zarn", p, "L0", false), 3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g_pXMeshInstanceSeen, p);
  EXPECT_EQ(XMeshDescriptor::GetNumAllocatedInstances(), 1u);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(XMeshDescriptor::SetMaxInstances(2), E_FAIL);  // not while one is in use
    EXPECT_EQ(asserts.Count(), 1u);
  }
  m.Finish(static_cast<XMeshInstance*>(p));
  EXPECT_EQ(XMeshDescriptor::GetNumAllocatedInstances(), 0u);
  g_pXMeshInstanceSeen = nullptr;
}

TEST(XMeshInstanceTest, ClipsAreListedFromTheLibraryAndTimeStandsStillWhileFrozen) {
  MeshScope m;
  XMeshInstance* p = m.Create();
  EXPECT_EQ(p->GetAnimationCount(), 2u);
  uint32_t uIndex = 9;
  EXPECT_EQ(p->FindAnimation("Walk", &uIndex), 0);
  EXPECT_FLOAT_EQ(p->GetAnimationLength(uIndex), 1.5f);
  EXPECT_FLOAT_EQ(p->GetAnimationLength("Jump"), 0.5f);
  EXPECT_EQ(p->GetAnimationName(uIndex), XString("Walk"));
  EXPECT_FLOAT_EQ(p->GetAnimationFrameCount(uIndex), 1.5f);  // skeletal: the length
  EXPECT_EQ(p->FindAnimation("Swim", &uIndex), E_FAIL);
  EXPECT_EQ(uIndex, 0u);
  {
    QebAssertCapture asserts;
    EXPECT_FLOAT_EQ(p->GetAnimationLength("Swim"), 0.0f);
    EXPECT_TRUE(asserts.HasExpression("false"));
  }
  // The instance made its animation instance and scheduler.
  EXPECT_TRUE(p->IsAnimationReady());
  EXPECT_EQ(p->SetupAnimation(), 0);
  EXPECT_FALSE(p->UsesPaperClips());

  EXPECT_EQ(p->Update(0.25f), 0);
  EXPECT_FLOAT_EQ(p->GetTime(), 0.25f);
  EXPECT_EQ(p->FreezeAnimation(), 0);
  EXPECT_TRUE(p->GetRootGroup()->HasObjectFlag(XGroup::kObjectFlagFrozen));
  EXPECT_EQ(p->GetRootGroup()->GetObjectFlags() & 0x20, 0x20);  // bit 29 of the flags word
  p->Update(5.0f);
  EXPECT_FLOAT_EQ(p->GetTime(), 0.25f);
  EXPECT_EQ(p->UnfreezeAnimation(), 0);
  p->Update(0.5f);
  EXPECT_FLOAT_EQ(p->GetTime(), 0.75f);
  m.Finish(p);
}

TEST(XMeshInstanceTest, ClipsPoseTheInstancesOwnCopyAndTheUpdatePassIsJoinedOnlyWhilePlaying) {
  QebAssertCapture asserts;
  {
    MeshScope m;
    XMeshInstance* p = m.Create();
    XMeshInstance* pOther = m.Create();
    auto* pArm = static_cast<XGroup*>(ChildAt(p->GetAnimatedNode(), 0));
    const XVector3f& rArm = static_cast<XTransform*>(pArm->m_pCore)->m_Translate;
    const auto& ArmOf = [](XMeshInstance* pInst) -> const XVector3f& {
      return static_cast<XTransform*>(static_cast<XGroup*>(ChildAt(pInst->GetAnimatedNode(), 0))->m_pCore)
          ->m_Translate;
    };
    uint32_t uWalk = 0;
    ASSERT_EQ(p->FindAnimation("Walk", &uWalk), 0);
    const uint32_t uRegistered = m.scope.pGrm->GetUpdateListSize();

    // Scheduling joins the update pass and poses the first frame at once.
    int32_t iHandle = -5;
    ASSERT_EQ(p->ScheduleAnimation("Walk", &iHandle, 1.0f, 0.0f, 0.0f, false, false), 0);
    EXPECT_GE(iHandle, 0);
    EXPECT_TRUE(p->GetStateFlags() & XMeshInstance::kState_Registered);
    EXPECT_EQ(m.scope.pGrm->GetUpdateListSize(), uRegistered + 1);
    EXPECT_FLOAT_EQ(rArm.y, 3.0f);
    EXPECT_TRUE(p->IsAnimationPlaying(iHandle));
    float fEnd = 0.0f;
    EXPECT_EQ(p->GetAnimationEndTime(iHandle, &fEnd), 0);
    EXPECT_FLOAT_EQ(fEnd, 1.5f);

    p->Update(0.75f);
    EXPECT_FLOAT_EQ(rArm.y, 6.0f);
    EXPECT_FLOAT_EQ(ArmOf(pOther).y, 3.0f);  // the other instance and the mesh keep their own
    EXPECT_FLOAT_EQ(
        static_cast<XTransform*>(static_cast<XGroup*>(ChildAt(m.pBody, 0))->m_pCore)->m_Translate.y, 3.0f);
    EXPECT_EQ(p->GetAnimationWeight(uWalk), 1.0f);

    // Past the end: the last key stays and the instance leaves the pass.
    p->Update(1.0f);
    EXPECT_FLOAT_EQ(rArm.y, 9.0f);
    EXPECT_TRUE(p->IsAnimationFinished(iHandle));
    EXPECT_FALSE(p->GetStateFlags() & XMeshInstance::kState_Registered);
    EXPECT_EQ(m.scope.pGrm->GetUpdateListSize(), uRegistered);

    // A pose at a fixed time registers once, however often it is pushed.
    EXPECT_EQ(p->PlayAnimation(uWalk, 0.75f, 1.0f), 0);
    EXPECT_EQ(p->PlayAnimation("Walk", 0.75f, 1.0f), 0);
    EXPECT_EQ(m.scope.pGrm->GetUpdateListSize(), uRegistered + 1);
    EXPECT_EQ(p->PlayAnimation("Swim", 0.0f, 1.0f), E_FAIL);
    p->Update(5.0f);  // the time of a fixed pose does not run
    EXPECT_FLOAT_EQ(rArm.y, 6.0f);
    EXPECT_FALSE(p->GetStateFlags() & XMeshInstance::kState_Registered);  // nothing scheduled
    EXPECT_EQ(p->ResetAnimations(), 0);
    EXPECT_EQ(p->GetAnimationWeight(uWalk), 0.0f);

    // Frozen: the scheduler holds. (Still registered from the reset, so
    // the first pose comes with the next update.)
    ASSERT_EQ(p->ScheduleAnimation(uWalk, &iHandle, 1.0f, 0.0f, 0.0f, true, false), 0);
    EXPECT_FLOAT_EQ(rArm.y, 6.0f);
    p->Update(0.0f);
    EXPECT_FLOAT_EQ(rArm.y, 3.0f);
    p->FreezeAnimation();
    p->Update(0.75f);
    EXPECT_FLOAT_EQ(rArm.y, 3.0f);
    p->UnfreezeAnimation();
    p->Update(0.75f);
    EXPECT_FLOAT_EQ(rArm.y, 6.0f);
    EXPECT_EQ(p->StopAnimation(-1), 0);
    EXPECT_TRUE(p->IsAnimationFinished(iHandle));

    // A name that is not a clip: no handle.
    EXPECT_EQ(p->ScheduleAnimation("Swim", &iHandle, 1.0f, 0.0f, 0.0f, false, false), E_FAIL);
    EXPECT_EQ(iHandle, -1);
    m.Finish(pOther);
    m.Finish(p);
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(XMeshInstanceTest, AFlipBookMeshPlaysItsPaperClipsOneAtATime) {
  QebAssertCapture asserts;
  {
    MeshScope m;
    // The same mesh with a complete flip-book library ("Walk", 8 frames of
    // 0.125 s, moving its "Leaf" one unit along x a frame).
    XPaperClipLibrary* pPaper = xsanimtest::NewPaperLibrary();
    QebPtr<XGraphSet> pSet = new XGraphSet();
    pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(m.pBody)),
                   "Paper");
    pSet->AddGraph(&GUID_MeshPaperClipLibrary, static_cast<IXSerializable*>(static_cast<XContainer*>(pPaper)),
                   "Paper");
    pPaper->Release();
    QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
    pMesh->SetResourceId("Mesh.Paper");
    pMesh->SetGraphSet(pSet);
    pMesh->CopyFrom(pMesh);
    m.scope.pGrm->RegisterDescriptor(pMesh);
    XResourceInstance* pCreated = nullptr;
    ASSERT_EQ(m.scope.pGrm->CreateInstance("Mesh.Paper", pCreated, "L0", false), 0);
    auto* p = static_cast<XMeshInstance*>(pCreated);
    ASSERT_TRUE(p->UsesPaperClips());
    ASSERT_TRUE(p->IsAnimationReady());
    XPaperClipInstance* pFlip = p->GetPaperClipInstance();
    ASSERT_NE(pFlip, nullptr);
    EXPECT_EQ(ChildAt(p->GetRootGroup(), 0), pFlip->GetShape());  // its drawing hangs from the root group
    EXPECT_EQ(p->FindPaperClip("Walk"), 0);
    EXPECT_EQ(p->FindPaperClip("Run"), -1);
    EXPECT_EQ(p->GetAnimationWeight(0), 0.0f);

    int32_t iHandle = -1;
    ASSERT_EQ(p->ScheduleAnimation("Walk", &iHandle, 1.0f, 0.0f, 0.0f, false, false), 0);
    EXPECT_TRUE(p->GetStateFlags() & XMeshInstance::kState_Registered);
    EXPECT_TRUE(p->IsAnimationPlaying(iHandle));
    p->Update(0.25f);  // the frame shown is chosen before the step
    p->Update(0.25f);  // 0.25 s: frame 2
    XMatrix43f m43;
    ASSERT_EQ(p->GetPaperNodeTransform(1, &m43), 0);
    EXPECT_EQ(m43.m41, 2.0f);
    p->Update(1.0f);
    p->Update(0.0f);  // 1.5 s: past the end without looping, the last frame stays
    EXPECT_TRUE(p->IsAnimationFinished(iHandle));
    ASSERT_EQ(p->GetPaperNodeTransform(1, &m43), 0);
    EXPECT_EQ(m43.m41, 7.0f);

    // A fixed pose: frame 3 at 0.4 s, held.
    EXPECT_EQ(p->PlayAnimation(0u, 0.4f, 1.0f), 0);
    p->Update(0.5f);
    p->Update(0.5f);
    ASSERT_EQ(p->GetPaperNodeTransform(1, &m43), 0);
    EXPECT_EQ(m43.m41, 3.0f);
    EXPECT_EQ(p->StopAnimation(-1), 0);
    EXPECT_FALSE(pFlip->GetPlaying());
    m.Finish(p);

    // Paper-only calls on a skeletal instance change nothing.
    XMeshInstance* pSkeletal = m.Create();
    EXPECT_EQ(pSkeletal->SetPaperShader(nullptr), E_FAIL);
    EXPECT_EQ(pSkeletal->FindPaperClip("Walk"), -1);
    EXPECT_EQ(pSkeletal->GetPaperNodeTransform(0, &m43), E_FAIL);
    EXPECT_EQ(pSkeletal->GetPaperTexture(), nullptr);
    m.Finish(pSkeletal);
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(XMeshInstanceTest, TheLightingFlagPutsTheCopyUnderALightScopeOfItsOwn) {
  {
    MeshScope m(XMeshInstance::kMeshFlag_Lighting);
    XMeshInstance* a = m.Create();
    XMeshInstance* b = m.Create();
    XGroup* pRoot = a->GetRootGroup();
    ASSERT_EQ(ChildCount(pRoot), 1u);
    XGroup* pLighting = a->GetLightingGroup();
    ASSERT_EQ(ChildAt(pRoot, 0), pLighting);
    ASSERT_TRUE(pLighting->m_pCore->GetClass()->IsKindOf(&XLightScope::c_class));
    EXPECT_EQ(a->GetAnimatedNode(), ChildAt(pLighting, 0));
    EXPECT_EQ(a->HasLighting(), 0);

    XPsLight* pLight = XSNewContainer<XPsLight>();
    EXPECT_EQ(a->AddLight(pLight), 0);
    EXPECT_EQ(a->GetLightCount(), 1u);
    EXPECT_EQ(b->GetLightCount(), 0u);
    EXPECT_EQ(b->ShareLights(a), 0);  // one list for both
    EXPECT_EQ(b->GetLightCount(), 1u);
    EXPECT_EQ(b->ClearLights(), 0);
    EXPECT_EQ(a->GetLightCount(), 0u);
    pLight->Release();

    // The manager's scene-wide lights, by name.
    XGraphicalResourceManager* pGrm = m.scope.pGrm;
    XDirectionalLight* pSun = pGrm->AddDirectionalLight("Sun", 0, nullptr);
    ASSERT_NE(pSun, nullptr);
    EXPECT_STREQ(pSun->m_Name.c_str(), "Sun");
    EXPECT_TRUE(pGrm->GetLightRoot()->IsChanged());
    EXPECT_EQ(pGrm->FindDirectionalLight("Sun"), pSun);
    Add<XPointLight>(pGrm->GetLightRoot(), "Lamp");
    EXPECT_EQ(pGrm->FindDirectionalLight("Lamp"), nullptr) << "not a directional light";
    EXPECT_EQ(a->AddLightByName("Sun"), pSun);
    EXPECT_EQ(a->GetLightCount(), 1u);
    EXPECT_EQ(a->AddLightByName("Moon"), nullptr);
    EXPECT_EQ(a->GetLightCount(), 1u);
    EXPECT_EQ(pGrm->RemoveLight("Sun"), 0);
    EXPECT_EQ(pGrm->FindDirectionalLight("Sun"), nullptr);
    EXPECT_EQ(pGrm->RemoveLight("Sun"), E_FAIL);
    EXPECT_EQ(a->GetLightCount(), 1u) << "the instance keeps the light it was given";
    XDirectionalLight* pSecond = pGrm->AddDirectionalLight("Sun", 0, nullptr);
    EXPECT_EQ(pGrm->FindDirectionalLight("Sun"), pSecond);
    m.Finish(a);
    m.Finish(b);
  }
  MeshScope plain;
  XMeshInstance* c = plain.Create();
  EXPECT_EQ(c->HasLighting(), E_FAIL);
  EXPECT_EQ(c->GetLightingGroup(), nullptr);
  QebAssertCapture asserts;
  EXPECT_EQ(c->AddLight(nullptr), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("kMeshFlagsLighting must be set in bundler"));
  asserts.Clear();
  ASSERT_NE(plain.scope.pGrm->AddDirectionalLight("Sun", 0, nullptr), nullptr);
  EXPECT_EQ(c->AddLightByName("Sun"), nullptr);
  EXPECT_TRUE(asserts.HasExpression("GetMeshDescriptor()->GetLighting()"));
  plain.Finish(c);
}

TEST(XMeshInstanceTest, OwnColoursCopyTheGeometryAndColourOnlyThisInstance) {
  {
    MeshScope m(XMeshInstance::kMeshFlag_OwnColourSet);
    XMeshInstance* p = m.Create();
    XConstColorSet* pColours = p->GetColourSet();
    ASSERT_NE(pColours, nullptr);
    auto* pCopy = static_cast<XGroup*>(ChildAt(p->GetRootGroup(), 0));
    auto* pShape = static_cast<XShape*>(ChildAt(pCopy, 3));
    ASSERT_NE(pShape, m.pSkin);  // the path down to the copied geometry is copied
    auto* pGeometry = static_cast<XGeoSet*>(pShape->m_pGeometry);
    EXPECT_NE(pGeometry, m.pSkin->m_pGeometry);
    EXPECT_EQ(pGeometry->m_pColorSet, pColours);
    EXPECT_EQ(static_cast<XGeoSet*>(m.pSkin->m_pGeometry)->m_pColorSet, nullptr);
    EXPECT_EQ(p->SetColour(0.5f, 0.25f, 1.0f, 0.75f), 0);
    EXPECT_EQ(pColours->m_Color, (XColor4f{0.5f, 0.25f, 1.0f, 0.75f}));
    m.Finish(p);
  }
  MeshScope plain;
  XMeshInstance* q = plain.Create();
  QebAssertCapture asserts;
  EXPECT_EQ(q->SetColour(1.0f, 1.0f, 1.0f, 1.0f), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("m_pColorSet"));
  plain.Finish(q);
}

}  // namespace

namespace {

TEST(XMeshInstanceTest, AGraphThatLoopsEndsTheWalksAndSharesNothingItCouldNotCopy) {
  MeshScope m;
  const uint32_t uOffset = QEB_FIELD_OFFSET(XInteriorNode, m_Children);
  // The "Hats" selector group holds itself, twice, as a bad file can: it is
  // copied, and the copy's walk ends.
  auto* pHats = static_cast<XGroup*>(ChildAt(m.pBody, 1));
  for (int i = 0; i < 2; ++i)
    XMFImpl::AppendInterface(pHats, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pHats)));
  XMeshInstance* p = m.Create();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetSelectorCount(), 1u);
  EXPECT_NE(p->SetSelectorChild(0, 1), pHats);
  m.Finish(p);

  // A plain group that holds itself cannot be copied: the instance stands
  // with no copy and no selectors of the mesh's own.
  XGroup* pLoop = Add<XGroup>(m.pBody, "Loop");
  for (int i = 0; i < 2; ++i)
    XMFImpl::AppendInterface(pLoop, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pLoop)));
  p = m.Create();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ChildCount(p->GetRootGroup()), 0u);
  EXPECT_EQ(p->GetSelectorCount(), 0u);
  m.Finish(p);
  // Let the loops go.
  XMFImpl::RemoveInterfaces(pLoop, uOffset, 0, 2);
  XMFImpl::RemoveInterfaces(pHats, uOffset, 2, 2);
}

// Live containers of each class a skinned mesh's copy is made of.
std::vector<uint32_t> LiveCopyClasses() {
  std::vector<uint32_t> counts;
  for (QebClass* pClass : {&XGroup::c_class, &XTransform::c_class, &XChildSelector::c_class, &XBone::c_class,
                           &XSkin::c_class, &XSkinShape::c_class, &XSkeleton::c_class}) {
    uint32_t n = 0;
    for (IXUnknown* p = pClass->GetFirstInstance(); p != nullptr; p = pClass->GetNextInstance(p)) ++n;
    counts.push_back(n);
  }
  return counts;
}

// A skin as the content tool makes one, beside the mesh's body: a bone
// under its own placed group, the skin node tied to a skeleton, and two
// skinned shapes whose palettes name the bone.
XSkin* AddSkin(XGroup* pBody) {
  XGroup* pHip = Add<XGroup>(pBody, "Hip");
  GiveCore<XTransform>(pHip);
  XBone* pBone = Add<XBone>(pHip);
  XSkin* pSkin = Add<XSkin>(pBody, "Body");
  pSkin->m_Skeleton = XSNewContainer<XSkeleton>();  // the skin keeps the creation reference
  for (const char* pszName : {"BodyFill", "BodyOutline"}) {
    XSkinShape* pShape = Add<XSkinShape>(pSkin, pszName);
    pShape->m_pGeometry = XSNewContainer<XTriangleSet>();
    XMFImpl::AppendInterface(pShape, QEB_FIELD_OFFSET(XSkinShape, m_Bones),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pBone)));
  }
  return pSkin;
}

// Whenever its last reference goes, an instance of a mesh with clips gives
// back every container of its copy (the animation binds the copy, so the
// copy lives as long as the instance's animation): released while the
// manager runs, played or not, and released after the manager has gone, as
// the front end's background is at the program's end (the instance is
// then given back to its pool at once, not at the exit, after the container
// classes that release their members).
TEST(XMeshInstanceTest, AReleasedInstanceOfASkinnedMeshWithClipsLeavesNothingOfItsCopy) {
  xrmbundletest::StartClasses();
  const std::vector<uint32_t> before = LiveCopyClasses();
  struct Case {
    const char* pszName;
    bool bPlay;
    bool bAfterTheManager;
  };
  for (const Case& k : {Case{"never played", false, false}, Case{"played", true, false},
                        Case{"released after the manager", true, true}}) {
    SCOPED_TRACE(k.pszName);
    QebAssertCapture asserts;  // the manager's end reports the instance it still has out
    auto pScope = std::make_unique<MeshScope>();
    XSkin* pSkin = AddSkin(pScope->pBody);
    const std::vector<uint32_t> withMesh = LiveCopyClasses();
    XMeshInstance* p = pScope->Create();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->IsAnimationReady());
    auto* pCopy = static_cast<XGroup*>(ChildAt(p->GetRootGroup(), 0));
    auto* pSkinCopy = static_cast<XSkin*>(ChildAt(pCopy, 5));
    ASSERT_NE(pSkinCopy, pSkin) << "the skin is the instance's own";
    ASSERT_NE(ChildAt(pSkinCopy, 0), ChildAt(pSkin, 0));
    EXPECT_NE(LiveCopyClasses(), withMesh);
    if (k.bPlay) {
      ASSERT_EQ(p->ScheduleAnimation("Walk", nullptr, 1.0f, 0.0f, 0.0f, true, false), 0);
      p->Update(0.5f);
    }
    if (!k.bAfterTheManager) {
      pScope->Finish(p);
      EXPECT_EQ(LiveCopyClasses(), withMesh);
      pScope.reset();
    } else {
      pScope.reset();
      ASSERT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
      EXPECT_EQ(XMeshDescriptor::GetNumAllocatedInstances(), 1u);
      p->Release();
      EXPECT_EQ(XMeshDescriptor::GetNumAllocatedInstances(), 0u) << "back in its pool at once";
    }
    EXPECT_EQ(LiveCopyClasses(), before) << "the mesh and every copy of it are gone";
  }
}

}  // namespace

namespace {

// The mesh's "Skin" shape drawn with a simple shader over one texture map
// ("Old"), and a second shape "Glow" with a shader instance holding the
// float uniform "glow" (0.5).
struct MeshShaderRig {
  explicit MeshShaderRig(MeshScope& m) {
    XSimpleShader* pShader = XSNewContainer<XSimpleShader>();
    pOld = XSNewContainer<XTextureMap>();
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pOld)));
    pOld->Release();
    m.pSkin->m_pShader = pShader;  // the shape keeps the creation reference
    pSkinShader = pShader;

    XShape* pGlow = Add<XShape>(m.pBody, "Glow");
    pGlow->m_pGeometry = XSNewContainer<XTriangleSet>();
    XSlShaderInstance* pInstance = XSNewContainer<XSlShaderInstance>();
    for (const char* pszName : {"glo", "glow"}) {
      XNamedAttribute* pUniform = XSNewContainer<XNamedAttribute>();
      pUniform->m_Name = pszName;
      XDataFloat* pValue = XSNewContainer<XDataFloat>();
      pValue->m_Value = 0.5f;
      pUniform->m_pData = pValue;  // the attribute keeps the creation reference
      XMFImpl::AppendInterface(pInstance, QEB_FIELD_OFFSET(XSlShaderInstance, m_Attributes),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pUniform)));
      pUniform->Release();
      values.push_back(pValue);
    }
    pGlow->m_pShader = pInstance;
  }
  // The simple shader of the instance's "Skin" shape.
  static XSimpleShader* SkinShaderOf(XMeshInstance* p) {
    auto* pCopy = static_cast<XGroup*>(ChildAt(p->GetRootGroup(), 0));
    return static_cast<XSimpleShader*>(static_cast<XShape*>(ChildAt(pCopy, 3))->m_pShader);
  }
  static XContainer* FirstStage(XSimpleShader* p) { return XSListEntry(p->m_TextureStages, 0); }

  XTextureMap* pOld = nullptr;
  XSimpleShader* pSkinShader = nullptr;
  std::vector<XDataFloat*> values;  // "glo", "glow"
};

TEST(XMeshInstanceTest, SkinsAndShaderFloatsReachTheShadersUnderTheInstance) {
  {
  MeshScope m(XMeshInstance::kMeshFlag_SkinControl);
  MeshShaderRig rig(m);
  QebPtr<XOglTextureMap> pMap;
  pMap.Attach(XSNewContainer<XOglTextureMap>());
  {
    QebPtr<XPsTexFont> pSprite;
    pSprite.Attach(XSNewContainer<XPsTexFont>());
    XPsTextureReference* pTexture = XSNewContainer<XPsTextureReference>();
    pTexture->m_TextureMap = pMap.Get();
    pMap->AddRef();  // the reference holds its map
    const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pSprite->m_Textures) -
                                               reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pSprite.Get())));
    XMFImpl::AppendInterface(pSprite.Get(), uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pTexture)));
    pTexture->Release();
    QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
    pBitmap->SetResourceId("Skin.Red");
    pBitmap->SetSpriteShader(pSprite.Get());
    ASSERT_EQ(pBitmap->Load(), 0);
    m.scope.pGrm->RegisterDescriptor(pBitmap);
  }

  XMeshInstance* a = m.Create();
  XMeshInstance* b = m.Create();
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->GetSkinControl());
  XSimpleShader* pShaderA = MeshShaderRig::SkinShaderOf(a);
  ASSERT_NE(pShaderA, rig.pSkinShader) << "a skin-controlled mesh copies the way down to its texture maps";
  ASSERT_EQ(a->SetSkin("Skin.Red"), 0);
  EXPECT_EQ(MeshShaderRig::FirstStage(pShaderA), static_cast<XContainer*>(pMap.Get()));
  EXPECT_EQ(pShaderA->m_TextureStages->GetElementCount(), 1u) << "the first stage is replaced, not added";
  EXPECT_NE(MeshShaderRig::FirstStage(MeshShaderRig::SkinShaderOf(b)), static_cast<XContainer*>(pMap.Get()));
  EXPECT_EQ(MeshShaderRig::FirstStage(rig.pSkinShader), static_cast<XContainer*>(rig.pOld));

  // An empty stage list takes the map as its only element.
  XMFImpl::RemoveInterfaces(pShaderA, QEB_FIELD_OFFSET(XSimpleShader, m_TextureStages), 0, 1);
  ASSERT_EQ(a->SetSkin("Skin.Red"), 0);
  EXPECT_EQ(MeshShaderRig::FirstStage(pShaderA), static_cast<XContainer*>(pMap.Get()));
  EXPECT_EQ(a->SetSkin("Skin.Missing"), E_FAIL);
  {
    QebAssertCapture asserts;  // a resource that is not a bitmap
    EXPECT_EQ(a->SetSkin("Mesh.Zarn"), E_FAIL);
    EXPECT_EQ(asserts.Count(), 1u);
  }

  // Only the uniform of exactly that name changes.
  EXPECT_EQ(a->SetShaderFloat("glow", 2.0f), 0);
  EXPECT_EQ(rig.values[1]->m_Value, 2.0f);
  EXPECT_EQ(rig.values[0]->m_Value, 0.5f);
  EXPECT_EQ(a->SetShaderFloat("nothing", 3.0f), 0);
  EXPECT_EQ(rig.values[1]->m_Value, 2.0f);
  m.Finish(a);
  m.Finish(b);
  }

  // Without the mesh's skin flag the call is reported.
  MeshScope plain;
  XMeshInstance* c = plain.Create();
  QebAssertCapture asserts;
  EXPECT_EQ(c->SetSkin("Skin.Red"), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("m_bSkinControl"));
  plain.Finish(c);
}

}  // namespace
