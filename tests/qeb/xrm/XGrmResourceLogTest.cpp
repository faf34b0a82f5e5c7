// The graphical resource manager's asks in the resource log: what each ask
// found, under the descriptor's own name and kind; a null resource asked
// for an instance, a mesh without a shape and a picture of one colour are
// placeholders.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <string>
#include <vector>

#include "XrmBundleTestSupport.h"
#include "XrmTestKind.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRef.h"
#include "qeb/xs/XNode.h"

namespace {

// Checks how the graphical resource manager's asks are entered in the resource log and how the
// state it enters is chosen. The fixture gives each test a freshly started log. The first test
// drives the manager through a scope and compares the log's text and its counts by state. The
// other two call the manager's static classifiers directly, on meshes built node by node and on
// pictures encoded as PNG and read back.
class XGrmResourceLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The log is static state that outlives a test, so it is stopped before it is started: the
    // exact text and counts expected below hold only if no earlier asks are left in it.
    XResourceLog::Stop();
    XResourceLog::Start();
  }
  void TearDown() override { XResourceLog::Stop(); }
};

template <class T>
QebPtr<T> GrmResourceLogNew() {
  // The classes are started first because the instance is made through the class object of T.
  xrmbundletest::StartClasses();
  IXUnknown* p = T::c_class.CreateInstance();
  return QebPtr<T>(static_cast<T*>(XContainerFromUnknown(p)));
}

// A mesh whose root group holds the given nodes (a group of groups when
// bNested), or a mesh with no graph at all when bRoot is false.
QebPtr<XMeshDescriptor> GrmResourceLogMesh(bool bRoot, bool bShape, bool bNested) {
  // With bRoot false the other two flags have no effect, since the mesh is returned before any
  // node is made.
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("Mesh");
  if (!bRoot) return pMesh;
  QebPtr<XGraphSet> pSet = new XGraphSet();
  QebPtr<XGroup> pRoot = GrmResourceLogNew<XGroup>();
  XInteriorNode* pParent = pRoot.Get();
  QebPtr<XGroup> pInner = GrmResourceLogNew<XGroup>();
  if (bNested) {
    XMFImpl::AppendInterface(pRoot.Get(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pInner.Get()));
    // The shape goes under the inner group from here on, so a search that looked only at the
    // root's direct children would miss it.
    pParent = pInner.Get();
  }
  // The shape is made in either case but joins the graph only when bShape is set; otherwise it
  // goes away with its pointer on return.
  QebPtr<XShape> pShape = GrmResourceLogNew<XShape>();
  if (bShape)
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(pShape.Get()));
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(pRoot.Get()), "Mesh");
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);  // resolves the root node from its own graph set
  return pMesh;
}

TEST_F(XGrmResourceLogTest, EveryAskIsNotedWithWhatItFound) {
  xrmtest::GrmTestScope scope;
  scope.Start();
  scope.AddDescriptor("Blob");
  scope.AddDescriptor("Gib_Wood_A");
  // Two asks for one name share a single line: Blob is asked for here and on the next line, giving
  // 2 asks and 0 missed, while Nowhere gives 2 and 2.
  EXPECT_NE(scope.pGrm->FindDescriptor("Blob"), nullptr);
  EXPECT_EQ(scope.pGrm->LookUpResource("Blob"), 0);
  EXPECT_EQ(scope.pGrm->FindDescriptor("Nowhere"), nullptr);
  EXPECT_EQ(scope.pGrm->LookUpResource("Nowhere"), 1);
  XResourceInstance* p = nullptr;
  // A prefix ask that matches nothing has no descriptor to name it, so it is logged under the
  // pattern Gib_*Glass* with kind unknown.
  EXPECT_EQ(scope.pGrm->CreateInstanceByPrefix("Gib_", "Glass", p, nullptr, false), E_FAIL);
  // The ask that succeeds is logged under the descriptor it picked, Gib_Wood_A, not under a
  // pattern.
  EXPECT_EQ(scope.pGrm->CreateInstanceByPrefix("Gib_", "Wood", p, nullptr, false), 0);
  ASSERT_NE(p, nullptr);
  // The instance comes back with a reference that the caller has to give up.
  p->Release();
  // The test kind is a null resource: found as such, a placeholder once an
  // instance of it is asked for.
  EXPECT_EQ(XResourceLog::Text(),
            "# asker state kind asks missed name\n"
            "grm found Null 2 0 Blob\n"
            "grm missing unknown 1 1 Gib_*Glass*\n"
            "grm placeholder Null 1 0 Gib_Wood_A\n"
            "grm missing unknown 2 2 Nowhere\n");
  // Blob was only found until now. Asking for an instance moves its line to placeholder, so that
  // count becomes 2 with Gib_Wood_A, and the missing count stays at 2.
  xrmtest::TestInstance* pBlob = scope.Create("Blob");
  ASSERT_NE(pBlob, nullptr);
  pBlob->Release();
  EXPECT_EQ(XResourceLog::Count(XResourceLog::State::kPlaceholder), 2u);
  EXPECT_EQ(XResourceLog::Count(XResourceLog::State::kMissing), 2u);
}

TEST_F(XGrmResourceLogTest, AMeshWithoutAShapeIsAPlaceholder) {
  struct Case {
    const char* pszWhat;
    bool bRoot, bShape, bNested;
    XResourceLog::State eState;
  };
  const Case cases[] = {
      {"a shape under the root", true, true, false, XResourceLog::State::kFound},
      {"a shape deeper down", true, true, true, XResourceLog::State::kFound},
      {"a root group alone", true, false, false, XResourceLog::State::kPlaceholder},
      {"groups without a shape", true, false, true, XResourceLog::State::kPlaceholder},
      {"no graph", false, false, false, XResourceLog::State::kPlaceholder},
  };
  for (const Case& k : cases) {
    QebPtr<XMeshDescriptor> pMesh = GrmResourceLogMesh(k.bRoot, k.bShape, k.bNested);
    // A mesh's state has to come out the same for both values of the second argument.
    EXPECT_EQ(XGraphicalResourceManager::LoggedStateOf(pMesh.Get(), false), k.eState) << k.pszWhat;
    EXPECT_EQ(XGraphicalResourceManager::LoggedStateOf(pMesh.Get(), true), k.eState) << k.pszWhat;
  }
  EXPECT_EQ(XGraphicalResourceManager::LoggedStateOf(nullptr, false), XResourceLog::State::kMissing);
}

TEST_F(XGrmResourceLogTest, APictureIsOfOneColourWhenEveryPixelIsTheSameAlphaToo) {
  struct Case {
    const char* pszWhat;
    unsigned uWidth, uHeight;
    int32_t iChanged;  // the byte changed from the fill, -1 for none
    bool bOneColour;
  };
  // Offsets count bytes in RGBA order: 14 * 4 is the red of the last of 15 pixels, 2 the blue of
  // the first, and 7 * 4 + 3 the alpha of the eighth.
  const Case cases[] = {
      {"one colour", 5, 3, -1, true},
      {"one pixel", 1, 1, -1, true},
      {"the last pixel redder", 5, 3, 14 * 4, false},
      {"the first pixel's blue", 5, 3, 2, false},
      {"a pixel more transparent", 5, 3, 7 * 4 + 3, false},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> rgba(static_cast<size_t>(k.uWidth) * k.uHeight * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4)
      rgba[i] = 200, rgba[i + 1] = 100, rgba[i + 2] = 50, rgba[i + 3] = 255;
    // Flipping the lowest bit is the smallest change possible: red 200 becomes 201, blue 50
    // becomes 51, alpha 255 becomes 254. PNG is lossless, so the difference survives encoding and
    // reading.
    if (k.iChanged >= 0) rgba[static_cast<size_t>(k.iChanged)] ^= 1;
    std::vector<uint8_t> png;
    ASSERT_EQ(lodepng::encode(png, rgba, k.uWidth, k.uHeight), 0u) << k.pszWhat;
    XImageRef pImage(XImage::Create());
    ASSERT_EQ(ReadPNGFromMemory(pImage.get(), png.data(), static_cast<uint32_t>(png.size())), 0) << k.pszWhat;
    EXPECT_EQ(XGraphicalResourceManager::IsOneColour(pImage.get()), k.bOneColour) << k.pszWhat;
  }
  // An image with nothing read into it has no colour to share, so it does not count as one colour,
  // and neither does a null image.
  XImageRef pEmpty(XImage::Create());
  EXPECT_FALSE(XGraphicalResourceManager::IsOneColour(pEmpty.get()));
  EXPECT_FALSE(XGraphicalResourceManager::IsOneColour(nullptr));
}

}  // namespace
