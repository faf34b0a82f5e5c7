// The visibility tools' costs: the tree-cull kd-tree build over 1,000,000
// triangles (target under 10 s), visibility of a tree of some 500 leaves at
// 25,000 rays a leaf (under 5 minutes), CastRay on a warmed tree of 100,000
// triangles beside the same rays tested against every triangle in one leaf,
// and palettising a 1024 x 1024 picture to 256 colours (under 1 s) with the
// nearest-colour search alone beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xsaux/QebPaletteGenerator.h"
#include "qeb/xsaux/XPVSGenerator.h"
#include "qeb/xsaux/XPalettizeImagesAction.h"
#include "qeb/xsaux/XRayTraceAction.h"
#include "qeb/xsaux/XTreeCullAction.h"
#include "tests/support/ContentToolsStart.h"

namespace {

// A small repeatable generator: the state wraps modulo 2^32, and Next returns its top 24 bits
// divided by 2^24. A float holds 24 bits exactly, so the result is at least 0 and never rounds up
// to 1; callers rely on that when they scale it to a byte.
struct Lcg {
  uint32_t u = 12345;
  float Next() {
    u = u * 1664525u + 1013904223u;
    return static_cast<float>(u >> 8) / 16777216.0f;
  }
};

// Wraps a newly created action in a QebPtr, which then owns it, so callers never call Release on
// it. It suits classes reached through IXAction only; the visibility generator has another
// interface and is cast by hand.
template <class T>
QebPtr<T> NewObject(IXUnknown* p) {
  return QebPtr<T>(static_cast<T*>(static_cast<IXAction*>(p)));
}

// Small triangles scattered through a box of the size; three floats a
// corner, nine a triangle.
std::vector<float> Scattered(uint32_t uTriangles, float fSize, float fTriangle, uint32_t uSeed) {
  Lcg lcg{uSeed};
  std::vector<float> out;
  // The 9ull makes the product 64-bit; 1,000,000 triangles need 9,000,000 floats, reserved at once
  // so the vector does not regrow.
  out.reserve(9ull * uTriangles);
  for (uint32_t t = 0; t < uTriangles; ++t) {
    const float x = lcg.Next() * fSize, y = lcg.Next() * fSize, z = lcg.Next() * fSize;
    for (int c = 0; c < 3; ++c) {
      // Each corner lies within fTriangle of the base point on every axis, so coordinates can pass
      // fSize by that much: a size of 1000 with triangles of 2 stays below 1002.
      out.push_back(x + lcg.Next() * fTriangle);
      out.push_back(y + lcg.Next() * fTriangle);
      out.push_back(z + lcg.Next() * fTriangle);
    }
  }
  return out;
}

// A shape of one plain triangle set holding the triangles (one reference).
XShape* ShapeOf(const std::vector<float>& corners, bool bIndexed) {
  const auto uCorners = static_cast<uint32_t>(corners.size() / 3);
  auto* pCoords = static_cast<XCoord3fSet*>(XContainerFromUnknown(XCoord3fSet::c_class.CreateInstance()));
  // Twelve bytes are three floats, so uCorners elements match corners.size() * 4 bytes exactly.
  std::memcpy(XMFImpl::Resize(&pCoords->m_Coord, uCorners, 12, XMFImpl::kDiscard), corners.data(), corners.size() * 4);
  XGeoSet* pSet = nullptr;
  if (bIndexed) {
    auto* pIndexed = static_cast<XIndexedTriangleSet*>(XContainerFromUnknown(XIndexedTriangleSet::c_class.CreateInstance()));
    auto* pIndex = static_cast<XIndexSet*>(XContainerFromUnknown(XIndexSet::c_class.CreateInstance()));
    auto* p = reinterpret_cast<uint16_t*>(XMFImpl::Resize(&pIndex->m_Index, uCorners, 2, XMFImpl::kDiscard));
    // Every corner is its own vertex, so the indices just count up. They are 16-bit, which limits
    // an indexed set to 65,536 corners; callers with more must split the triangles or pass
    // bIndexed as false.
    for (uint32_t i = 0; i < uCorners; ++i) p[i] = static_cast<uint16_t>(i);
    pIndex->AddRef();
    pIndexed->m_pIndexSet = pIndex;
    pSet = pIndexed;
  } else {
    pSet = static_cast<XTriangleSet*>(XContainerFromUnknown(XTriangleSet::c_class.CreateInstance()));
  }
  // A created object starts without a reference of its own for the caller, so each one is given a
  // reference before its pointer is stored in a field that will own it.
  pCoords->AddRef();
  pSet->m_pCoordSet = pCoords;
  pSet->m_PrimitiveCount = uCorners / 3;
  auto* pShape = static_cast<XShape*>(XContainerFromUnknown(XShape::c_class.CreateInstance()));
  pShape->AddRef();
  pSet->AddRef();
  pShape->m_pGeometry = pSet;
  return pShape;
}

// Takes over the caller's reference to each shape: the group's list holds one, and the passed one
// is released here. The caller afterwards releases the group alone.
XGroup* GroupOf(const std::vector<XShape*>& shapes) {
  auto* pGroup = static_cast<XGroup*>(XContainerFromUnknown(XGroup::c_class.CreateInstance()));
  pGroup->AddRef();
  pGroup->m_Name = "Bench";
  for (XShape* p : shapes) {
    XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children), static_cast<IXSerializable*>(p));
    p->Release();
  }
  return pGroup;
}

void BM_TreeCullBuildTree(benchmark::State& state) {
  StartContentToolsOnce();
  const auto uTriangles = static_cast<uint32_t>(state.range(0));
  const std::vector<float> corners = Scattered(uTriangles, 1000.0f, 2.0f, 7);
  QebPtr<XTreeCullAction> pAction = NewObject<XTreeCullAction>(XTreeCullAction::c_class.CreateInstance());
  auto* pShape = static_cast<XShape*>(XContainerFromUnknown(XShape::c_class.CreateInstance()));
  pShape->AddRef();
  // The shape itself is empty; the triangles are fed by hand through the attribute calls, three
  // emitted vertices to a triangle. This leaves the gathering from a scene out of the measurement.
  pAction->BeginShape(pShape);
  pAction->DeclareAttribute(0, 0, 3);
  for (uint32_t c = 0; c < 3 * uTriangles; ++c) {
    pAction->SetAttribute(0, 0, &corners[3ull * c]);
    pAction->EmitVertex();
  }
  for (auto _ : state) {
    const bool bBuilt = pAction->BuildTree();
    benchmark::DoNotOptimize(bBuilt);
  }
  state.counters["nodes"] = static_cast<double>(pAction->m_Nodes.size());
  pShape->Release();
}
// One build is the whole measurement, since the action is filled only once, before the loop.
BENCHMARK(BM_TreeCullBuildTree)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_PVSGenerate(benchmark::State& state) {
  StartContentToolsOnce();
  // 96 rooms' worth of walls: scattered small triangles, cut into leaves of
  // at most 96 triangles.
  const std::vector<float> corners = Scattered(48000, 200.0f, 4.0f, 11);
  std::vector<XShape*> shapes;
  // A step is 20,000 triangles of nine floats, or 60,000 corners, which fits 16-bit indices. The
  // 48,000 triangles become shapes of 20,000, 20,000 and 8,000.
  for (size_t first = 0; first < corners.size(); first += 9 * 20000) {
    const size_t last = std::min(corners.size(), first + 9 * 20000);
    shapes.push_back(ShapeOf(std::vector<float>(corners.begin() + first, corners.begin() + last), true));
  }
  XGroup* pRoot = GroupOf(shapes);
  QebPtr<XTreeCullAction> pCull = NewObject<XTreeCullAction>(XTreeCullAction::c_class.CreateInstance());
  pCull->SetMaxLeafTriangles(static_cast<uint32_t>(state.range(0)));
  pCull->SetReplaceSource(false);
  pCull->Apply(pRoot);
  auto* pKd = static_cast<XGroup*>(pCull->Build());
  const uint32_t uNodes = pCull->m_pCullNode->m_NextOutside->GetElementCount();
  // In a binary tree where each inner node has two children, L leaves come with L - 1 inner nodes,
  // so 999 nodes mean 500 leaves.
  const uint32_t uLeaves = (uNodes + 1) / 2;
  for (auto _ : state) {
    // A new generator for each pass keeps results of an earlier one from shortening the work.
    QebPtr<XPVSGenerator> pGenerator(
        static_cast<XPVSGenerator*>(static_cast<IXPVSGenerator*>(XPVSGenerator::c_class.CreateInstance())));
    pGenerator->SetRayCounts(0, static_cast<int32_t>(state.range(1)));
    benchmark::DoNotOptimize(pGenerator->Generate(pKd));
  }
  state.counters["leaves"] = uLeaves;
  state.counters["rays"] = static_cast<double>(uLeaves) * static_cast<double>(state.range(1));
  pRoot->Release();
}
BENCHMARK(BM_PVSGenerate)->Args({96, 25000})->Unit(benchmark::kSecond)->Iterations(1);

// The same rays through the lazily split tree (warmed by a first pass) or
// through one leaf of every triangle.
void CastRays(benchmark::State& state, bool bBruteForce) {
  StartContentToolsOnce();
  // The set is not indexed, because 300,000 corners are too many for 16-bit indices.
  XGroup* pRoot = GroupOf({ShapeOf(Scattered(100000, 100.0f, 1.0f, 3), false)});
  QebPtr<XRayTraceAction> pTrace = NewObject<XRayTraceAction>(XRayTraceAction::c_class.CreateInstance());
  pTrace->Apply(pRoot);
  // The root's kind is overwritten after Apply has gathered the triangles and before any ray could
  // split it, so every ray meets the whole list.
  if (bBruteForce) pTrace->m_RayNodes[0].m_Kind = 4;
  Lcg lcg{99};
  std::vector<float> rays;
  // Six floats a ray: an origin inside the box, then a direction with components from -1 up to 1,
  // left unnormalised.
  for (int i = 0; i < 1000; ++i)
    for (int k = 0; k < 6; ++k) rays.push_back(k < 3 ? lcg.Next() * 100.0f : lcg.Next() * 2.0f - 1.0f);
  // Counts hits over all passes, the warming one included: three timed passes report four times
  // the hits of one. Using the result also keeps the casts from being optimised away.
  uint32_t uHits = 0;
  const auto pass = [&] {
    for (size_t i = 0; i < rays.size(); i += 6) {
      XShape* pHit = nullptr;
      uHits += pTrace->CastRay(&rays[i], &rays[i + 3], 0.001f, 1e20f, &pHit, nullptr) ? 1 : 0;
    }
  };
  // The first pass splits the nodes these rays reach, so the timed passes walk a tree that is
  // already built.
  pass();
  for (auto _ : state) pass();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  state.counters["hits"] = uHits;
  pRoot->Release();
}
void BM_CastRayWarmedTree(benchmark::State& state) { CastRays(state, false); }
void BM_CastRayBruteForce(benchmark::State& state) { CastRays(state, true); }
BENCHMARK(BM_CastRayWarmedTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastRayBruteForce)->Unit(benchmark::kMillisecond)->Iterations(3);

// A 1024 x 1024 picture of smooth ramps and noise: more colours than the
// histogram holds, so its precision is halved first.
XImage* Picture() {
  XImage* pImage = XImage::Create();
  pImage->m_Format = XImage::kImageFormat_R8G8B8;
  pImage->m_Width = pImage->m_Height = 1024;
  pImage->AllocateLevels(true);
  uint8_t* p = pImage->GetWritableData();
  Lcg lcg{5};
  for (uint32_t y = 0; y < 1024; ++y)
    for (uint32_t x = 0; x < 1024; ++x, p += 3) {
      p[0] = static_cast<uint8_t>(x / 4);
      p[1] = static_cast<uint8_t>(y / 4);
      // The noise adds 0 to 63 and the ramp at most 2046 / 16 = 127, so the sum stays under 191
      // and fits the byte.
      p[2] = static_cast<uint8_t>(lcg.Next() * 64.0f + (x + y) / 16);
    }
  return pImage;
}

void BM_PalettiseImage(benchmark::State& state) {
  StartContentToolsOnce();
  for (auto _ : state) {
    state.PauseTiming();
    // Apply works on the image in place, so each pass gets a new picture and a new action, both
    // made with the clock stopped.
    XImage* pImage = Picture();
    QebPtr<XPalettizeImagesAction> pAction =
        NewObject<XPalettizeImagesAction>(XPalettizeImagesAction::c_class.CreateInstance());
    state.ResumeTiming();
    pAction->Apply(pImage);
    state.PauseTiming();
    pImage->Release();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PalettiseImage)->Unit(benchmark::kMillisecond);

void BM_FindNearest(benchmark::State& state) {
  StartContentToolsOnce();
  XImage* pImage = Picture();
  // Room for 256 entries of four bytes.
  std::vector<uint8_t> palette(1024);
  QebPaletteGenerator generator;
  // Generate has to come before the search, because FindNearest is given only a colour and looks
  // it up in what the generator kept.
  generator.Generate(pImage->GetData(), 24, 1024 * 1024, 256, palette.data(), true, false);
  Lcg lcg{8};
  std::vector<uint8_t> queries(3 * 65536);
  for (uint8_t& q : queries) q = static_cast<uint8_t>(lcg.Next() * 256.0f);
  for (auto _ : state) {
    uint32_t uSum = 0;
    for (size_t i = 0; i < queries.size(); i += 3) uSum += generator.FindNearest(queries[i], queries[i + 1], queries[i + 2], 255);
    benchmark::DoNotOptimize(uSum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 65536);
  pImage->Release();
}
BENCHMARK(BM_FindNearest)->Unit(benchmark::kMillisecond);

}  // namespace
