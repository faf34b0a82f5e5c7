// A BaseMesh snapshot (the 464-byte block and the task object's byte) from
// arbitrary bytes, restored into a mesh that knows a three-clip library,
// followed by PostRestoreSnapshot, logic ticks, a frame and a save. Short
// inputs are padded with zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/render/BaseMesh.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static XAnimClipLibrary* s_pLibrary = nullptr;
  if (s_pLibrary == nullptr) {
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    s_pLibrary = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
    s_pLibrary->AddRef();
    s_pLibrary->SetAttributeCount(1);
    s_pLibrary->AddClip(XAnimClipInfo{"idle", 1.0f}, nullptr);
    s_pLibrary->AddClip(XAnimClipInfo{"walk", 0.5f}, nullptr);
    s_pLibrary->AddClip(XAnimClipInfo{"jump", 0.0f}, nullptr);
  }
  auto* pMesh = static_cast<BaseMesh*>(static_cast<IXSerializable*>(QebCreateTracked<BaseMesh>()));
  pMesh->AddRef();
  pMesh->Initialize();
  pMesh->SetClipLibrary(s_pLibrary);
  std::vector<uint8_t> snapshot(pMesh->GetDataSize(), 0);
  std::memcpy(snapshot.data(), pData, uSize < snapshot.size() ? uSize : snapshot.size());
  pMesh->RestoreData(snapshot.data());
  pMesh->PostRestoreSnapshot();
  for (int t = 0; t < 8; ++t) pMesh->LogicUpdate(static_cast<float>(t) / 60.0f);
  pMesh->GraphicalUpdate(0.0f);
  (void)pMesh->IsAnyAnimationPlaying();
  pMesh->SaveData(snapshot.data());
  (void)pMesh->GetDataChecksum();
  pMesh->Release();
  return 0;
}
