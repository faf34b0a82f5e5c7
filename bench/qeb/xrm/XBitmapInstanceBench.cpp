// Bitmap sprites against sprite-set instances: making and giving back 1,000
// of each in one layer (a bitmap sprite should cost no more than a
// sprite-set instance, which copies its template shape).
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XBitmapInstance.h"
#include "qeb/xrm/XSpriteSetDescriptor.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

// Times making 1,000 instances by resource name and releasing them all, for a bitmap descriptor
// and for a sprite-set one. A scope object registers and sizes the pools, starts the manager, then
// builds and registers both descriptors. Both benchmarks use the same scope and the same cycle, so
// they differ only in the name asked for.
constexpr uint32_t kSprites = 1000;

struct SpriteBenchScope {
  SpriteBenchScope() {
    xrmbundletest::StartClasses();
    XBitmapDescriptor::RegisterPool();
    XSpriteSetDescriptor::RegisterPool();
    // The limits are set before Start and equal the number held at once, so a cycle needs all the
    // instances of the one before to be back.
    scope.pGrm->SetMaxInstances(kRDT_Bitmap, kSprites);
    scope.pGrm->SetMaxInstances(kRDT_SpriteSet, kSprites);
    scope.Start();
    pBitmap = new XBitmapDescriptor();
    pBitmap->SetResourceId("Bench.Bitmap");
    XPsTexFont* pFont = xrmbundletest::NewSheetShader();
    pBitmap->SetSpriteShader(pFont);
    // Gives up the reference from NewSheetShader; pFont is not to be used after this.
    pFont->Release();
    pBitmap->m_ImageWidth = 64;
    pBitmap->m_ImageHeight = 16;
    // Frames of 16 x 8 in a 64 x 16 image: four across and two down.
    pBitmap->m_FrameWidth = 16;
    pBitmap->m_FrameHeight = 8;
    pBitmap->CopyFrom(pBitmap);
    scope.pGrm->RegisterDescriptor(pBitmap);

    pSprites = new XSpriteSetDescriptor();
    pSprites->SetResourceId("Bench.Sprites");
    XGroup* pGroup = XSNewContainer<XGroup>();
    XShape* pShape = XSNewContainer<XShape>();
    // The shader and geometry references go straight into the fields, so no Release follows,
    // unlike for pShape and pGroup.
    pShape->m_pShader = xrmbundletest::NewSheetShader();
    pShape->m_pGeometry = XSNewContainer<XSpriteSet>();
    XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    pShape->Release();
    pSprites->SetGroup(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    pGroup->Release();
    pSprites->CopyFrom(pSprites);
    scope.pGrm->RegisterDescriptor(pSprites);
  }
  void MakeAndRelease(const char* pszName) {
    for (XResourceInstance*& p : held) {
      // The slot still holds a pointer released in the last cycle; cleared, it is skipped below if
      // no instance is made.
      p = nullptr;
      scope.pGrm->CreateInstance(pszName, p, "L0", false);
    }
    for (XResourceInstance* p : held)
      if (p) p->Release();
    // Part of the timed cycle, so frees the manager has put off are charged to it.
    scope.pGrm->FlushPendingFrees();
  }
  // Declared first and so destroyed last: the descriptor pointers below let go while the scope
  // still exists.
  xrmtest::GrmTestScope scope;
  QebPtr<XBitmapDescriptor> pBitmap;
  QebPtr<XSpriteSetDescriptor> pSprites;
  std::vector<XResourceInstance*> held = std::vector<XResourceInstance*>(kSprites);
};

void BM_BitmapSpriteCreateRelease(benchmark::State& state) {
  SpriteBenchScope s;
  for (auto _ : state) s.MakeAndRelease("Bench.Bitmap");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites);
}
BENCHMARK(BM_BitmapSpriteCreateRelease)->Unit(benchmark::kMicrosecond);

void BM_SpriteSetInstanceCreateRelease(benchmark::State& state) {
  SpriteBenchScope s;
  for (auto _ : state) s.MakeAndRelease("Bench.Sprites");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites);
}
BENCHMARK(BM_SpriteSetInstanceCreateRelease)->Unit(benchmark::kMicrosecond);

}  // namespace
