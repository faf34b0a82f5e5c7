// Making the match's bundle (the content tool builds its models from their
// sources and its family tables), generating the equipment's meshes, and
// posing the creature: three clips blended over every bone, against
// copying its rest pose into the same bones.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "tests/support/SourceData.h"
#include "tools/bundles/BootBundles.h"
#include "tools/content/ContentBuilder.h"
#include "tools/content/ContentMeshes.h"

namespace {

// Reads a whole source data file as raw bytes. A file that cannot be opened gives an empty string
// rather than an error, unlike ContentBenchReader below.
std::string ContentBenchRead(const std::string& strPath) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The callback through which the content and bundle builders fetch their sources, by paths
// relative to the source data folder. On false rText is left untouched; an empty file still counts
// as read.
bool ContentBenchReader(const std::string& strPath, std::string& rText) {
  std::ifstream in(test_support::SourceDataFolder() + "/" + strPath, std::ios::binary);
  if (!in) return false;
  rText.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return true;
}

void BM_MakeTheMatchBundle(benchmark::State& state) {
  BootBundles::StartClasses();
  // The two manifest texts are read once, ahead of the loop, so their reading is not timed;
  // whatever Build fetches through the callback is.
  const std::vector<BootBundles::Manifest> manifests = {
      {BootBundles::kStringTablesFile, ContentBenchRead("Bundles/BundleStrings.qeb.txt")},
      {"In-Game.bdl", ContentBenchRead("Bundles/In-Game.bdl.txt")}};
  size_t uBytes = 0;
  for (auto _ : state) {
    std::vector<BootBundles::File> files;
    std::string strError;
    if (!BootBundles::Build(manifests, ContentBenchReader, files, strError)) {
      state.SkipWithError(strError.c_str());
      return;
    }
    // The size of the last file built, not the sum of them all; each pass overwrites it.
    uBytes = files.back().bytes.size();
    benchmark::DoNotOptimize(files.data());
  }
  // Built after the loop, so it adds nothing to the time: the mesh serves only the creature_bytes
  // counter, which is 0 when no mesh comes out.
  Content::Made made;
  std::string strError;
  Content::Build("Zarn", "Content/Creature/Zarn.txt", ContentBenchReader, made, strError);
  state.counters["bundle_bytes"] = static_cast<double>(uBytes);
  state.counters["creature_bytes"] =
      made.pMesh ? static_cast<double>(
                       BootBundles::WriteObjectFile(static_cast<IXBaseResourceDescriptor*>(made.pMesh.Get())).size())
                 : 0.0;
}
BENCHMARK(BM_MakeTheMatchBundle)->Unit(benchmark::kMillisecond);

// The equipment's family table alone: every row's model generated and
// built into its mesh.
void BM_GenerateTheEquipmentFamilies(benchmark::State& state) {
  Content::StartClasses();
  size_t uMeshes = 0, uTriangles = 0, uBytes = 0;
  for (auto _ : state) {
    std::vector<Content::Made> made;
    std::string strError;
    if (!Content::BuildFamilies("Content/Equipment/Families.txt", ContentBenchReader, made, strError)) {
      state.SkipWithError(strError.c_str());
      return;
    }
    uMeshes = made.size();
    // Reset on each pass, so the counter holds one build's triangles however many passes run.
    uTriangles = 0;
    for (const Content::Made& one : made) uTriangles += one.uTriangles;
    benchmark::DoNotOptimize(made.data());
    // The meshes are written out only while uBytes is 0, so their size is summed once and not
    // again on each pass.
    if (uBytes == 0)
      for (const Content::Made& one : made)
        uBytes += BootBundles::WriteObjectFile(static_cast<IXBaseResourceDescriptor*>(one.pMesh.Get())).size();
  }
  state.counters["meshes"] = static_cast<double>(uMeshes);
  state.counters["triangles"] = static_cast<double>(uTriangles);
  state.counters["bytes"] = static_cast<double>(uBytes);
}
BENCHMARK(BM_GenerateTheEquipmentFamilies)->Unit(benchmark::kMillisecond);

// Builds the creature, binds an animation instance to its node graph and records every transform
// with its rest pose. Without a mesh, pInstance stays null and both vectors stay empty.
struct ContentBenchCreature {
  ContentBenchCreature() {
    std::string strError;
    Content::Build("Zarn", "Content/Creature/Zarn.txt", ContentBenchReader, made, strError);
    if (!made.pMesh) return;
    pInstance = new XAnimInstance();
    pInstance->SetClipLibrary(made.pMesh->FindGraphObject());
    pInstance->Bind(made.pMesh->GetGraphRootNode());
    // A depth-first walk with its own stack. The visiting order is free, because moves and rest
    // grow together and are matched by index alone.
    std::vector<XNode*> stack{made.pMesh->GetGraphRootNode()};
    while (!stack.empty()) {
      XNode* p = stack.back();
      stack.pop_back();
      // The core is tested for null before its class is asked, and both class checks come before
      // the casts that rely on them.
      if (p->GetClass()->IsKindOf(&XGroup::c_class) && static_cast<XGroup*>(p)->m_pCore != nullptr &&
          static_cast<XGroup*>(p)->m_pCore->GetClass()->IsKindOf(&XTransform::c_class)) {
        auto* pMove = static_cast<XTransform*>(static_cast<XGroup*>(p)->m_pCore);
        moves.push_back(pMove);
        rest.push_back({pMove->m_Translate, pMove->m_Rotate});
      }
      if (p->GetClass()->IsKindOf(&XInteriorNode::c_class))
        for (uint32_t i = 0; i < XSListCount(static_cast<XInteriorNode*>(p)->m_Children); ++i)
          stack.push_back(static_cast<XNode*>(XSListEntry(static_cast<XInteriorNode*>(p)->m_Children, i)));
    }
  }
  // Needs a mesh, so callers check pInstance first. The index starts at 0, which is also the
  // result if FindAnimation writes none.
  uint32_t Clip(const char* pszName) const {
    uint32_t uIndex = 0;
    made.pMesh->FindAnimation(pszName, &uIndex);
    return uIndex;
  }
  Content::Made made;
  QebPtr<XAnimInstance> pInstance;
  // Plain pointers into the graph of made.pMesh, usable only while made holds that mesh.
  std::vector<XTransform*> moves;
  std::vector<std::pair<XVector3f, XVector3f>> rest;
};

void BM_PoseTheCreatureThreeClipsBlended(benchmark::State& state) {
  BootBundles::StartClasses();
  ContentBenchCreature c;
  if (!c.pInstance) {
    state.SkipWithError("no creature");
    return;
  }
  // Names are looked up once, outside the timing. Walk and Breathe share a weight of 1.0 (0.6 +
  // 0.4); the tail clip has 1.0 of its own.
  c.pInstance->SetClipWeight(c.Clip("Walk"), 0.6f);
  c.pInstance->SetClipWeight(c.Clip("Breathe"), 0.4f);
  c.pInstance->SetClipWeight(c.Clip("TailAngle1"), 1.0f);
  float t = 0.0f;
  for (auto _ : state) {
    // Time moves on a sixtieth of a second per pass, so 60 passes cover about one second of
    // animation and successive poses are taken at different times.
    t += 1.0f / 60.0f;
    c.pInstance->SetTime(t);
    c.pInstance->Evaluate();
  }
  state.counters["bones"] = static_cast<double>(c.made.uBones);
}
BENCHMARK(BM_PoseTheCreatureThreeClipsBlended);

void BM_CopyTheCreaturesRestPose(benchmark::State& state) {
  BootBundles::StartClasses();
  ContentBenchCreature c;
  for (auto _ : state) {
    for (size_t i = 0; i < c.moves.size(); ++i) {
      c.moves[i]->SetTranslate(c.rest[i].first);
      c.moves[i]->SetRotate(c.rest[i].second);
    }
    // Makes the compiler treat the written bones as read, so the copies cannot be dropped as dead
    // stores.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CopyTheCreaturesRestPose);

}  // namespace
