// The flip-book instance: frame choice from the clip time (wrap or stop),
// fixed-point frame data over the base block, node order, modifiers, node
// transforms and libraries whose tables do not fit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"
#include "tests/qeb/xs/XSTestSupport.h"
#include "tests/qeb/xsanim/XSAnimTestRig.h"

namespace {

using namespace xsanimtest;

struct PaperRig {
  PaperRig() {
    pLibrary = NewPaperLibrary();
    pClip = PaperClipOf(pLibrary);
    pGraph = XSNewContainer<XGroup>();
    pInstance = NewObject<XPaperClipInstance>();
  }
  ~PaperRig() {
    pInstance->Release();
    pGraph->Release();
    pLibrary->Release();
  }
  const XCoord3f* Positions() const {
    return reinterpret_cast<const XCoord3f*>(pInstance->GetCoordSet()->m_Coord->GetElements());
  }
  const XCoord2f* UVs() const {
    return reinterpret_cast<const XCoord2f*>(pInstance->GetTexCoordSet()->m_TexCoord->GetElements());
  }
  uint32_t Colour(uint32_t i) const {
    return reinterpret_cast<const uint32_t*>(pInstance->GetColourSet()->m_Color->GetElements())[i];
  }
  // Shows the frame the clip time falls on (no step: the time stays 0).
  void Show(float fClipTime) {
    pInstance->SetTime(fClipTime);
    pInstance->Update(0.0f);
  }

  XPaperClipLibrary* pLibrary = nullptr;
  XPaperClip* pClip = nullptr;
  XGroup* pGraph = nullptr;
  XPaperClipInstance* pInstance = nullptr;
};

TEST(XPaperClipInstanceTest, FramesAreChosenFromTheClipTimeAndWrapOrStop) {
  PaperRig rig;
  ASSERT_EQ(rig.pInstance->Initialise(rig.pLibrary, rig.pGraph), 0);
  EXPECT_EQ(rig.pGraph->m_Children->GetElementCount(), 1u);  // the shape joined the graph
  EXPECT_EQ(rig.pInstance->GetVertexCount(), 3u);
  auto* pSet = static_cast<XTriangleSet*>(rig.pInstance->GetShape()->m_pGeometry);
  EXPECT_EQ(pSet->m_PrimitiveCount, 1u);
  EXPECT_EQ(rig.pInstance->GetShape()->m_Bounds.Radius, 50000.0f);
  // Frame 0: the base block, identity and no move.
  EXPECT_EQ(rig.Positions()[1], (XCoord3f{1, 0, 5}));
  EXPECT_EQ(rig.Colour(2), 0xFFFFFFFFu);
  EXPECT_EQ(rig.pInstance->FindNode("Leaf"), 1);
  EXPECT_EQ(rig.pInstance->FindNode("Stem"), -1);

  rig.pInstance->Play(0, true);
  rig.Show(0.99f);  // frame 7
  EXPECT_EQ(rig.pInstance->GetCurrentFrame(), 7);
  EXPECT_EQ(rig.Positions()[1], (XCoord3f{8, 0, 5}));
  EXPECT_EQ(rig.UVs()[1], (XCoord2f{1.0f, 0.0f}));  // texture frame 1: u x 0.5 + 0.5
  XMatrix43f m;
  ASSERT_EQ(rig.pInstance->GetNodeTransform(1, &m), 0);
  EXPECT_EQ(m.m41, 7.0f);
  EXPECT_EQ(m.m11, 1.0f);

  rig.Show(1.05f);  // past the end, looping: frame 0, time restarts
  EXPECT_EQ(rig.pInstance->GetCurrentFrame(), 0);
  EXPECT_EQ(rig.pInstance->GetClipTime(), 0.0f);
  EXPECT_EQ(rig.Positions()[1], (XCoord3f{1, 0, 5}));

  rig.pInstance->Play(0, false);
  rig.Show(1.05f);  // not looping: stops on the last frame
  EXPECT_EQ(rig.pInstance->GetCurrentFrame(), 7);
  EXPECT_FALSE(rig.pInstance->GetPlaying());
  EXPECT_EQ(rig.Positions()[1], (XCoord3f{8, 0, 5}));

  // The step is the time difference times the speed, added after the frame
  // is chosen.
  rig.pInstance->Play(0, true);
  rig.pInstance->SetTime(0.0f);
  rig.pInstance->SetSpeed(2.0f);
  rig.pInstance->Update(0.25f);
  EXPECT_EQ(rig.pInstance->GetCurrentFrame(), 0);
  EXPECT_FLOAT_EQ(rig.pInstance->GetClipTime(), 0.5f);
  rig.pInstance->Update(0.25f);
  EXPECT_EQ(rig.pInstance->GetCurrentFrame(), 4);
}

TEST(XPaperClipInstanceTest, ModifiersRotateOffsetAndColourUntilCleared) {
  PaperRig rig;
  ASSERT_EQ(rig.pInstance->Initialise(rig.pLibrary, rig.pGraph), 0);
  rig.pInstance->Play(0, true);
  // A quarter turn: (x, y) becomes (y, -x) before the move and the offset.
  rig.pInstance->SetNodeModifier(1, 3, 10.0f, 20.0f, static_cast<float>(M_PI / 2.0), 0x11223344u);
  rig.Show(0.125f);  // frame 1: moved 1 along x
  EXPECT_NEAR(rig.Positions()[1].x, 0.0f + 1.0f + 10.0f, 1e-5f);
  EXPECT_NEAR(rig.Positions()[1].y, -1.0f + 20.0f, 1e-5f);
  EXPECT_EQ(rig.Colour(0), 0x11223344u);
  rig.pInstance->SetNodeModifier(1, 3, 10.0f, 20.0f, 0.0f, 0x11223344u);  // angle 0: offset only
  rig.Show(0.125f);
  EXPECT_NEAR(rig.Positions()[1].x, 1.0f + 1.0f + 10.0f, 1e-5f);
  rig.pInstance->ClearNodeModifiers();
  rig.Show(0.125f);
  EXPECT_EQ(rig.Positions()[1], (XCoord3f{2, 0, 5}));
  EXPECT_EQ(rig.Colour(0), 0xFFFFFFFFu);
  QebAssertCapture asserts;
  EXPECT_EQ(rig.pInstance->SetNodeModifier(1, 8, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(rig.pInstance->SetNodeModifier(64, 0, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(asserts.Count(), 2u);
}

// The instance's shape is made after the load-time preparation that gives
// loaded shapes their transparency class: it takes its shader's, so that a
// blended library draws in the passes that draw only blended shapes, and
// a shader set later brings its own class.
TEST(XPaperClipInstanceTest, TheShapeTakesItsShadersTransparencyClass) {
  PaperRig rig;
  auto* pBlended = XSNewContainer<XSimpleShader>();
  pBlended->m_Flags = XSWithTransparency(0x10u, 1u);
  rig.pLibrary->m_Shader = pBlended;  // the library takes the reference
  ASSERT_EQ(rig.pInstance->Initialise(rig.pLibrary, rig.pGraph), 0);
  XShape* pShape = rig.pInstance->GetShape();
  ASSERT_NE(pShape, nullptr);
  EXPECT_EQ(XSTransparencyOf(pShape->m_Flags), 1u);
  auto* pTested = XSNewContainer<XSimpleShader>();
  pTested->m_Flags = XSWithTransparency(0u, 2u);
  EXPECT_EQ(rig.pInstance->SetShader(pTested), 0);
  EXPECT_EQ(XSTransparencyOf(pShape->m_Flags), 2u);
  // Not a shader at all: the shape is filed as opaque.
  auto* pGroup = XSNewContainer<XGroup>();
  EXPECT_EQ(rig.pInstance->SetShader(pGroup), 0);
  EXPECT_EQ(XSTransparencyOf(pShape->m_Flags), 0u);
  // The shape's other flag bits are its own.
  pShape->m_Flags |= 0x100u;
  EXPECT_EQ(rig.pInstance->SetShader(pBlended), 0);
  EXPECT_EQ(pShape->m_Flags, 0x100u | XSWithTransparency(0u, 1u));
  pTested->Release();
  pGroup->Release();
}

TEST(XPaperClipInstanceTest, TablesThatDoNotFitAreReportedNotOverrun) {
  QebAssertCapture asserts;
  {
    PaperRig rig;  // frame data cut short and a texture frame past the table
    std::vector<int16_t> shortData(20, 0);
    shortData[8] = 128;
    shortData[11] = 128;
    shortData[15] = 9;  // base texture frame of Leaf
    PaperFill<int16_t>(&rig.pClip->m_FrameData, shortData);
    ASSERT_EQ(rig.pInstance->Initialise(rig.pLibrary, rig.pGraph), 0);
    EXPECT_TRUE(asserts.HasExpression("(uint)Frame<NumFrameUVs && \"Invalid Texture frame index\""));
    rig.pInstance->Play(0, true);
    rig.Show(0.9f);  // frame 7 lies past the data
    EXPECT_TRUE(asserts.HasExpression("frame data holds every value the clip's tables name"));
  }
  {
    PaperRig rig;  // a per-node table one short, and a node order naming no node
    PaperFill<uint16_t>(&rig.pClip->m_NodeOffsets, {0});
    ASSERT_EQ(rig.pInstance->Initialise(rig.pLibrary, rig.pGraph), 0);
    EXPECT_TRUE(asserts.HasExpression(
        "(Dummy==NumNodes) && \"Number of node sizes should be the same as the number of nodes\""));
    PaperFill<uint16_t>(&rig.pClip->m_NodeOffsets, {0, 0});
    PaperFill<uint8_t>(&rig.pClip->m_NodeOrder, {7, 1});
    rig.Show(0.0f);
    rig.pInstance->Play(0, false);
    rig.Show(0.0f);
    EXPECT_TRUE(asserts.HasExpression("NodeOrder names a node of the library"));
  }
}

}  // namespace

namespace {

// A flip-book library with its shader, written to an object file (binary
// and XML) and read back, plays the same frames as the original.
TEST(XPaperClipInstanceTest, ALibraryReadBackFromAFilePlaysTheSameFrames) {
  XPaperClipLibrary* pOriginal = xsanimtest::NewPaperLibrary();
  pOriginal->m_Name = "PaperNode";
  pOriginal->m_LibraryName = "Flowers";
  pOriginal->m_Shader = XSNewContainer<XSimpleShader>();  // the library takes the reference
  for (xstest::Format eFormat : {xstest::Format::kBinary, xstest::Format::kXml}) {
    SCOPED_TRACE(eFormat == xstest::Format::kBinary ? "binary" : "xml");
    XPaperClipLibrary* pRead = xstest::RoundTrip<XPaperClipLibrary>(eFormat, pOriginal);
    ASSERT_NE(pRead, nullptr);
    EXPECT_STREQ(pRead->m_LibraryName.c_str(), "Flowers");
    EXPECT_STREQ(pRead->GetName().c_str(), "PaperNode");
    ASSERT_NE(pRead->m_Shader, nullptr);
    EXPECT_EQ(pRead->m_Shader->GetClass(), &XSimpleShader::c_class);
    EXPECT_EQ(pRead->m_Axis, kPaperAxis_Z);
    EXPECT_EQ(pRead->m_Status, kPaperLib_Complete);
    EXPECT_EQ(pRead->m_FrameTimeLength, 0.125f);
    ASSERT_NE(pRead->m_PaperClips, nullptr);
    ASSERT_EQ(pRead->m_PaperClips->GetElementCount(), 1u);
    EXPECT_EQ(xsanimtest::PaperClipOf(pRead)->m_NumFrames, 8u);

    PaperRig original;
    XGroup* pGraph = XSNewContainer<XGroup>();
    XPaperClipInstance* pInstance = xsanimtest::NewObject<XPaperClipInstance>();
    ASSERT_EQ(original.pInstance->Initialise(pOriginal, original.pGraph), 0);
    ASSERT_EQ(pInstance->Initialise(pRead, pGraph), 0);
    ASSERT_EQ(pInstance->GetVertexCount(), original.pInstance->GetVertexCount());
    original.pInstance->Play(0, true);
    pInstance->Play(0, true);
    for (const float fTime : {0.0f, 0.3f, 0.62f, 0.99f}) {
      original.Show(fTime);
      pInstance->SetTime(fTime);
      pInstance->Update(0.0f);
      EXPECT_EQ(pInstance->GetCurrentFrame(), original.pInstance->GetCurrentFrame()) << fTime;
      const auto* pPositions =
          reinterpret_cast<const XCoord3f*>(pInstance->GetCoordSet()->m_Coord->GetElements());
      const auto* pUVs = reinterpret_cast<const XCoord2f*>(pInstance->GetTexCoordSet()->m_TexCoord->GetElements());
      for (uint32_t v = 0; v < pInstance->GetVertexCount(); ++v) {
        EXPECT_EQ(pPositions[v], original.Positions()[v]) << fTime << " vertex " << v;
        EXPECT_EQ(pUVs[v], original.UVs()[v]) << fTime << " vertex " << v;
      }
    }
    pInstance->Release();
    pGraph->Release();
    pRead->Release();
  }
  pOriginal->Release();
}

}  // namespace
