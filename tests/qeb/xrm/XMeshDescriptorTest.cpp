// Mesh descriptors: the stream form (an unexpected version still reads; a
// complete flip-book library saves without the skeletal clips), callbacks
// resolved at load, and the animation queries by index and by name.
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "XrmBundleTestSupport.h"

namespace {

using namespace xrmbundletest;

// Creates the container through its class object rather than with new. CreateInstance returns a
// plain IXUnknown, so XContainerFromUnknown has to find the container before the downcast to T.
// That last cast is static and holds because T's own class made the object.
template <class T>
QebPtr<T> XMeshDescriptorTestNew() {
  StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

// A graph set with a root node and a clip library of two clips ("Jump" 0.5 s,
// "Walk" 1.5 s, in that order once optimised).
QebPtr<XGraphSet> XMeshDescriptorTestGraphSet(QebPtr<XGroup>& rRoot) {
  // The root group goes back through rRoot so a test can compare it with what the descriptor
  // resolves. The clips are added as Walk, Jump, but after Optimise Jump is index 0 and Walk is
  // index 1, which the index checks rely on.
  QebPtr<XGraphSet> pSet = new XGraphSet();
  rRoot = XMeshDescriptorTestNew<XGroup>();
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(rRoot.Get()), "Zarn");
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  pClips->AddClip(XAnimClipInfo{"Walk", 1.5f}, nullptr);
  pClips->AddClip(XAnimClipInfo{"Jump", 0.5f}, nullptr);
  pClips->Optimise();  // only the optimised form is stored
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  return pSet;
}

// Writes the descriptor to bytes and loads a new one from them. A failed load is recorded here and
// gives an empty pointer, so callers must test the result before using it.
QebPtr<XMeshDescriptor> XMeshDescriptorTestRoundTrip(XMeshDescriptor* pOut) {
  const std::vector<uint8_t> bytes = WriteRoot(pOut);
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = QebLoadObjectFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), &pRoot);
  EXPECT_GE(hr, 0) << "written " << bytes.size() << " bytes";
  if (FAILED(hr) || !pRoot) return QebPtr<XMeshDescriptor>();
  // The casts go down one base at a time from the interface the loader returned. None is checked
  // at run time, so the root written must be a mesh descriptor.
  QebPtr<XMeshDescriptor> pIn =
      static_cast<XMeshDescriptor*>(static_cast<IXBaseResourceDescriptor*>(static_cast<IXSerializable*>(pRoot)));
  // The loader's reference is dropped only after pIn holds the object.
  pRoot->Release();
  return pIn;
}

TEST(XMeshDescriptorTest, ClipsAreFoundByNameAndIndexThroughTheGraphSet) {
  StartClasses();
  QebPtr<XGroup> pRoot;
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("Mesh.Zarn");
  pMesh->SetGraphSet(XMeshDescriptorTestGraphSet(pRoot));
  ASSERT_EQ(pMesh->CopyFrom(pMesh), 0);  // resolves the root node from its own graph set
  EXPECT_EQ(pMesh->GetGraphRootNode(), static_cast<XNode*>(pRoot.Get()));
  EXPECT_EQ(pMesh->GetAnimationCount(), 2u);
  // 9 is neither a valid index nor the 0 a failed lookup writes, so both results below show that
  // the call wrote the variable.
  uint32_t uIndex = 9;
  EXPECT_EQ(pMesh->FindAnimation("Walk", &uIndex), 0);  // optimising sorted the clips by name
  EXPECT_EQ(uIndex, 1u);
  EXPECT_EQ(pMesh->FindAnimation("Swim", &uIndex), E_FAIL);
  EXPECT_EQ(uIndex, 0u);
  float fLength = 0.0f;
  EXPECT_EQ(pMesh->GetAnimationLength("Walk", &fLength), 0);
  EXPECT_FLOAT_EQ(fLength, 1.5f);
  XString strName;
  EXPECT_EQ(pMesh->GetAnimationName(0, &strName), 0);
  EXPECT_EQ(strName, XString("Jump"));
  // The capture starts here so that its count covers just the next two calls. Two clips make 0 and
  // 1 the valid indices, so 2 is the first one out of range.
  QebAssertCapture asserts;
  EXPECT_EQ(pMesh->GetAnimationLength(2u, &fLength), E_FAIL);
  EXPECT_EQ(pMesh->FindPaperClip("Walk"), -1);  // no flip-book library: reported
  EXPECT_EQ(asserts.Count(), 2u);

  // Without any library the index is left alone.
  QebPtr<XMeshDescriptor> pBare = new XMeshDescriptor();
  pBare->SetGraphSet(new XGraphSet());
  uIndex = 7;
  EXPECT_EQ(pBare->FindAnimation("Walk", &uIndex), E_FAIL);
  EXPECT_EQ(uIndex, 7u);
  // The two earlier reports are still held, so they are cleared before counting the one from
  // CopyFrom. That call fails although pMesh has a root node, because pBare's own set is the one
  // searched.
  asserts.Clear();
  EXPECT_EQ(pBare->CopyFrom(pMesh), E_FAIL);  // no root node in its graph set
  EXPECT_EQ(asserts.Count(), 1u);
}

TEST(XMeshDescriptorTest, ACompleteFlipBookMeshSavesWithoutItsSkeletalClips) {
  StartClasses();
  QebPtr<XGroup> pRoot;
  QebPtr<XGraphSet> pSet = XMeshDescriptorTestGraphSet(pRoot);
  QebPtr<XPaperClipLibrary> pPaper = XMeshDescriptorTestNew<XPaperClipLibrary>();
  pPaper->m_FrameTimeLength = 0.25f;
  QebPtr<XPaperClip> pClip = XMeshDescriptorTestNew<XPaperClip>();
  pClip->m_Name = "Spin";
  pClip->m_NumFrames = 8;
  // AppendInterface finds the list by its byte offset from the container, so the offset is
  // measured from the XContainer base and not from the derived pointer.
  const auto uOffset = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(&pPaper->m_PaperClips) -
                                             reinterpret_cast<const uint8_t*>(static_cast<XContainer*>(pPaper.Get())));
  XMFImpl::AppendInterface(pPaper.Get(), uOffset, static_cast<IXSerializable*>(pClip.Get()));
  pSet->AddGraph(&GUID_MeshPaperClipLibrary, static_cast<IXSerializable*>(pPaper.Get()), "Paper");

  // The first status is the contrast case, where the skeletal data must survive saving; the second
  // is the one that drops it.
  for (int32_t iStatus : {kPaperLib_NodesComplete, kPaperLib_Complete}) {
    QebPtr<XMeshDescriptor> pOut = new XMeshDescriptor();
    pOut->SetResourceId("Mesh.Zarn");
    pOut->m_Flags = XMeshDescriptor::kMeshFlagsLighting;
    pOut->m_iInitCallbackIndex = 3;
    // Each pass gets a graph set of its own, but the graphs in it are the same objects.
    QebPtr<XGraphSet> pCopy = new XGraphSet();
    for (uint32_t i = 0; i < pSet->GetGraphCount(); ++i) {
      GUID type{};
      IXUnknown* pObject = nullptr;
      ASSERT_EQ(pSet->GetGraph(i, &type, &pObject, nullptr), 0);
      pCopy->AddGraph(&type, pObject, "");
      // GetGraph handed out a reference, which is given back once the new set has the object.
      pObject->Release();
    }
    pOut->SetGraphSet(pCopy);
    // The library is shared with pCopy, so setting the status after the set was filled still
    // decides how pOut is saved.
    pPaper->m_Status = iStatus;
    ASSERT_EQ(pOut->CopyFrom(pOut), 0);
    QebPtr<XMeshDescriptor> pIn = XMeshDescriptorTestRoundTrip(pOut);
    ASSERT_TRUE(pIn) << iStatus;
    EXPECT_TRUE(pIn->GetLighting());
    EXPECT_EQ(pIn->m_iInitCallbackIndex, 3);
    ASSERT_NE(pIn->GetGraphSet(), nullptr);
    ASSERT_NE(pIn->GetPaperClipLibrary(), nullptr);  // taken from the graph set when read
    const bool bComplete = iStatus == kPaperLib_Complete;
    EXPECT_EQ(pIn->GetGraphSet()->GetGraphCountOfType(&GUID_MeshClipLibrary), bComplete ? 0u : 1u);
    // A complete library costs the mesh its root node as well as its clip library. Comparing with
    // bComplete checks both directions: the root is missing when complete and present otherwise.
    EXPECT_EQ(pIn->GetGraphRootNode() == nullptr, bComplete);
    // The flip-book clips answer the animation queries.
    EXPECT_EQ(pIn->GetAnimationCount(), 1u);
    // These answers are the same in both passes. With nodes only, the two skeletal clips are still
    // in the set, yet the count is 1, so the flip-book library takes precedence.
    EXPECT_EQ(pIn->FindPaperClip("Spin"), 0);
    float fLength = 0.0f;
    EXPECT_EQ(pIn->GetAnimationLength(0u, &fLength), 0);
    // 8 frames of 0.25 s each.
    EXPECT_FLOAT_EQ(fLength, 2.0f);
  }
}

TEST(XMeshDescriptorTest, TheExpandedInfoIsMadeFromTheOlderOne) {
  StartClasses();
  QebPtr<XGroup> pRoot;
  QebPtr<XGraphSet> pSet = XMeshDescriptorTestGraphSet(pRoot);
  QebPtr<XAnimInfo> pInfo = XMeshDescriptorTestNew<XAnimInfo>();
  pInfo->m_HasAnimatedAlpha = 1;
  pSet->AddGraph(&GUID_MeshAnimInfo, static_cast<IXSerializable*>(pInfo.Get()), "Info");
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetGraphSet(pSet);
  ASSERT_EQ(pMesh->CopyFrom(pMesh), 0);
  EXPECT_TRUE(pMesh->GetAnimatedAlpha());
  EXPECT_FALSE(pMesh->GetAnimatedColor());
  // The alpha flag is carried over from the older info, while the argument alone decides the
  // placement flag. The older info is gone afterwards, so queries are then answered from the
  // expanded one.
  XExpandedAnimInfo* pExpanded = pMesh->GetExpandedAnimInfo(true);
  ASSERT_NE(pExpanded, nullptr);
  EXPECT_EQ(pExpanded->m_Flags, static_cast<uint32_t>(kAIHasAnimatedAlpha | kAIHasAnimatedPlacement));
  EXPECT_EQ(pMesh->GetAnimInfo(), nullptr);
  EXPECT_TRUE(pMesh->GetAnimatedPlacement());
  // A second call changes the existing object: pExpanded, taken earlier, loses its placement flag
  // and keeps alpha.
  pMesh->GetExpandedAnimInfo(false);
  EXPECT_EQ(pExpanded->m_Flags, static_cast<uint32_t>(kAIHasAnimatedAlpha));
}

}  // namespace

namespace {

TEST(XMeshDescriptorTest, AnUnexpectedVersionIsReportedAndStillRead) {
  StartClasses();
  QebPtr<XGroup> pRoot;
  QebPtr<XMeshDescriptor> pOut = new XMeshDescriptor();
  pOut->SetResourceId("Mesh.Zarn");
  pOut->SetGraphSet(XMeshDescriptorTestGraphSet(pRoot));
  pOut->m_uMeshDescVersion = 2;
  pOut->m_iInstanceCallbackIndex = 5;
  // The capture must exist before the round trip, since the version is reported during it.
  QebAssertCapture asserts;
  QebPtr<XMeshDescriptor> pIn = XMeshDescriptorTestRoundTrip(pOut);
  ASSERT_TRUE(pIn);
  EXPECT_TRUE(asserts.HasExpression("m_uMeshDescVersion == kMeshDescriptorVersion"));
  EXPECT_EQ(pIn->m_uMeshDescVersion, 2u);
  // This index and the two graphs checked below show that reading went on past the version instead
  // of stopping there.
  EXPECT_EQ(pIn->m_iInstanceCallbackIndex, 5);
  ASSERT_NE(pIn->GetGraphSet(), nullptr);
  EXPECT_EQ(pIn->GetGraphSet()->GetGraphCount(), 2u);
}

}  // namespace
