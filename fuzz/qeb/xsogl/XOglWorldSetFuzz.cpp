// The world sets' arrays as a level gives them (tiles and their textures,
// damage entries and records with any kind, index and piece count, girders
// with any texture index and angle), drawn by the OpenGL draw action. Each
// handler must keep to the arrays it was given, whatever the counts say.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "XGLFakeDriver.h"
#include "fuzz/support/FuzzByteReader.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

using fuzzsupport::ByteReader;

struct FuzzDraw {
  FuzzDraw() {
    StartDrawActionOnce();
    XGLFakeDriver::Get().InstallAndInitialise();
    XGLFakeDriver::Get().bRecord = false;
    context.Create(1, &host, nullptr);
    a = static_cast<XOglDrawAction*>(static_cast<IXAction*>(XOglDrawAction::c_class.CreateInstance()));
    a->AddRef();
    a->Start(nullptr);
    a->RefreshMethodCache();
  }
  XGLTestHost host;
  XGLContext context;
  XOglDrawAction* a = nullptr;
};

template <class T>
T* New() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(XContainerFromUnknown(p));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzDraw s_Draw;
  ByteReader r{data, size};

  XLandscapeGeomSet* pLand = New<XLandscapeGeomSet>();
  pLand->m_Vertices = r.ReadArray<float>(255);
  pLand->m_Indices = r.ReadArray<uint16_t>(12);
  pLand->m_Tiles = r.ReadArray<uint32_t>(64);
  pLand->m_TileTextures = r.ReadArray<uint32_t>(64);
  pLand->m_BackTileTextures = r.ReadArray<uint32_t>(64);
  pLand->m_BuildingFades = r.ReadArray<float>(16);
  s_Draw.a->Dispatch(pLand);
  pLand->Release();

  // The damage queues in the order the bytes give: blasts, girder cuts and
  // laser stamps with up to four occluders (their counts as read).
  XDamageGeomSet* pDamage = New<XDamageGeomSet>();
  if (pDamage->CreateQueues()) {
    const uint32_t uEntries = std::min<uint32_t>(r.Read<uint8_t>(), 16);
    for (uint32_t e = 0; e < uEntries; ++e) {
      switch (r.Read<uint8_t>() % 3) {
        case 0:
          pDamage->AppendBlast(r.Read<XDamageBlastEntry>());
          break;
        case 1: {
          XDamageOmgEntry o{};
          const size_t uHead = offsetof(XDamageOmgEntry, occluders);
          const size_t k = std::min(uHead, r.n);
          if (k) std::memcpy(&o, r.p, k);
          r.p += k;
          r.n -= k;
          for (uint32_t i = 0; i < std::min<uint32_t>(o.count, 4); ++i) o.occluders[i] = r.Read<XDamageOccluder>();
          pDamage->AppendOmg(o);
          break;
        }
        default:
          pDamage->AppendGirder(r.Read<XDamageGirderEntry>());
          break;
      }
    }
  }
  s_Draw.a->Dispatch(pDamage);
  pDamage->Release();

  XGirderGeomSet* pGirders = New<XGirderGeomSet>();
  if (pGirders->CreateArrays()) {
    const std::vector<XGirderDesc> girders = r.ReadArray<XGirderDesc>(16);
    pGirders->SetGirders(girders.data(), static_cast<uint32_t>(girders.size()));
  }
  for (uint32_t i = 0; i < XGirderGeomSet::kTextures; ++i) {
    pGirders->m_TextureHandles[i] = r.Read<uint32_t>();
    pGirders->m_TextureSizes[i].x = r.Read<float>();
    pGirders->m_TextureSizes[i].y = r.Read<float>();
  }
  s_Draw.a->Dispatch(pGirders);
  pGirders->Release();
  return 0;
}
