// Mesh instances: creating and releasing an instance of a 50-node mesh
// (target at most 50 us each) and the world matrix of a node of a 60-node
// mesh (target at most 20 us).
#include <benchmark/benchmark.h>

#include <string>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

// A chain of groups, each moved by its own transform (so each is copied),
// with a shape beside every group; uNodes nodes in all. The last group is
// named "Tip".
XGroup* MeshBenchGraph(uint32_t uNodes) {
  const uint32_t uOffset = QEB_FIELD_OFFSET(XInteriorNode, m_Children);
  XGroup* pRoot = XSNewContainer<XGroup>();
  XGroup* pAt = pRoot;
  for (uint32_t u = 1; u + 1 < uNodes; u += 2) {
    XGroup* pGroup = XSNewContainer<XGroup>();
    pGroup->m_Name = (u + 3 >= uNodes) ? "Tip" : ("Joint" + std::to_string(u)).c_str();
    XTransform* pMove = XSNewContainer<XTransform>();
    pMove->SetTranslate(XVector3f{0.0f, 1.0f, 0.0f});
    pGroup->m_pCore = pMove;
    XShape* pShape = XSNewContainer<XShape>();
    XMFImpl::AppendInterface(pAt, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    XMFImpl::AppendInterface(pAt, uOffset, static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    pShape->Release();
    pGroup->Release();
    pAt = pGroup;
  }
  return pRoot;
}

struct MeshBenchScope {
  explicit MeshBenchScope(uint32_t uNodes) {
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 4);
    scope.Start();
    QebPtr<XGraphSet> pSet = new XGraphSet();
    XGroup* pRoot = MeshBenchGraph(uNodes);
    pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot)),
                   "Bench");
    pRoot->Release();
    pMesh = new XMeshDescriptor();
    pMesh->SetResourceId("Mesh.Bench");
    pMesh->SetGraphSet(pSet);
    pMesh->CopyFrom(pMesh);
    scope.pGrm->RegisterDescriptor(pMesh);
  }
  XMeshInstance* Create() {
    XResourceInstance* p = nullptr;
    scope.pGrm->CreateInstance("Mesh.Bench", p, "L0", false);
    return static_cast<XMeshInstance*>(p);
  }
  xrmtest::GrmTestScope scope;
  QebPtr<XMeshDescriptor> pMesh;
};

void BM_MeshInstanceCreateAndRelease50Nodes(benchmark::State& state) {
  MeshBenchScope m(50);
  for (auto _ : state) {
    XMeshInstance* p = m.Create();
    benchmark::DoNotOptimize(p);
    p->Release();
    m.scope.pGrm->FlushPendingFrees();
  }
}
BENCHMARK(BM_MeshInstanceCreateAndRelease50Nodes);

void BM_MeshInstanceNodeWorldMatrix60Nodes(benchmark::State& state) {
  MeshBenchScope m(60);
  XMeshInstance* p = m.Create();
  p->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}, false);
  XMatrix43f world;
  for (auto _ : state) {
    const HRESULT hr = p->GetNodeWorldMatrix("Tip", world);
    benchmark::DoNotOptimize(hr);
    benchmark::DoNotOptimize(world);
  }
  p->Release();
  m.scope.pGrm->FlushPendingFrees();
}
BENCHMARK(BM_MeshInstanceNodeWorldMatrix60Nodes);

}  // namespace
