// Baking a mesh instance's skeletal clips into the paper clips of its
// flip-book library: frame counts, change bits, the drawing order, the
// frame layout and its quantisation, renamed nodes and the reports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"

namespace {

template <class T>
T* PaperAdd(XInteriorNode* pParent, const char* pszName) {
  T* p = XSNewContainer<T>();
  p->m_Name = pszName;
  XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(p));
  p->Release();
  return p;
}

XGroup* Moved(XInteriorNode* pParent, const char* pszName, XVector3f at) {
  XGroup* p = PaperAdd<XGroup>(pParent, pszName);
  auto* pMove = XSNewContainer<XTransform>();
  pMove->SetTranslate(at);
  p->m_pCore = pMove;  // the group keeps the creation reference
  return p;
}

template <class T>
std::vector<T> Read(const QebArray* p) {
  std::vector<T> out(p ? p->GetElementCount() : 0);
  if (!out.empty()) std::memcpy(out.data(), p->GetElements(), out.size() * sizeof(T));
  return out;
}

// A mesh "Mesh.Paper" of this graph, facing z:
//   Body
//     ArmShapeL  (at 0, 3, 3; raised to y 9 by "Walk")
//     Near       (at 0, 0, 1)
//       Hats     (a child selector over HatA and HatB)
//     Arm        (at -0.7, 0, 2)
// with clips "Walk" (1.0 s) and "Jump" (1.01 s, still), and a flip-book
// library whose nodes the paper conversion set up, named as given.
class PaperScope {
 public:
  explicit PaperScope(const std::vector<std::pair<std::string, uint8_t>>& nodes) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 2);
    scope.Start();
    XGroup* pBody = XSNewContainer<XGroup>();
    pBody->m_Name = "Body";
    Moved(pBody, "ArmShapeL", XVector3f{0.0f, 3.0f, 3.0f});
    XGroup* pHats = PaperAdd<XGroup>(Moved(pBody, "Near", XVector3f{0.0f, 0.0f, 1.0f}), "Hats");
    pHats->m_pCore = XSNewContainer<XChildSelector>();
    PaperAdd<XGroup>(pHats, "HatA");
    PaperAdd<XGroup>(pHats, "HatB");
    Moved(pBody, "Arm", XVector3f{-0.7f, 0.0f, 2.0f});

    QebPtr<XGraphSet> pSet = new XGraphSet();
    pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), "Paper");
    pBody->Release();
    QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
    pClips->SetAttributeCount(1);
    *pClips->GetAttribute(0) = XAnimAttribute{
        "ArmShapeL", static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex()), 1, 0x01};
    XAnimChannelArray* pChannels = nullptr;
    pClips->AddClip(XAnimClipInfo{"Walk", 1.0f}, &pChannels);
    (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
    (*pChannels)[0].keys = {XAnimKey{0.0f, 3.0f, 1.0f, 4.0f, 1.0f, 4.0f}, XAnimKey{1.0f, 9.0f, 1.0f, 4.0f, 1.0f, 4.0f}};
    pClips->AddClip(XAnimClipInfo{"Jump", 1.01f}, nullptr);
    pClips->Optimise();
    pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");

    pLibrary = XSNewContainer<XPaperClipLibrary>();
    pLibrary->m_Axis = kPaperAxis_Z;
    pLibrary->m_Status = kPaperLib_NodesComplete;
    pLibrary->m_NumNodes = static_cast<uint32_t>(nodes.size());
    for (const auto& [strName, uFrame] : nodes) {
      auto* pNode = XSNewContainer<XPaperNode>();
      pNode->m_Name = strName.c_str();
      pNode->m_TextureFrameID = uFrame;
      XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperNodes),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pNode)));
      pNode->Release();
    }
    pSet->AddGraph(&GUID_MeshPaperClipLibrary, static_cast<IXSerializable*>(static_cast<XContainer*>(pLibrary)),
                   "PaperClipLibrary");
    pMesh = new XMeshDescriptor();
    pMesh->SetResourceId("Mesh.Paper");
    pMesh->SetGraphSet(pSet);
    pMesh->CopyFrom(pMesh);
    scope.pGrm->RegisterDescriptor(pMesh);
    XResourceInstance* pCreated = nullptr;
    scope.pGrm->CreateInstance("Mesh.Paper", pCreated, "L0", false);
    pInstance = static_cast<XMeshInstance*>(pCreated);
  }
  ~PaperScope() {
    if (pInstance) pInstance->Release();
    scope.pGrm->FlushPendingFrees();
    pLibrary->Release();
  }
  XPaperClip* Clip(uint32_t i) const { return static_cast<XPaperClip*>(XSListEntry(pLibrary->m_PaperClips, i)); }
  std::string NodeName(uint32_t i) const {
    return static_cast<XPaperNode*>(XSListEntry(pLibrary->m_PaperNodes, i))->m_Name.c_str();
  }

  xrmtest::GrmTestScope scope;
  QebPtr<XMeshDescriptor> pMesh;
  XPaperClipLibrary* pLibrary = nullptr;
  XMeshInstance* pInstance = nullptr;
};

TEST(XMeshInstancePaperTest, EachClipBecomesAPaperClipHoldingOnlyWhatChangesAfterItsFirstFrame) {
  QebAssertCapture asserts;
  {
    PaperScope m({{"ArmShapeL", 0}, {"Hats", 2}, {"Arm", 0}});
    ASSERT_NE(m.pInstance, nullptr);
    ASSERT_FALSE(m.pInstance->UsesPaperClips());  // nodes only: the skeletal clips play
    m.pInstance->SetSelectorChild(0, 1);
    m.pInstance->GeneratePaperClips();
    EXPECT_EQ(asserts.Count(), 0u);
    EXPECT_EQ(m.pLibrary->m_Status, kPaperLib_Complete);
    EXPECT_EQ(m.pLibrary->m_NumPaperClips, 2u);
    EXPECT_EQ(m.pLibrary->m_FrameTimeLength, 0.033333335f);
    ASSERT_EQ(XSListCount(m.pLibrary->m_PaperClips), 2u);
    // The first "Shape" of a name goes; a name without it stays.
    EXPECT_EQ(m.NodeName(0), "ArmL");
    EXPECT_EQ(m.NodeName(1), "Hats");
    EXPECT_EQ(m.NodeName(2), "Arm");

    // The clips in the library's (sorted) order: "Jump" lasts 1.01 s.
    const XPaperClip* pJump = m.Clip(0);
    EXPECT_STREQ(pJump->m_Name.c_str(), "Jump");
    EXPECT_EQ(pJump->m_NumFrames, 31u);
    EXPECT_EQ(Read<uint16_t>(pJump->m_ActiveNodeElements), (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(pJump->m_FrameNodeSize, 0u);
    EXPECT_EQ(Read<int16_t>(pJump->m_FrameData).size(), 24u);  // frame 0 only

    const XPaperClip* pWalk = m.Clip(1);
    EXPECT_STREQ(pWalk->m_Name.c_str(), "Walk");
    EXPECT_EQ(pWalk->m_NumFrames, 30u);
    // Only the raised arm moves; the hats keep texture frame 2 + child 1.
    EXPECT_EQ(Read<uint16_t>(pWalk->m_ActiveNodeElements), (std::vector<uint16_t>{1, 0, 0}));
    EXPECT_EQ(Read<uint16_t>(pWalk->m_NodeOffsets), (std::vector<uint16_t>{0, 3, 3}));
    EXPECT_EQ(pWalk->m_FrameNodeSize, 3u);
    // Depths (z) 3, 1, 2 draw in the order 1, 2, 0.
    EXPECT_EQ(Read<uint8_t>(pWalk->m_NodeOrder), (std::vector<uint8_t>{1, 2, 0}));
    const std::vector<int16_t> data = Read<int16_t>(pWalk->m_FrameData);
    ASSERT_EQ(data.size(), 3u * 8 + 3u * 29);
    // Frame 0, per node: placement, position (x 128, truncated), texture.
    const std::vector<int16_t> first(data.begin(), data.begin() + 24);
    EXPECT_EQ(first, (std::vector<int16_t>{128, 0, 0, 128, 0, 384, 384, 0,  //
                                           128, 0, 0, 128, 0, 0, 128, 3,    //
                                           128, 0, 0, 128, -89, 0, 256, 0}));
    // Later frames hold the arm's position only, rising to the clip's end.
    EXPECT_EQ(data[24], 0);
    EXPECT_GT(data[25], 384);
    EXPECT_GT(data.end()[-2], data[25]);
    EXPECT_LE(data.end()[-2], 9 * 128);
    EXPECT_EQ(data.end()[-1], 384);

    // A second generation is reported and appends another set.
    m.pInstance->GeneratePaperClips();
    EXPECT_TRUE(asserts.HasExpression("The PaperClipLibrary has already generated paper clips"));
    EXPECT_EQ(XSListCount(m.pLibrary->m_PaperClips), 4u);
  }
}

// The tools bake through an instance of their own, which the manager's
// pending frees and update pass never see, even where a manager runs.
TEST(XMeshInstancePaperTest, AMeshIsBakedThroughAnInstanceNoManagerHolds) {
  QebAssertCapture asserts;
  {
    PaperScope m({{"ArmShapeL", 0}, {"Hats", 2}, {"Arm", 0}});
    const uint32_t uBefore = XMeshInstance::GetConstructedCount();
    EXPECT_TRUE(XMeshInstance::GeneratePaperClipsOf(m.pMesh.Get()));
    EXPECT_EQ(XMeshInstance::GetConstructedCount(), uBefore);
    m.scope.pGrm->FlushPendingFrees();
    EXPECT_EQ(m.pLibrary->m_Status, kPaperLib_Complete);
    EXPECT_EQ(XSListCount(m.pLibrary->m_PaperClips), 2u);
    EXPECT_FALSE(XMeshInstance::GeneratePaperClipsOf(nullptr));
  }
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST(XMeshInstancePaperTest, MissingNodesAndOversizedLibrariesAreReported) {
  QebAssertCapture asserts;
  {
    // A node the graph lacks samples zero placement and position.
    PaperScope m({{"ArmShape", 4}});
    m.pInstance->GeneratePaperClips();
    EXPECT_TRUE(asserts.HasExpression("Query node transform couldn't find paper node object"));
    EXPECT_EQ(m.NodeName(0), "Arm");
    const std::vector<int16_t> data = Read<int16_t>(m.Clip(1)->m_FrameData);
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data, (std::vector<int16_t>{0, 0, 0, 0, 0, 0, 0, 4}));
  }
  {
    // 75 nodes are more than the frame layout holds: nothing is generated.
    std::vector<std::pair<std::string, uint8_t>> nodes;
    for (int i = 0; i < 75; ++i) nodes.emplace_back("Arm", 0);
    PaperScope m(nodes);
    QebAssertCapture many;
    m.pInstance->GeneratePaperClips();
    EXPECT_TRUE(many.HasExpression("Too many paper animation nodes!"));
    EXPECT_EQ(XSListCount(m.pLibrary->m_PaperClips), 0u);
    EXPECT_EQ(m.pLibrary->m_Status, kPaperLib_NodesComplete);
  }
  {
    // A library without nodes set up is reported, and generation goes on.
    PaperScope m({});
    m.pLibrary->m_Status = kPaperLib_Invalid;
    QebAssertCapture invalid;
    m.pInstance->GeneratePaperClips();
    EXPECT_TRUE(invalid.HasExpression(
        "The PaperClipLibrary has no nodes setup - you need to apply the XConvertToPaperAnimAction to the object's "
        "GraphSet"));
    EXPECT_EQ(m.pLibrary->m_Status, kPaperLib_Complete);
  }
}

}  // namespace
