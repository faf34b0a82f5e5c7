// Feeds arbitrary land damage (blasts, laser strikes, baked girders and bare
// dirty-rectangle candidates, every float as snapshots and hostile replays
// may bring it, non-finite ones included) through the destruction manager's
// logic ticks to the collision pass's CPU conversion and read-back, and
// checks what that path promises:
// - the extraction viewport lies inside the 1024 x 4096 packed land state;
// - after the read-back the land state holds exactly the baked land less
//   what the damage target carved plus what it added, everywhere: no damage
//   drawn outside the rectangle its tick extracts is left out of the land;
// - the clear sequence brings back the baked land bit for bit.
// A girder writes the land state itself as well (and may overlap what the
// damage carved): with one in the input only the first promise and the
// memory checks apply, and the next input starts from a cleared land.
// Otherwise inputs follow one another on the same land, as the ticks of a
// match do (the clear sequence over the whole land is too slow to run for
// each).
//
// Input: records of 24 bytes, a kind byte (low three bits: 0 to 2 blast, 3
// and 4 laser strike, 5 and 6 bare candidate, 7 girder; top bit: a logic
// tick runs after it; bit 6 clear: positions and extents are folded into
// the land and into 256 pixels, so that most damage stays small, as in a
// match, and the fuzzer is not slowed by whole-land conversions) and three
// unused bytes, then five floats.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamageRaster.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

constexpr size_t kRecordBytes = 24;
constexpr size_t kMaxRecords = 48;

struct ExtractionRectFuzzState {
  WS_DestructionManager dm;
  WS_CollisionManager collision;
  std::unique_ptr<uint8_t[]> pBaked{new uint8_t[WS_CollisionManager::kLandStateBytes]};
  bool bNeedsClear = true;
};

void CheckViewport(const WS_CollisionManager& collision) {
  const WS_CollisionManager::ExtractionViewport& v = collision.GetExtractionViewport();
  if (v.x < 0 || v.x > 1023 || v.y < 0 || v.y > 4096 || v.z > 1024 || v.x + v.z > 1024 || v.w > 4096)
    std::abort();
}

void Tick(ExtractionRectFuzzState& s) {
  s.dm.m_bLogicTicked = 1;
  if (!s.dm.Update()) std::abort();
  CheckViewport(s.collision);
}

ExtractionRectFuzzState& ExtractionRectFuzzStateOnce() {
  static ExtractionRectFuzzState* s_pState = [] {
    auto* p = new ExtractionRectFuzzState;
    // Land below a rough skyline, with a pattern that tells bits apart.
    uint8_t* pLand = p->collision.GetLandState();
    for (uint32_t r = 0; r < 4096; ++r)
      for (uint32_t b = 0; b < 1024; ++b)
        pLand[b + r * 1024] = r < 1500u + (b * 7u) % 600u ? static_cast<uint8_t>(0xFFu ^ ((b + r) & 0x11u)) : 0u;
    std::memcpy(p->pBaked.get(), pLand, WS_CollisionManager::kLandStateBytes);
    p->dm.SetCollisionManager(&p->collision);
    p->collision.Initialise();
    p->dm.LoadThemeTextures();
    return p;
  }();
  return *s_pState;
}

// Whole-land sweeps of the harness's own, left out of the coverage the
// fuzzer steers by (and fast enough to run for every input). Only clang
// knows the attribute; the gcc build runs the seed corpus only.
#if defined(__clang__)
#define QEB_FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define QEB_FUZZ_NO_COVERAGE
#endif
QEB_FUZZ_NO_COVERAGE bool LandIs(const uint8_t* pLand, const uint8_t* pBaked,
                                                     const uint8_t* pCarved, const uint8_t* pAdded) {
  const size_t uBytes = WS_CollisionManager::kLandStateBytes;
  uint8_t uDifferent = 0;
  for (size_t u = 0; u < uBytes; ++u)
    uDifferent |= static_cast<uint8_t>(
        pLand[u] ^ ((pBaked[u] & ~(pCarved ? pCarved[u] : 0u)) | (pAdded ? pAdded[u] : 0u)));
  return uDifferent == 0;
}

// A laser strike's or a girder's position, extents and angle.
template <class Desc>
void Place(Desc& desc, const float f[5]) {
  desc.x = f[0];
  desc.y = f[1];
  desc.width = f[2];
  desc.height = f[3];
  desc.angle = f[4];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > kRecordBytes * kMaxRecords) return 0;
  QebAssertCapture asserts;  // a rectangle with no width is asserted, and goes on
  ExtractionRectFuzzState& s = ExtractionRectFuzzStateOnce();

  // The clear sequence: the whole land extracted, no damage left.
  if (s.bNeedsClear || s.dm.GetBlastCount() > WS_DestructionManager::kMaxBlasts - kMaxRecords ||
      s.dm.GetLaserStrikeCount() > WS_DestructionManager::kMaxLaserStrikes - kMaxRecords ||
      s.dm.GetGirderCount() > 0) {
    s.dm.Reset();
    for (int i = 0; i < 3; ++i) Tick(s);
    if (!LandIs(s.collision.GetLandState(), s.pBaked.get(), nullptr, nullptr)) std::abort();
    s.bNeedsClear = false;
  }

  bool bGirder = false;
  for (size_t i = 0; i + kRecordBytes <= uSize; i += kRecordBytes) {
    const uint8_t uKind = pData[i];
    float f[5];
    std::memcpy(f, pData + i + 4, sizeof(f));
    if ((uKind & 0x40u) == 0) {
      f[0] = std::fmod(f[0], 4096.0f);
      f[1] = std::fmod(f[1], 2048.0f);
      f[2] = std::fmod(f[2], 256.0f);
      f[3] = std::fmod(f[3], 256.0f);
    }
    switch (uKind & 7u) {
      case 0:
      case 1:
      case 2:
        s.dm.Add(0.0f, f[0], f[1], 0.0f, f[2], f[3], true);
        break;
      case 3:
      case 4: {
        WS_DMOmgDesc desc{};
        Place(desc, f);
        s.dm.Add(0.0f, desc);
        break;
      }
      case 7: {
        WS_DMGirderDesc desc{};
        Place(desc, f);
        desc.state = WS_DMGirderDesc::kStateLive;
        if (s.dm.Add(0.0f, desc) != nullptr) {
          s.dm.BakeGirder(0.0f, desc);
          bGirder = true;
          s.bNeedsClear = true;
        }
        break;
      }
      default:
        s.dm.ExpandDirtyRect(f[0], f[1], f[2]);
        break;
    }
    if (uKind & 0x80u) Tick(s);
  }
  // The last records' tick, then the tick that reads its conversion back.
  Tick(s);
  Tick(s);
  if (bGirder) return 0;

  const WS_DamageRaster* pRaster = s.dm.GetDamageRaster();
  if (!LandIs(s.collision.GetLandState(), s.pBaked.get(), pRaster ? pRaster->GetCarved() : nullptr,
              pRaster ? pRaster->GetAdded() : nullptr))
    std::abort();
  return 0;
}
