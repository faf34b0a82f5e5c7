// Primitive records with arbitrary fields (NaN, huge sizes, any matrix,
// kind and flags), added through AddPrimitive and the typed shortcuts onto
// any layer index, then sorted, batched and drawn on the tests' recording
// driver. Nothing may be read or written outside a layer, and the
// allocation stays bounded by the layers' fixed capacity.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "XGLFakeDriver.h"
#include "fuzz/support/FuzzByteReader.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"

namespace {

struct FuzzPrimitives {
  FuzzPrimitives() {
    XGLFakeDriver::Get().InstallAndInitialise();
    XGLFakeDriver::Get().bRecord = false;
    context.Create(1, &host, nullptr);
    system.Initialise(6, 64, false);
  }
  XGLTestHost host;
  XGLContext context;
  XOpenGLPrimitiveSystem system;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzPrimitives* s_pFuzz = new FuzzPrimitives;
  XOpenGLPrimitiveSystem& s = s_pFuzz->system;
  fuzzsupport::ByteReader in{data, size};
  float afColour[16];
  for (float& f : afColour) f = in.Read<float>();
  // At most a few hundred adds: the layers (64 records) overflow and empty
  // themselves along the way.
  for (int i = 0; i < 300 && in.n > 0; ++i) {
    const auto uOp = in.Read<uint8_t>();
    const auto iLayer = static_cast<int32_t>(in.Read<int8_t>());
    const float x = in.Read<float>(), y = in.Read<float>(), w = in.Read<float>(), h = in.Read<float>();
    const float fAngle = in.Read<float>();
    const auto iOrder = in.Read<int32_t>();
    const auto uFlags = in.Read<uint32_t>() & ~XPrimitive::kFlagDeferred;
    const auto uTexture = in.Read<uint32_t>();
    XPrimitive* p = nullptr;
    switch (uOp % 8) {
      case 0:
        p = s.AddPrimitive(iLayer, (uOp & 8) != 0);
        if (p) {
          p->uKind = in.Read<uint32_t>() % 12;
          p->fX = x;
          p->fY = y;
          p->fWidth = w;
          p->fHeight = h;
          p->uFlags = uFlags;
          p->m_TexID[0] = uTexture;
          p->m_TexID[1] = in.Read<uint32_t>();
          for (float& f : p->afMatrix) f = in.Read<float>();
          for (float& f : p->afClipRect) f = in.Read<float>();
          p->fDepth = in.Read<float>();
          p->fMaskTest = in.Read<float>();
          // A capture object without an object or node is refused there.
          if (p->uKind == XPrimitive::kCaptureObject) p->uKind = XPrimitive::kQuad;
        }
        break;
      case 1:
        p = s.AddRect(iLayer, x, y, w, h, fAngle, iOrder, afColour, uFlags);
        break;
      case 2:
        p = s.AddTexturedRectWithDepth(iLayer, uTexture, x, y, fAngle, w, h, fAngle, afColour, uFlags);
        break;
      case 3: {
        const float a[3] = {x, y, w}, b[3] = {h, fAngle, x};
        p = s.AddLine(iLayer, a, b, w, iOrder, afColour, uFlags);
        break;
      }
      case 4:
        p = s.AddFontQuad(iLayer, uTexture, afColour, x, y, w, h, fAngle, iOrder, afColour, uFlags, afColour + 4);
        break;
      case 5:
        p = s.AddTexFXRect(iLayer, uTexture, afColour, x, y, w, h, fAngle, afColour[0], afColour[1], afColour + 4,
                           afColour + 8, iOrder, afColour, uFlags);
        break;
      case 6:
        if (uTexture != 0) p = s.AddSilhouette(iLayer, uTexture, x, y, w, h, fAngle, afColour, iOrder, uFlags);
        break;
      default: {
        XMatrix4f vp;
        const int32_t aiViewport[4] = {0, 0, 64, 64};
        s.SetDisplaySize(w, h);
        s.DrawLayer(iLayer < 0 ? 0 : iLayer % 6, vp, aiViewport);
        break;
      }
    }
    (void)p;
  }
  XMatrix4f vp;
  const int32_t aiViewport[4] = {0, 0, 64, 64};
  for (int32_t i = 0; i < 6; ++i) s.DrawLayer(i, vp, aiViewport);
  s.ResetLayers();
  return 0;
}
