/*
 * Exercises the deferred renderer's single instance and the full-screen quad builder without a
 * display. The renderer is created on demand, enabled by Initialise, and then driven by Update,
 * which consumes a size change and carries out a requested release and set-up. The instance is
 * shared by the whole process, so tests destroy it to start or finish cleanly.
 * BuildFullScreenShape fills a FullScreenShapeSet and hangs its shape below a root, and Release
 * undoes both. Captured assertions show which calls report a problem and which stay quiet.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/DeferredRenderer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XSActionMethods.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

TEST(DeferredRendererTest, TheInstanceStartsResetAndLivesUntilDestroyed) {
  // An earlier test in the same process may have left an instance, so it is removed before the
  // starting state is checked.
  CDeferredRenderer::DestroyInstance();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
  CDeferredRenderer* p = CDeferredRenderer::GetInstance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CDeferredRenderer::GetInstance(), p);
  EXPECT_FALSE(p->IsEnabled());
  // A new instance already asks for a rebuild and a set-up, so the first update after Initialise
  // does both without a separate request.
  EXPECT_TRUE(p->IsSetUpPending());
  EXPECT_TRUE(p->IsRebuildRequested());
  EXPECT_EQ(p->GetContextOption(), 0);
  CDeferredRenderer::DestroyInstance();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
  CDeferredRenderer::DestroyInstance();  // none: nothing
}

// Without a render manager the clear does nothing and makes none; with one,
// its cull-and-sort action's bins are emptied and its set-up kept.
TEST(DeferredRendererTest, ClearingTheCullSortListsResetsTheManagersActionOnly) {
  QebAssertCapture asserts;
  // The manager pointer is global; the first half of the test means something only if no manager
  // is left over from elsewhere.
  ASSERT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
  CDeferredRenderer::GetInstance()->ClearCullSortLists();
  EXPECT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
  {
    xrmtest::GrmTestScope scope;
    CDeferredRenderer::GetInstance()->ClearCullSortLists();  // no action yet
    scope.Start();
    // Set before the clear so that the check below can tell a kept sort mode from a lost one.
    scope.cullSort.SetBinSortMode(7, 1);
    CDeferredRenderer::GetInstance()->ClearCullSortLists();
    ASSERT_EQ(scope.pGrm->GetCullSortAction(), &scope.cullSort);
    EXPECT_EQ(scope.cullSort.GetBinCount(), 161u);
    EXPECT_EQ(scope.cullSort.GetBinSortMode(7), 1u);
    EXPECT_EQ(scope.cullSort.GetGeomClassBin(1), 1u);
    for (uint32_t i = 0; i < scope.cullSort.GetBinCount(); ++i)
      ASSERT_EQ(scope.cullSort.GetBinItemCount(i), 0u);
  }
  EXPECT_EQ(asserts.Count(), 0u);
  CDeferredRenderer::DestroyInstance();
}

// The quad's vertex data as written: its floats.
std::vector<float> SetFloats(const XPsVertexDataSet* pSet) {
  // The element count is used as a number of bytes, so the 12 position floats are 48 elements. A
  // set without data counts as empty.
  const uint32_t uBytes = pSet->m_Data != nullptr ? pSet->m_Data->GetElementCount() : 0;
  std::vector<float> out(uBytes / sizeof(float));
  // Skipped when empty, because then there may be no data object to read from and the vector's
  // pointer may be null.
  if (uBytes != 0) std::memcpy(out.data(), pSet->m_Data->GetElements(), out.size() * sizeof(float));
  return out;
}

// The names of the set's members that hold an object (the owner's
// instance included).
std::vector<std::string> HeldMembers(const FullScreenShapeSet& s) {
  // Pairing each pointer with a name lets a failed comparison print which members are still held
  // instead of a bare count. The set's root is not listed; the tests check it separately.
  const struct {
    bool bHeld;
    const char* pszName;
  } kMembers[] = {{static_cast<bool>(s.m_pInstance), "instance"},
                  {static_cast<bool>(s.m_pShape), "shape"},
                  {static_cast<bool>(s.m_pShaderInstance), "shader instance"},
                  {static_cast<bool>(s.m_pFragmentProgram), "fragment program"},
                  {static_cast<bool>(s.m_pVertexProgram), "vertex program"},
                  {static_cast<bool>(s.m_pPositionSet), "position set"},
                  {static_cast<bool>(s.m_pUVSet), "UV set"},
                  {static_cast<bool>(s.m_pCullState), "cull state"},
                  {static_cast<bool>(s.m_pDepthTest), "depth test"},
                  {static_cast<bool>(s.m_pDepthWrite), "depth write"},
                  {static_cast<bool>(s.m_pAlphaTest), "alpha test"},
                  {static_cast<bool>(s.m_pBlendMode), "blend mode"},
                  {static_cast<bool>(s.m_pGeoSet), "geometry set"}};
  std::vector<std::string> held;
  for (const auto& m : kMembers)
    if (m.bHeld) held.emplace_back(m.pszName);
  return held;
}

TEST(FullScreenShapeTest, OneBuildMakesTheQuadItsProgramsAndStatesBelowTheRoot) {
  QebAssertCapture asserts;
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  FullScreenShapeSet set;
  // The names are shape, shader, vertex program and fragment program, in that order. The two
  // switches are depth write and then depth test, as the state checks below show: write on, test
  // off.
  BuildFullScreenShape(pRoot.Get(), &set, "Shape", "Shader", "Root.A.V.Vert", "Root.A.F.Frag", true, false, "POST");
  ASSERT_TRUE(set.IsBuilt());
  XPsShape* pShape = set.m_pShape.Get();
  // A second build changes nothing: the same objects, the shape once below
  // the root.
  BuildFullScreenShape(pRoot.Get(), &set, "Other", "Other", "Root.B.V.Vert", "Root.B.F.Frag", false, true, nullptr);
  // The second call passed other names, swapped switches and no tag, so the checks from here on
  // would fail if it had altered anything they look at.
  EXPECT_EQ(set.m_pShape.Get(), pShape);
  ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
  EXPECT_EQ(XSListEntry(pRoot->m_Children, 0), pShape);
  EXPECT_EQ(set.m_pRoot, pRoot.Get());
  EXPECT_EQ(pShape->m_Name, XString("Shape"));
  // The four characters are packed with the first in the lowest byte: 'P' is 0x50, 'O' 0x4F, 'S'
  // 0x53 and 'T' 0x54, giving 0x54534F50.
  EXPECT_EQ(pShape->m_PassTag, uint32_t('P') | uint32_t('O') << 8 | uint32_t('S') << 16 | uint32_t('T') << 24);
  EXPECT_EQ(pShape->m_pShader, set.m_pShaderInstance.Get());
  EXPECT_EQ(pShape->m_pGeometry, set.m_pGeoSet.Get());

  // The programs: the vertex stage first, then the fragment stage.
  XPsShaderInstance* pShader = set.m_pShaderInstance.Get();
  EXPECT_EQ(pShader->m_Name, XString("Shader"));
  ASSERT_NE(pShader->m_Prototype, nullptr);
  ASSERT_EQ(XSListCount(pShader->m_Prototype->m_Programs), 2u);
  // The order in the list is checked as well as the contents, since the arguments and the list
  // both put the vertex program first.
  EXPECT_EQ(XSListEntry(pShader->m_Prototype->m_Programs, 0), set.m_pVertexProgram.Get());
  EXPECT_EQ(XSListEntry(pShader->m_Prototype->m_Programs, 1), set.m_pFragmentProgram.Get());
  EXPECT_EQ(set.m_pVertexProgram->m_Name, XString("Root.A.V.Vert"));
  EXPECT_EQ(set.m_pFragmentProgram->m_Name, XString("Root.A.F.Frag"));

  // The states, in their order, with the depth switches as asked.
  ASSERT_EQ(XSListCount(pShader->m_ShaderAttributes), 5u);
  // Only the two ends of the list are compared by position; the states between them are checked
  // through the set's own members.
  EXPECT_EQ(XSListEntry(pShader->m_ShaderAttributes, 0), set.m_pCullState.Get());
  EXPECT_EQ(XSListEntry(pShader->m_ShaderAttributes, 4), set.m_pBlendMode.Get());
  EXPECT_EQ(set.m_pCullState->m_CullMode, 0);
  EXPECT_EQ(set.m_pDepthTest->m_CompareFunction, 7);
  EXPECT_EQ(set.m_pDepthTest->m_Enable, 0);
  EXPECT_EQ(set.m_pDepthWrite->m_Enable, 1);
  EXPECT_EQ(set.m_pAlphaTest->m_Enable, 1);
  EXPECT_EQ(set.m_pAlphaTest->m_CompareFunction, 7);
  EXPECT_EQ(set.m_pBlendMode->m_SourceFactor, 1);
  EXPECT_EQ(set.m_pBlendMode->m_DestFactor, 0);
  EXPECT_TRUE(set.m_pDepthTest->IsChanged());

  // The quad: positions then UVs, as 32-bit floats, drawn as one quad.
  XPsGeoSet* pGeo = set.m_pGeoSet.Get();
  EXPECT_EQ(pGeo->m_Type, kPsGeoType_Quads);
  EXPECT_EQ(pGeo->m_NumInstances, 1u);
  ASSERT_EQ(XSListCount(pGeo->m_VertexData), 2u);
  EXPECT_EQ(XSListEntry(pGeo->m_VertexData, 0), set.m_pPositionSet.Get());
  EXPECT_EQ(XSListEntry(pGeo->m_VertexData, 1), set.m_pUVSet.Get());
  EXPECT_EQ(set.m_pPositionSet->m_PsParameterName, XString("INvert.Position"));
  EXPECT_EQ(set.m_pUVSet->m_PsParameterName, XString("INvert.UV"));
  for (XPsVertexDataSet* pSet : {set.m_pPositionSet.Get(), set.m_pUVSet.Get()}) {
    // Both sets need the same format and four elements, one per corner; they differ only in floats
    // per corner, three for positions and two for UVs.
    EXPECT_EQ(pSet->m_Format, 5126);
    EXPECT_EQ(pSet->m_ElementCount, 4);
  }
  EXPECT_EQ(set.m_pPositionSet->m_Dimensions, 3);
  EXPECT_EQ(set.m_pUVSet->m_Dimensions, 2);
  EXPECT_EQ(SetFloats(set.m_pUVSet.Get()), (std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}));
  // Corners go round the quad from (-1, -1), in the same order as the UVs, because position and UV
  // are paired by index. Each coordinate is twice the UV minus one: UV (1, 0) belongs to position
  // (1, -1, 0).
  EXPECT_EQ(SetFloats(set.m_pPositionSet.Get()), (std::vector<float>{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}));
  EXPECT_EQ(asserts.Count(), 0u);

  // Thirteen members are listed, and the builder leaves the instance pointer alone, so twelve
  // remain.
  EXPECT_EQ(HeldMembers(set).size(), 12u) << "everything but the owner's instance is built";

  // Released: the shape leaves the root, every member is cleared, and the
  // set can be built again.
  set.Release();
  EXPECT_EQ(XSListCount(pRoot->m_Children), 0u);
  EXPECT_FALSE(set.IsBuilt());
  EXPECT_EQ(set.m_pRoot, nullptr);
  EXPECT_EQ(HeldMembers(set), std::vector<std::string>{}) << "every member is let go";
  BuildFullScreenShape(pRoot.Get(), &set, "Shape", "Shader", "Root.A.V.Vert", "Root.A.F.Frag", false, false, nullptr);
  ASSERT_TRUE(set.IsBuilt());
  // Release dropped the shape tagged earlier, so this is a new shape and zero is the tag it
  // started with.
  EXPECT_EQ(set.m_pShape->m_PassTag, 0u) << "a null tag leaves the tag";
  EXPECT_EQ(set.m_pDepthWrite->m_Enable, 0);
}

TEST(FullScreenShapeTest, AMissingArgumentIsReportedAndBuildsNothing) {
  QebPtr<XGroup> pRoot;
  pRoot.Attach(XSNewContainer<XGroup>());
  // Each row leaves out exactly one argument and names the parameter that the single report must
  // mention.
  const struct {
    bool bRoot, bSet;
    const char* apszNames[4];
    const char* pszReport;
  } kCases[] = {
      {false, true, {"S", "H", "V", "F"}, "pRoot"},
      {true, false, {"S", "H", "V", "F"}, "pGSet"},
      {true, true, {nullptr, "H", "V", "F"}, "pShapeName"},
      {true, true, {"S", nullptr, "V", "F"}, "pShaderName"},
      {true, true, {"S", "H", nullptr, "F"}, "pVertShaderName"},
      {true, true, {"S", "H", "V", nullptr}, "pFragShaderName"},
  };
  for (const auto& c : kCases) {
    // Made anew for every row, so the count of one belongs to that row alone.
    QebAssertCapture asserts;
    FullScreenShapeSet set;
    BuildFullScreenShape(c.bRoot ? pRoot.Get() : nullptr, c.bSet ? &set : nullptr, c.apszNames[0], c.apszNames[1],
                         c.apszNames[2], c.apszNames[3], false, false, "POST");
    // In the row without a set this local one was never passed in, so it says nothing there; the
    // check of the root's children after the loop covers that row.
    EXPECT_FALSE(set.IsBuilt()) << c.pszReport;
    ASSERT_EQ(asserts.Count(), 1u) << c.pszReport;
    EXPECT_NE(asserts.Records()[0].strReport.find(c.pszReport), std::string::npos) << c.pszReport;
  }
  EXPECT_EQ(XSListCount(pRoot->m_Children), 0u);
  QebAssertCapture asserts;
  FillFullScreenQuad(nullptr);
  FullScreenShapeSet empty;
  FillFullScreenQuad(&empty);
  // The null set gives one report and stops. The empty set gives two, because the missing position
  // set does not keep the UV set from being checked.
  ASSERT_EQ(asserts.Count(), 3u);
  EXPECT_NE(asserts.Records()[1].strReport.find("pGSet->m_pPositionSet"), std::string::npos);
  EXPECT_NE(asserts.Records()[2].strReport.find("pGSet->m_pUVSet"), std::string::npos);
}

// Without a display: nothing to keep in step with, and the per-frame
// operations do nothing until the renderer is initialised.
TEST(DeferredRendererTest, UpdateBeforeInitialiseDoesNothingAndTheCachesChangeOnlyOnADifference) {
  CDeferredRenderer::DestroyInstance();
  QebAssertCapture asserts;
  CDeferredRenderer* p = CDeferredRenderer::GetInstance();
  // Having nothing to do counts as success: the update returns true and leaves both pending flags
  // for a later one.
  EXPECT_TRUE(p->Update());
  EXPECT_TRUE(p->IsSetUpPending());
  EXPECT_TRUE(p->IsRebuildRequested());
  p->SetContextOption(1);
  EXPECT_EQ(p->GetContextOption(), 0) << "not while disabled";

  // Any difference from the stored width, height or fullscreen value marks the size as changed.
  p->SetScreenSize(640, 480, 0);
  EXPECT_TRUE(p->IsSizeChanged());
  p->SetScreenSize(640, 480, 0);
  // The flag stays up until an update takes it; repeating the values neither clears nor renews it.
  EXPECT_TRUE(p->IsSizeChanged()) << "the same values leave the change as it was";
  EXPECT_TRUE(p->Initialise());
  EXPECT_TRUE(p->IsEnabled());
  // Without a render manager the context option is kept but applies to no
  // context; an update then releases (size forgotten) and sets up again.
  p->SetContextOption(1);
  EXPECT_EQ(p->GetContextOption(), 1);
  EXPECT_TRUE(p->Update());
  // The rebuild wanted since creation runs in this update. Its release resets the stored 640 by
  // 480 to -1, and without a display the set-up has nothing to replace that with.
  EXPECT_EQ(p->GetWidth(), -1);
  EXPECT_EQ(p->GetFullScreen(), -1);
  EXPECT_FALSE(p->IsRebuildRequested());
  EXPECT_FALSE(p->IsSetUpPending());
  EXPECT_FALSE(p->IsSizeChanged());
  EXPECT_EQ(p->GetContextOption(), 1) << "the set-up applies the option afresh";
  // Differs from the stored -1, so it counts as a change. No rebuild is pending now, so the next
  // update clears the flag and keeps the 800.
  p->SetScreenSize(800, 600, 0);
  EXPECT_TRUE(p->IsSizeChanged());
  EXPECT_TRUE(p->Update());
  EXPECT_FALSE(p->IsSizeChanged()) << "an update consumes the change";
  p->SetScreenSize(800, 600, 0);
  EXPECT_FALSE(p->IsSizeChanged()) << "the same values";
  EXPECT_EQ(p->GetWidth(), 800);
  // Unlike the update before it, this one goes through the release again, which is why the width
  // of 800 is lost.
  p->RequestRebuild();
  EXPECT_TRUE(p->Update());
  EXPECT_EQ(p->GetWidth(), -1) << "released, and no display to read the size from";
  EXPECT_FALSE(p->IsSetUpPending()) << "set up again in the same update";

  // With no render manager there is no pass to switch, yet the renderer still keeps its own on/off
  // state and reports nothing.
  p->EnableLightOverdraw(true);
  EXPECT_TRUE(p->IsLightOverdrawOn());
  EXPECT_TRUE(p->DisableLightOverdraw());
  EXPECT_FALSE(p->IsLightOverdrawOn());
  EXPECT_EQ(asserts.Count(), 0u);
  CDeferredRenderer::DestroyInstance();
}

}  // namespace
