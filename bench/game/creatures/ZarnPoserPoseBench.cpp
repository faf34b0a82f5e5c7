// Posing one drawn creature: its mesh of 24 bones with three clips blended
// (each turning every bone), against copying its rest pose into the same
// bones, in the same run (target: posing within 30 times the copy), and the
// poser's whole graphical update of a walking creature.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/creatures/ZarnPoser.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/game/render/LocatorTestMesh.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"

namespace {

// Builds a mesh of 24 bones and three clips, has a ZarnPoser make an instance of it, and times
// three ways of writing that instance's bones. PoseBenchMesh builds the graph and clips, and
// PoseBenchScene registers the mesh, creates the instance and gathers the clip indices and the
// bones' transforms. Two benchmarks then work on the instance directly, one blending clips and one
// copying the rest pose, while the third goes through the poser's logic and graphical updates
// first.
constexpr uint32_t kPoseBenchBones = 24;
// The order counts: the scene stores the clip indices in this order, so clips[0] is Walk and
// clips[2] is TailAngle1.
const char* const kPoseBenchClips[] = {"Walk", "Breathe", "TailAngle1"};

// Appends each bone's transform to rRest in bone order, so that entry b belongs to bone b and can
// be paired with the instance's copy.
QebPtr<XMeshDescriptor> PoseBenchMesh(std::vector<XTransform*>& rRest) {
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = "Zarn";
  std::vector<std::string> names;
  for (uint32_t b = 0; b < kPoseBenchBones; ++b) {
    names.push_back("Bone" + std::to_string(b));
    XGroup* pBone = XSNewContainer<XGroup>();
    pBone->m_Name = names.back().c_str();
    XTransform* pMove = XSNewContainer<XTransform>();
    pMove->SetTranslate(XVector3f{static_cast<float>(b), 1.0f, 0.0f});
    pBone->m_pCore = pMove;
    rRest.push_back(pMove);
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pBone)));
    // The local reference is given up only once the bone is among the root's children.
    pBone->Release();
  }
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  // Three attributes a bone, 72 in all, one for each component of its rotation.
  const uint32_t uAttributes = kPoseBenchBones * 3;
  pClips->SetAttributeCount(uAttributes);
  const uint8_t uRotate = static_cast<uint8_t>(XTransform::c_class.FindField("Rotate")->GetIndex());
  // Attribute a drives component a % 3 of bone a / 3: attribute 7 is component 1 of Bone2.
  for (uint32_t a = 0; a < uAttributes; ++a)
    *pClips->GetAttribute(a) = XAnimAttribute{names[a / 3].c_str(), uRotate, static_cast<uint8_t>(a % 3), 0x01};
  float fTurn = 0.1f;
  // Each clip has a channel for every attribute, with keys at 0, 0.5 and 1 over its length of 1.
  // fTurn is 0.1, 0.2 and 0.3 for the three clips, so the blend mixes different values.
  for (const char* pszClip : kPoseBenchClips) {
    XAnimChannelArray* pChannels = nullptr;
    pClips->AddClip(XAnimClipInfo{pszClip, 1.0f}, &pChannels);
    for (uint32_t a = 0; a < uAttributes; ++a) {
      (*pChannels)[a].uFlags = XAnimChannelRecord::kMustContribute;
      (*pChannels)[a].keys = {XAnimKey{0.0f, 0.0f, 1.0f, fTurn, 1.0f, fTurn},
                              XAnimKey{0.5f, fTurn, 1.0f, 0.0f, 1.0f, 0.0f},
                              XAnimKey{1.0f, 0.0f, 1.0f, -fTurn, 1.0f, -fTurn}};
    }
    fTurn += 0.1f;
  }
  pClips->Optimise();
  return MeshOfGraph("Zarn", pRoot, pClips.Get());
}

// rest and live are plain pointers into the mesh's and the instance's graphs, matched by index,
// and are for use only while the scene stands. scope is declared before pMesh and pPoser, so it is
// destroyed after both.
struct PoseBenchScene {
  PoseBenchScene() {
    GameOptions::Create();
    QebScript::Datum::InitSystem();
    xrmbundletest::StartClasses();
    XGraphicalResourceManager::RegisterKindPool(kRDT_Mesh, &XMeshDescriptor::GetPool());
    scope.pGrm->SetMaxInstances(kRDT_Mesh, 4);
    scope.Start();
    auto* pLayer = new SceneLayer;
    pLayer->SetName(ZarnPoser::kGameMidLayer);
    scope.pScript->AddLayer(pLayer);
    scope.pScript->RenumberLayers();
    pMesh = PoseBenchMesh(rest);
    // LoadClipLibrary and CreateMesh are not handed the mesh, so it is registered before the poser
    // calls them.
    scope.pGrm->RegisterDescriptor(pMesh);
    pPoser = new ZarnPoser;
    pPoser->Initialize();
    pPoser->LoadClipLibrary();
    pPoser->LoadBodyClips();
    pPoser->RefreshRandomLatches();
    pPoser->CreateMesh();
    pInstance = pPoser->GetMeshInstance();
    for (const char* pszClip : kPoseBenchClips) {
      uint32_t u = 0;
      pInstance->FindAnimation(pszClip, &u);
      clips.push_back(u);
    }
    // The instance's own copies of the bones' transforms.
    XInteriorNode* pLive = pInstance->GetAnimatedNode();
    // The children were appended in bone order, so entry b is bone b. The casts rely on the shape
    // PoseBenchMesh gives the graph: each child a group, its core a transform.
    for (uint32_t b = 0; b < kPoseBenchBones; ++b)
      live.push_back(static_cast<XTransform*>(static_cast<XGroup*>(XSListEntry(pLive->m_Children, b))->m_pCore));
  }
  // The poser lets go of its graphics and is dropped before the flush, while the resource manager
  // in scope is still alive.
  ~PoseBenchScene() {
    pPoser->ReleaseGraphics();
    pPoser = nullptr;
    scope.pGrm->FlushPendingFrees();
  }
  QebAssertCapture asserts;
  xrmtest::GrmTestScope scope;
  QebPtr<XMeshDescriptor> pMesh;
  QebPtr<ZarnPoser> pPoser;
  XMeshInstance* pInstance = nullptr;
  std::vector<uint32_t> clips;
  std::vector<XTransform*> rest, live;
};

void BM_PoseOneCreatureThreeClipsBlended(benchmark::State& state) {
  PoseBenchScene s;
  float t = 0.0f;
  for (auto _ : state) {
    // t climbs by 1/60 to about 1 and then restarts at 0, which keeps both t and 1 - t within the
    // clips' length of 1, bar rounding.
    t = t >= 0.99f ? 0.0f : t + 1.0f / 60.0f;
    // The first clip runs forwards, the second backwards and the third is held at its middle key.
    // The weights 0.6, 0.3 and 0.1 add up to 1, and one ApplyAnimation follows all three.
    s.pInstance->PlayAnimation(s.clips[0], t, 0.6f);
    s.pInstance->PlayAnimation(s.clips[1], 1.0f - t, 0.3f);
    s.pInstance->PlayAnimation(s.clips[2], 0.5f, 0.1f);
    s.pInstance->ApplyAnimation();
    benchmark::DoNotOptimize(s.live[kPoseBenchBones - 1]->m_Rotate);
  }
}
BENCHMARK(BM_PoseOneCreatureThreeClipsBlended);

void BM_CopyOneCreaturesRestPose(benchmark::State& state) {
  PoseBenchScene s;
  for (auto _ : state) {
    for (uint32_t b = 0; b < kPoseBenchBones; ++b) {
      s.live[b]->m_Translate = s.rest[b]->m_Translate;
      s.live[b]->m_Rotate = s.rest[b]->m_Rotate;
      s.live[b]->m_Scale = s.rest[b]->m_Scale;
      // The three fields are assigned directly, so the change is marked by hand, once for each
      // bone.
      s.live[b]->SetChanged();
    }
    benchmark::DoNotOptimize(s.live[kPoseBenchBones - 1]->m_Rotate);
  }
}
BENCHMARK(BM_CopyOneCreaturesRestPose);

// The poser's frame for a walking creature: every clip's weight and time
// set from the block, then the pose applied.
void BM_PoserGraphicalUpdateOfAWalkingCreature(benchmark::State& state) {
  PoseBenchScene s;
  s.pPoser->SetAction(ZarnPoser::kWalk);
  float t = 1.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    s.pPoser->SetLogicalTime(t);
    // The logic tick is inside the timed loop, so the figure covers it as well as the graphical
    // update and the final apply. The logical time is set first and keeps growing from 1.
    s.pPoser->LogicUpdate(0.0f, 0.0f, 5.0f, 6.0f, 0.0f, 1, true, true);
    s.pPoser->GraphicalUpdate(0.0f);
    s.pInstance->ApplyAnimation();
    benchmark::DoNotOptimize(s.live[0]->m_Rotate);
  }
}
BENCHMARK(BM_PoserGraphicalUpdateOfAWalkingCreature);

}  // namespace
