// The platform-neutral draw action: it draws nothing by itself, keeps one
// default attribute per kind, finds the frame's lights in scope, maps the
// shadow projection and walks a display list past entries that fail.
#include <gtest/gtest.h>

#include <vector>

#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XDrawAction.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSelector.h"
#include "tests/qeb/xs/XSTestSupport.h"

namespace {

// Holds one action and the scene objects made for it. Objects from Make belong to the fixture, so
// tests pass them around as plain pointers and release nothing themselves.
class XDrawActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xstest::StartSceneLibrary();
    IXUnknown* p = XDrawAction::c_class.CreateInstance();
    ASSERT_NE(p, nullptr);
    // This reference is the fixture's own and is given back in TearDown.
    p->AddRef();
    d = static_cast<XDrawAction*>(static_cast<IXAction*>(p));
  }
  void TearDown() override {
    // The action goes first, while the objects it may still point to are alive.
    d->Release();
    for (XContainer* p : owned) p->Release();
  }
  template <class T>
  T* Make() {
    T* p = xstest::New<T>();
    owned.push_back(p);
    return p;
  }
  XPsLight* Light(const char* pszName, bool bInScope) {
    auto* p = Make<XPsLight>();
    p->m_Name = pszName;
    p->m_InScope = bInScope ? 1 : 0;
    // The hash is filled in along with the name, because lights are looked up by either one and
    // the two have to agree.
    p->m_LightNameHash = XPsLight::HashName(pszName);
    return p;
  }

  XDrawAction* d = nullptr;
  std::vector<XContainer*> owned;
};

TEST_F(XDrawActionTest, DrawsNothingByItself) {
  auto* pEntry = Make<XMatrixEntry>();
  pEntry->m_Matrix.SetTranslation(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(d->Apply(pEntry), E_NOTIMPL);
  // The entry's x translation of 1 did not reach the world matrix, so it was not applied.
  EXPECT_FLOAT_EQ(d->GetWorldMatrix().m41, 0.0f);
  EXPECT_EQ(d->SetRenderContext(nullptr), E_INVALIDARG);
}

TEST_F(XDrawActionTest, OneDefaultAttributePerKind) {
  auto* pFirst = Make<XBlendModeGL>();
  auto* pSecond = Make<XBlendModeGL>();
  auto* pCull = Make<XCullFace>();
  EXPECT_EQ(d->SetDefaultAttribute(pFirst), 0);
  EXPECT_EQ(d->SetDefaultAttribute(pCull), 0);
  EXPECT_EQ(d->SetDefaultAttribute(pSecond), 0);
  uint32_t n = 0;
  XAttribute* const* pp = d->GetDefaultAttributes(&n);
  // Three calls leave two entries: the second blend mode took the first one's slot and did not go
  // to the end.
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(pp[0], pSecond);
  EXPECT_EQ(pp[1], pCull);
  // The state manager's defaults carry the held attribute for its kind.
  uint32_t uState = 0;
  XAttribute* const* pState = d->GetDefaultState(&uState);
  // The state array is indexed by attribute id, so its length must be above the id before the next
  // line reads it.
  ASSERT_GT(uState, pSecond->GetAttributeId());
  EXPECT_EQ(pState[pSecond->GetAttributeId()], pSecond);
  EXPECT_EQ(d->RemoveDefaultAttribute(&XCullFace::c_class), 0);
  // The first removal left no attribute of this kind, so a second one fails.
  EXPECT_EQ(d->RemoveDefaultAttribute(&XCullFace::c_class), E_FAIL);
}

TEST_F(XDrawActionTest, LightQueriesSeeOnlyLightsInScope) {
  XDrawLightList lights(3);
  lights[0].pLight = Light("Hidden", false);
  lights[1].pLight = Light("SunLight", true);
  lights[2].pLight = Light("Lamp", true);
  lights[1].bValid = 1;
  lights[1].aViewValues[0] = 3.0f;
  d->SetLightRecords(&lights);
  // Indices count only the lights in scope: record 0 is hidden, so light 0 is record 1, and light
  // 2 does not exist. Name searches skip the hidden record too and ignore case.
  EXPECT_EQ(d->GetLight(0), &lights[1]);
  EXPECT_EQ(d->GetLight(1), &lights[2]);
  EXPECT_EQ(d->GetLight(2), nullptr);
  EXPECT_EQ(d->FindLightByName("SUNLIGHT"), &lights[1]);
  EXPECT_EQ(d->FindLightByName("hidden"), nullptr);
  EXPECT_EQ(d->FindLightByHash(XPsLight::HashName("Lamp")), &lights[2]);
  // A new view matrix makes the view values kept in the records stale, so the valid mark and the
  // values are both cleared.
  d->SetViewMatrix(XMatrix4f::c_Identity);
  EXPECT_EQ(lights[1].bValid, 0);
  EXPECT_EQ(lights[1].aViewValues[0], 0.0f);
  // The list is a local of this test, so the action must let go of it before it is destroyed.
  d->SetLightRecords(nullptr);
}

TEST_F(XDrawActionTest, ShadowMatrixMapsToTextureSpace) {
  d->SetShadowMatrix(XMatrix4f::c_Identity, XMatrix4f::c_Identity, true);
  EXPECT_TRUE(d->IsShadowMatrixSet());
  const XMatrix4f& m = d->GetShadowMatrix();
  // With identity matrices, what remains is the step from -1..1 to 0..1, x * 0.5 + 0.5: -1 becomes
  // 0 and 1 becomes 1.
  EXPECT_FLOAT_EQ(m.m11, 0.5f);
  EXPECT_FLOAT_EQ(m.m41, 0.5f);
  EXPECT_FLOAT_EQ(m.m44, 1.0f);
  // A frame's start clears it, and a later unforced call changes nothing.
  d->SetShadowMatrix(XMatrix4f::c_Identity, XMatrix4f::c_Identity, false);
  EXPECT_FALSE(d->IsShadowMatrixSet());
  XMatrix4f scale;
  scale.SetScale(2.0f, 2.0f, 2.0f);
  // The matrix outlives the cleared flag: m11 is still the 0.5 of the forced call, though both
  // matrices passed here scale by two.
  d->SetShadowMatrix(scale, scale, false);
  EXPECT_FLOAT_EQ(d->GetShadowMatrix().m11, 0.5f);
}

TEST_F(XDrawActionTest, DisplayListGoesPastAMissingProxyTexture) {
  auto* pList = Make<XDisplayList>();
  auto* pProxy = Make<XPsProxyTexture>();
  // No buffer has this name, so the proxy finds no texture. It stands first in the list, so the
  // matrices set by the two later entries prove that the walk went on.
  pProxy->m_RenderCanvasBufferName = "NoSuchBuffer";
  auto* pView = Make<XViewMatrixEntry>();
  pView->m_Matrix.SetTranslation(0.0f, 0.0f, -5.0f);
  auto* pWorld = Make<XMatrixEntry>();
  pWorld->m_Matrix.SetTranslation(1.0f, 0.0f, 0.0f);
  // The list holds uncounted pointers, as culling and sorting leaves them.
  const std::vector<XContainer*> entries = {pProxy, pView, pWorld};
  auto** ppOut = reinterpret_cast<IXUnknown**>(XMFImpl::Resize(
      &pList->m_Children, static_cast<uint32_t>(entries.size()), sizeof(void*), XMFImpl::kDiscard));
  // No reference is added here; the fixture's list keeps the entries alive during the walk.
  for (size_t i = 0; i < entries.size(); ++i) ppOut[i] = static_cast<IXSerializable*>(entries[i]);
  // Apply only returns E_NOTIMPL on this class, so the test refreshes the method cache itself and
  // calls Dispatch directly.
  d->RefreshMethodCache();
  d->Dispatch(pList);
  EXPECT_EQ(pProxy->m_TextureMap, nullptr);
  EXPECT_FLOAT_EQ(d->GetWorldMatrix().m41, 1.0f);
  EXPECT_FLOAT_EQ(d->GetWorldViewMatrix().m43, -5.0f);
  // The view moves z by -5, so its inverse moves it by +5.
  EXPECT_FLOAT_EQ(d->GetInverseViewMatrix().m43, 5.0f);
}

}  // namespace
