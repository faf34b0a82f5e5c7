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
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/DrawActionStart.h"

namespace {

// Reads the input front to back; past its end every read gives zeros.
struct ByteReader {
  const uint8_t* p;
  size_t n;
  template <class T>
  T Read() {
    T v{};
    const size_t k = std::min(sizeof(T), n);
    if (k) std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  template <class T>
  std::vector<T> ReadArray(size_t uMax) {
    std::vector<T> out(std::min<size_t>(Read<uint8_t>(), uMax));
    for (T& v : out) v = Read<T>();
    return out;
  }
};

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

  XDamageGeomSet* pDamage = New<XDamageGeomSet>();
  pDamage->m_Queue = r.ReadArray<XDamageGeomSet::Entry>(16);
  pDamage->m_Holes = r.ReadArray<XDamageGeomSet::Hole>(8);
  pDamage->m_Rects = r.ReadArray<XDamageGeomSet::Rect>(8);
  pDamage->m_Occluders.resize(std::min<size_t>(r.Read<uint8_t>(), 3));
  for (XDamageGeomSet::Occluder& o : pDamage->m_Occluders) {
    std::memset(&o, 0, sizeof(o));
    const size_t uHead = offsetof(XDamageGeomSet::Occluder, aPieces);
    const size_t k = std::min(uHead, r.n);
    if (k) std::memcpy(&o, r.p, k);
    r.p += k;
    r.n -= k;
    for (uint32_t i = 0; i < std::min<uint32_t>(o.uPieceCount, 4); ++i)
      o.aPieces[i] = r.Read<XDamageGeomSet::Piece>();
  }
  s_Draw.a->Dispatch(pDamage);
  pDamage->Release();

  XGirderGeomSet* pGirders = New<XGirderGeomSet>();
  pGirders->m_Girders = r.ReadArray<XGirderGeomSet::Girder>(16);
  for (uint32_t i = 0; i < XGirderGeomSet::kGirderTextureCount; ++i) {
    pGirders->m_aGirderTextures[i] = r.Read<uint32_t>();
    pGirders->m_aGirderTextureSizes[i][0] = r.Read<float>();
    pGirders->m_aGirderTextureSizes[i][1] = r.Read<float>();
  }
  s_Draw.a->Dispatch(pGirders);
  pGirders->Release();
  return 0;
}
