// The particle batch: the quads a particle set is drawn as (the cell of its
// sheet, the half extents and their stretch, the turn, the sideways offset,
// the colour from colours and alphas), and the batch on the recording
// driver (the work buffer's limit, the blend of each blend mode, a set that
// did not change is not built again).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xsogl/XGLContextBase.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/SceneLibraryStart.h"

namespace particlebatch {

template <class T>
void Fill(QebArray*& rArray, std::initializer_list<T> values) {
  XArrayView<T> view = XArrayResize<T>(rArray, static_cast<uint32_t>(values.size()));
  uint32_t i = 0;
  for (const T& v : values) view[i++] = v;
}

struct Vertex {
  float x, y, z, w, u, v, r, g, b, a;
};

class XOglParticleQuadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSceneLibraryOnce();
    pSet = XSNewContainer<XPsParticleSet>();
    pSet->m_FrameWidth = 1.0f;
    pSet->m_FrameHeight = 1.0f;
    pSet->m_PageFrameWidth = 1;
    pSet->m_StretchMul = 1.0f;
  }
  void TearDown() override { pSet->Release(); }
  std::vector<Vertex> Quads() {
    const uint32_t n = pSet->m_PositionSize ? pSet->m_PositionSize->GetElementCount() : 0;
    std::vector<float> out(static_cast<size_t>(n) * 4 * kPsParticleVertexFloats + 1, -99.0f);
    const uint32_t uDone = XOglPsParticleQuads(*pSet, out.data(), n);
    EXPECT_EQ(out.back(), -99.0f) << "nothing past the particles' vertices is written";
    std::vector<Vertex> vertices(static_cast<size_t>(uDone) * 4);
    std::memcpy(vertices.data(), out.data(), vertices.size() * sizeof(Vertex));
    return vertices;
  }
  XPsParticleSet* pSet = nullptr;
};

static_assert(sizeof(Vertex) == kPsParticleVertexFloats * sizeof(float));

TEST_F(XOglParticleQuadsTest, AFrameIsItsCellOfTheSheetCountedFromTheLastRow) {
  // columns, frame -> the cell's left u and bottom v on cells of 1/columns.
  const struct {
    uint16_t uColumns;
    float fFrame;
    float fU, fV;
  } kCases[] = {
      {4, 6.0f, 0.5f, 0.5f},     // column 2, row 4 - 1 - 1 = 2
      {4, 0.0f, 0.0f, 0.75f},    // the first cell is the picture's top row
      {4, 15.0f, 0.75f, 0.0f},   // the last is its bottom row
      {2, 3.0f, 0.5f, 0.0f},     // column 1, row 0
      {1, 0.0f, 0.0f, 0.0f},     // one picture
      {0, 0.0f, 0.0f, 0.0f},     // a sheet of no columns is one picture
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.uColumns << " columns, frame " << c.fFrame);
    pSet->m_PageFrameWidth = c.uColumns;
    const float fCell = 1.0f / static_cast<float>(c.uColumns == 0 ? 1 : c.uColumns);
    pSet->m_FrameWidth = fCell;
    pSet->m_FrameHeight = fCell;
    Fill<XCoord4f>(pSet->m_PositionSize, {{0.0f, 0.0f, 0.0f, 1.0f}});
    Fill<float>(pSet->m_Frame, {c.fFrame});
    const std::vector<Vertex> q = Quads();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_FLOAT_EQ(q[0].u, c.fU);
    EXPECT_FLOAT_EQ(q[0].v, c.fV);
    EXPECT_FLOAT_EQ(q[2].u, c.fU + fCell);
    EXPECT_FLOAT_EQ(q[2].v, c.fV + fCell);
  }
}

TEST_F(XOglParticleQuadsTest, TheSizeIsTheHalfWidthAndTheAspectAndSpeedStretchTheHeight) {
  Fill<XCoord4f>(pSet->m_PositionSize, {{10.0f, 20.0f, 3.0f, 2.0f}});
  std::vector<Vertex> q = Quads();
  ASSERT_EQ(q.size(), 4u);
  // Bottom left, bottom right, top right, top left, at the particle's z
  // with w 1.
  const float kCorners[4][2] = {{8, 18}, {12, 18}, {12, 22}, {8, 22}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(q[k].x, kCorners[k][0]);
    EXPECT_FLOAT_EQ(q[k].y, kCorners[k][1]);
    EXPECT_FLOAT_EQ(q[k].z, 3.0f);
    EXPECT_FLOAT_EQ(q[k].w, 1.0f);
  }
  pSet->m_StretchMul = 0.5f;
  q = Quads();
  EXPECT_FLOAT_EQ(q[2].x, 12.0f);
  EXPECT_FLOAT_EQ(q[2].y, 21.0f) << "half-height = aspect x half-width";
  // Stretched by speed: |(3, 4)| / 10 x 2 = 1, times the aspect 3.
  pSet->m_StretchMul = 3.0f;
  pSet->m_VelocityStretchEnabled = 1;
  pSet->m_InitialSpeed = 10.0f;
  Fill<XVector3f>(pSet->m_Velocity, {{3.0f, 4.0f, 100.0f}});
  q = Quads();
  EXPECT_FLOAT_EQ(q[2].x, 12.0f);
  EXPECT_FLOAT_EQ(q[2].y, 23.0f);
  // A reference speed of 0 counts as 1.
  pSet->m_InitialSpeed = 0.0f;
  pSet->m_StretchMul = 1.0f;
  q = Quads();
  EXPECT_FLOAT_EQ(q[2].y, 30.0f);
}

TEST_F(XOglParticleQuadsTest, AQuadTurnsByItsRotationOrAlongItsVelocityAndMovesByItsOffset) {
  Fill<XCoord4f>(pSet->m_PositionSize, {{0.0f, 0.0f, 0.0f, 1.0f}});
  pSet->m_StretchMul = 2.0f;  // 1 wide, 2 high: a turn shows
  const float kQuarter = 1.5707964f;
  Fill<float>(pSet->m_Rotation, {kQuarter});
  std::vector<Vertex> q = Quads();
  // The bottom-left corner (-1, -2) turned a quarter clockwise, as sprites
  // turn.
  EXPECT_NEAR(q[0].x, -2.0f, 1e-5f);
  EXPECT_NEAR(q[0].y, 1.0f, 1e-5f);
  // Along the velocity the quad's height lies along the motion, whatever
  // the rotation says: moving up is no turn, moving right a quarter, and
  // moving up and right its top right corner leads.
  pSet->m_RotationLockMode = RLM_VELOCITY;
  Fill<XVector3f>(pSet->m_Velocity, {{0.0f, 5.0f, 0.0f}});
  q = Quads();
  EXPECT_NEAR(q[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(q[0].y, -2.0f, 1e-5f);
  Fill<XVector3f>(pSet->m_Velocity, {{5.0f, 0.0f, 0.0f}});
  q = Quads();
  EXPECT_NEAR(q[0].x, -2.0f, 1e-5f);
  EXPECT_NEAR(q[0].y, 1.0f, 1e-5f);
  Fill<XVector3f>(pSet->m_Velocity, {{3.0f, 3.0f, 0.0f}});
  q = Quads();
  const float fTopX = (q[2].x + q[3].x) / 2.0f, fTopY = (q[2].y + q[3].y) / 2.0f;
  EXPECT_NEAR(fTopX, std::sqrt(2.0f), 1e-5f) << "the top edge's middle lies ahead along (1, 1)";
  EXPECT_NEAR(fTopY, std::sqrt(2.0f), 1e-5f);
  // The offset moves the centre along the quad's turned x axis.
  pSet->m_RotationLockMode = RLM_NO_LOCK;
  Fill<float>(pSet->m_Rotation, {0.0f});
  Fill<XVector3f>(pSet->m_Offsets, {{3.0f, 7.0f, 7.0f}});
  q = Quads();
  EXPECT_NEAR(q[0].x, 2.0f, 1e-5f);
  EXPECT_NEAR(q[0].y, -2.0f, 1e-5f);
  Fill<float>(pSet->m_Rotation, {kQuarter});
  q = Quads();
  EXPECT_NEAR((q[0].x + q[2].x) / 2.0f, 0.0f, 1e-5f);
  EXPECT_NEAR((q[0].y + q[2].y) / 2.0f, -3.0f, 1e-5f);
}

// The emitter's tint multiplies whichever colour and alpha the particle
// ends with.
TEST_F(XOglParticleQuadsTest, TheColourTakesTheAlphasOverTheColoursOwnAndIsWhiteWithoutAllTimesTheTint) {
  Fill<XCoord4f>(pSet->m_PositionSize, {{0.0f, 0.0f, 0.0f, 1.0f}});
  const XColor4f kColour{0.25f, 0.5f, 0.75f, 0.125f};
  const struct {
    bool bColours, bAlphas, bTinted;
    XColor4f expected;
  } kCases[] = {
      {true, true, false, {0.25f, 0.5f, 0.75f, 0.5f}},
      {true, false, false, {0.25f, 0.5f, 0.75f, 0.125f}},
      {false, true, false, {1.0f, 1.0f, 1.0f, 0.5f}},
      {false, false, false, {1.0f, 1.0f, 1.0f, 1.0f}},
      {true, true, true, {0.125f, 0.5f, 0.1875f, 0.25f}},
      {false, true, true, {0.5f, 1.0f, 0.25f, 0.25f}},
      {false, false, true, {0.5f, 1.0f, 0.25f, 0.5f}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "colours " << c.bColours << ", alphas " << c.bAlphas << ", tinted "
                                    << c.bTinted);
    const float kTint[4] = {0.5f, 1.0f, 0.25f, 0.5f};
    for (int k = 0; k < 4; ++k) pSet->m_aTint[k] = c.bTinted ? kTint[k] : 1.0f;
    XArrayResize<XColor4f>(pSet->m_Color, 0);
    XArrayResize<float>(pSet->m_Alpha, 0);
    if (c.bColours) Fill<XColor4f>(pSet->m_Color, {kColour});
    if (c.bAlphas) Fill<float>(pSet->m_Alpha, {0.5f});
    const std::vector<Vertex> q = Quads();
    for (const Vertex& v : q) EXPECT_EQ((XColor4f{v.r, v.g, v.b, v.a}), c.expected);
  }
}

TEST_F(XOglParticleQuadsTest, AnArrayOfAnotherLengthIsReportedAndNotRead) {
  Fill<XCoord4f>(pSet->m_PositionSize, {{0.0f, 0.0f, 0.0f, 1.0f}, {5.0f, 0.0f, 0.0f, 1.0f}, {9.0f, 0.0f, 0.0f, 1.0f}});
  Fill<float>(pSet->m_Alpha, {0.5f});
  Fill<XColor4f>(pSet->m_Color, {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}});
  Fill<float>(pSet->m_Frame, {2.0f});
  Fill<float>(pSet->m_Rotation, {1.0f, 1.0f});
  Fill<XVector3f>(pSet->m_Velocity, {{1.0f, 0.0f, 0.0f}});
  Fill<XVector3f>(pSet->m_Offsets, {{1.0f, 0.0f, 0.0f}});
  QebAssertCapture reports;
  const std::vector<Vertex> q = Quads();
  for (const char* pszCheck :
       {"uAlphaCount == 0 || uAlphaCount == uCount", "uColorCount == 0 || uColorCount == uCount",
        "uFrameCount == 0 || uFrameCount == uCount", "uRotCount == 0 || uRotCount == uCount",
        "vCount == 0 || uCount == vCount", "numOffsets == 0 || numOffsets >= uCount"})
    EXPECT_TRUE(reports.HasExpression(pszCheck)) << pszCheck;
  // Every particle is still drawn, plain: white, unturned, in place.
  ASSERT_EQ(q.size(), 12u);
  for (const Vertex& v : q) EXPECT_EQ((XColor4f{v.r, v.g, v.b, v.a}), (XColor4f{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(q[8].x, 8.0f);
  EXPECT_FLOAT_EQ(q[8].y, -1.0f);
}

// The batch itself, on the recording driver.
class XOglParticleBatchTest : public XGLFakeDrawActionTest {
 protected:
  void SetUp() override {
    XGLFakeDrawActionTest::SetUp();
    // A bound program whose three particle inputs the driver knows.
    pShader = XSNewContainer<XPsShaderInstance>();
    pShader->m_Prototype = XSNewContainer<XPsShaderPrototype>();
    pShader->m_Prototype->m_ApiHandle = 7;
    d.attribLocations = {{"INvertPosition", 0}, {"INvertTexCoord1", 1}, {"INvertColour", 2}};
    a->m_pCurrentShaderInstance = pShader;
    pSet = XSNewContainer<XPsParticleSet>();
    pSet->m_PageFrameWidth = 1;
    pSet->m_FrameWidth = pSet->m_FrameHeight = pSet->m_StretchMul = 1.0f;
    d.ClearCalls();
  }
  void TearDown() override {
    if (a) a->m_pCurrentShaderInstance = nullptr;
    if (pSet) pSet->Release();
    if (pShader) pShader->Release();
    XGLFakeDrawActionTest::TearDown();
  }
  void Particles(uint32_t n) {
    XArrayView<XCoord4f> view = XArrayResize<XCoord4f>(pSet->m_PositionSize, n);
    for (uint32_t i = 0; i < n; ++i) view[i] = XCoord4f{static_cast<float>(i), 0.0f, 0.0f, 1.0f};
    pSet->SetChanged();
  }
  XPsShaderInstance* pShader = nullptr;
  XPsParticleSet* pSet = nullptr;
};

TEST_F(XOglParticleBatchTest, ParticlesPastTheWorkBufferDrawNothing) {
  // 13,107 particles (2,097,120 bytes) fit; 13,108 (2,097,280) do not.
  Particles(13107);
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glBufferData"), 1u);
  EXPECT_EQ(d.Count("glDrawArrays"), 1u);
  d.ClearCalls();
  Particles(13108);
  QebAssertCapture reports;
  a->Dispatch(pSet);
  EXPECT_TRUE(reports.HasExpression("vboByteSize < zGL.GetWorkBufferMaxSize()"));
  EXPECT_EQ(d.Count("glBufferData"), 0u);
  EXPECT_EQ(d.Count("glDrawArrays"), 0u);
  EXPECT_EQ(gl->GetLargestInterleavedSize(), 13108u * 160u) << "the largest size asked for is kept";
}

TEST_F(XOglParticleBatchTest, EachBlendModeBlendsFromTheSourceAlphaWithoutDepth) {
  XGLContextBase* c = gl->GetContext();
  const struct {
    int32_t iMode;
    uint32_t uDest;
  } kCases[] = {{kParticleBlendModeNormal, XGL_ONE_MINUS_SRC_ALPHA},
                {kParticleBlendModeAdditive, XGL_ONE},
                {kParticleBlendModeSub, XGL_ONE_MINUS_SRC_ALPHA}};
  Particles(3);
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.iMode);
    pSet->m_blendMode = k.iMode;
    gl->BlendFunc(XGL_ZERO, XGL_ZERO);
    gl->Enable(XGL_DEPTH_TEST);
    gl->DepthMask(1);
    a->Dispatch(pSet);
    EXPECT_TRUE(gl->IsEnabled(XGL_BLEND));
    EXPECT_FALSE(gl->IsEnabled(XGL_DEPTH_TEST));
    EXPECT_EQ(c->m_DepthMask, 0u);
    EXPECT_EQ(c->m_BlendFactors[0], XGL_SRC_ALPHA);
    EXPECT_EQ(c->m_BlendFactors[1], k.uDest);
    EXPECT_EQ(c->m_BlendEquation[0], XGL_FUNC_ADD);
  }
}

TEST_F(XOglParticleBatchTest, ASetIsBuiltAgainOnlyWhenItChanged) {
  Particles(5);
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glGenBuffers"), 1u);
  EXPECT_EQ(d.Count("glBufferData"), 1u);
  d.ClearCalls();
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glBufferData"), 0u) << "an unchanged set draws its buffer as it is";
  EXPECT_EQ(d.Count("glDrawArrays"), 1u);
  d.ClearCalls();
  Particles(6);
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glGenBuffers"), 0u) << "the set keeps its buffer";
  EXPECT_EQ(d.Count("glBufferData"), 1u);
  // No particles: nothing at all.
  d.ClearCalls();
  Particles(0);
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glDrawArrays"), 0u);
  EXPECT_EQ(d.Count("glBufferData"), 0u);
}

}  // namespace particlebatch
