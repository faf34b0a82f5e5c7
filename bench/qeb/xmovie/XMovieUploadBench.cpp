// A 1280 x 720 frame of a clip written at start: decoded, converted to BGRA,
// handed to the memory filter and uploaded into the player's kind of texture
// (pixel buffer when the driver has buffer objects), against a bare
// glTexSubImage2D of the same frame in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xmovie/MemoryBufferedFilter.h"
#include "qeb/xmovie/MovieTextureUpload.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xbase/QebClassManager.h"
#include "sys/gl/SysGlEgl.h"
#include "sys/movie/SysMovieDecoder.h"
#include "bench/support/BenchMovieClip.h"
#include "tests/support/EglTestContext.h"

namespace {

// Times a movie frame at three depths: decoded and uploaded, uploaded only, and copied by a bare
// texture call, all on one shared GL context. A fixture built on first use supplies the context,
// the clip and one texture map with its image. In the full path the decoder's sink feeds the
// filter, and the loop locks the waiting frame, uploads it and unlocks it. The pixel buffer's name
// and size belong to the benchmark and go in by address, so they carry over from one upload to the
// next.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

struct Fixture {
  std::unique_ptr<sys::GlEglContext> pEgl;
  uint32_t uDisplay = 0;
  std::string strClip;
  QebPtr<XTextureMap> pMap;
  QebPtr<XImage> pImage;
  std::string strWhy;

  // The order matters: classes are registered and started before any container is made, and the
  // context exists before a texture name is asked for.
  Fixture() {
    XS_RegisterClasses();
    QebClassManager::Start();
    pEgl = test_support::MakeEglTestContext(strWhy);
    // A null pEgl is the sign to skip. The map and image are then null as well, so callers must
    // test pEgl before using them.
    if (!pEgl) return;
    uDisplay = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", pEgl.get(), pEgl.get());
    strClip = (std::filesystem::temp_directory_path() / "zarns-movie-bench.wmv").string();
    bench_support::WriteBenchMovieClip(strClip, 60, &strWhy);
    pMap.Attach(XSNewContainer<XTextureMap>());
    pImage.Attach(XSNewContainer<XImage>());
    pImage->m_Width = kWidth;
    pImage->m_Height = kHeight;
    // This reference is for the map's field, apart from the one pImage holds.
    pImage->AddRef();
    pMap->m_Texture = pImage.Get();
    XGLWindows::GetInstance()->GenTextures(1, &pImage->m_uTextureName);
  }
  ~Fixture() {
    std::error_code ec;
    // The error_code form reports failure without throwing, which matters in a destructor.
    std::filesystem::remove(strClip, ec);
  }
};

// Built once, on the first call, and kept until exit, so context set-up and clip writing stay out
// of the timed loops.
Fixture& GetFixture() {
  static Fixture s_Fixture;
  return s_Fixture;
}

void BM_MovieFrameDecodedConvertedUploaded(benchmark::State& state) {
  Fixture& f = GetFixture();
  if (!f.pEgl) {
    state.SkipWithError(("no OpenGL through EGL: " + f.strWhy).c_str());
    return;
  }
  SysMovieDecoder decoder;
  std::string strError;
  if (!decoder.OpenFile(f.strClip, &strError)) {
    state.SkipWithError(strError.c_str());
    return;
  }
  MemoryBufferedFilter filter;
  filter.SetMediaType(decoder.GetWidth(), decoder.GetHeight());
  decoder.SetSinks([&](const uint8_t* p, uint32_t u, int32_t w, int32_t h, double) { filter.DoRenderSample(p, u, w, h); },
                   nullptr);
  uint32_t uPixelBuffer = 0, uPixelBufferBytes = 0;
  bool bFirst = true;
  XGLWindows* gl = XGLWindows::GetInstance();
  for (auto _ : state) {
    // Steps until a frame is waiting. When Step gives out, a successful Rewind lets the loop go
    // on, so a short clip serves any number of iterations.
    while (!filter.HasNewFrame())
      if (!decoder.Step() && !decoder.Rewind()) break;
    uint8_t* pFrame = nullptr;
    int32_t w = 0, h = 0;
    // The upload reads pFrame, so it has to stand between the lock and UnlockFrame.
    filter.LockFrame(&pFrame, &w, &h);
    MovieTextureUpload::Request r;
    r.pMap = f.pMap.Get();
    r.pPixels = pFrame;
    r.iWidth = w;
    r.iHeight = h;
    r.bFirst = bFirst;
    r.uInternalFormat = XGL_RGB8;
    r.bBufferObjects = gl->SupportsVertexBufferObjects();
    r.pPixelBuffer = &uPixelBuffer;
    r.pPixelBufferBytes = &uPixelBufferBytes;
    MovieTextureUpload::Upload(r, nullptr);
    filter.UnlockFrame();
    bFirst = false;
    // GL calls may return before their work is done; waiting here charges the upload to its own
    // iteration.
    gl->Finish();
    // As the render event does once a frame.
    MovieTextureUpload::OrphanPixelBuffer(uPixelBuffer, uPixelBufferBytes);
  }
  // The name is still 0 if no pixel buffer was made, as on a driver without buffer objects.
  if (uPixelBuffer != 0) gl->DeleteBuffers(1, &uPixelBuffer);
}
BENCHMARK(BM_MovieFrameDecodedConvertedUploaded)->Unit(benchmark::kMillisecond);

// The upload path alone: range(0) 1 through a pixel buffer whose storage
// is let go after each frame, as the render event does; 0 from the frame
// memory (a driver without buffer objects).
void BM_MovieFrameUploadOnly(benchmark::State& state) {
  Fixture& f = GetFixture();
  if (!f.pEgl) {
    state.SkipWithError(("no OpenGL through EGL: " + f.strWhy).c_str());
    return;
  }
  // Four bytes a pixel: 1280 x 720 x 4 = 3,686,400 bytes.
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4, 128);
  uint32_t uPixelBuffer = 0, uPixelBufferBytes = 0;
  XGLWindows* gl = XGLWindows::GetInstance();
  MovieTextureUpload::Request r;
  r.pMap = f.pMap.Get();
  r.pPixels = frame.data();
  r.iWidth = kWidth;
  r.iHeight = kHeight;
  r.bFirst = true;
  r.uInternalFormat = XGL_RGB8;
  // Without driver support the argument 1 also uploads from frame memory, and both rows then time
  // the same path.
  r.bBufferObjects = state.range(0) != 0 && gl->SupportsVertexBufferObjects();
  r.pPixelBuffer = &uPixelBuffer;
  r.pPixelBufferBytes = &uPixelBufferBytes;
  // The upload marked as first is made before timing, so the loop measures repeat frames only.
  MovieTextureUpload::Upload(r, nullptr);
  r.bFirst = false;
  for (auto _ : state) {
    MovieTextureUpload::Upload(r, nullptr);
    gl->Finish();
    MovieTextureUpload::OrphanPixelBuffer(uPixelBuffer, uPixelBufferBytes);
  }
  if (uPixelBuffer != 0) gl->DeleteBuffers(1, &uPixelBuffer);
}
BENCHMARK(BM_MovieFrameUploadOnly)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BareTexSubImage(benchmark::State& state) {
  Fixture& f = GetFixture();
  if (!f.pEgl) {
    state.SkipWithError(("no OpenGL through EGL: " + f.strWhy).c_str());
    return;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 4, 128);
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, f.pImage->m_uTextureName);
  // Allocates the storage once; TexSubImage2D can only replace pixels in a texture that already
  // has it.
  gl->TexImage2D(XGL_TEXTURE_2D, 0, static_cast<int32_t>(XGL_RGB8), kWidth, kHeight, 0, XGL_BGRA, XGL_UNSIGNED_BYTE,
                 frame.data());
  for (auto _ : state) {
    gl->BindTexture(XGL_TEXTURE_2D, f.pImage->m_uTextureName);
    gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, XGL_BGRA, XGL_UNSIGNED_BYTE, frame.data());
    gl->Finish();
  }
  // The context is shared, so the texture is not left bound for whichever benchmark runs next.
  gl->BindTexture(XGL_TEXTURE_2D, 0);
}
BENCHMARK(BM_BareTexSubImage)->Unit(benchmark::kMillisecond);

}  // namespace
