// The CPU bake target's clear: whatever was drawn before, drawn by the CPU
// or written whole by a drawer, a clear leaves the whole target transparent
// black, so the next draw reads back byte for byte as on a new target.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "tests/common/worldsystem/WS_BakeTestSupport.h"

namespace {

XMatrix4f At(float x, float y) {
  XMatrix4f m = XMatrix4f::c_Identity;
  m.m41 = x;
  m.m42 = y;
  return m;
}

// One flat draw of a w x h picture centred on the world point: its
// opaque texels take the colour.
void DrawAt(WS_BakeTarget& target, const WS_BakeTarget::Picture& picture, float x, float y,
            const WS_Colour& colour = WS_Colour{1.0f, 0.5f, 0.25f, 1.0f}) {
  const float fHalfW = static_cast<float>(picture.uWidth) * 0.5f, fHalfH = static_cast<float>(picture.uHeight) * 0.5f;
  target.Queue(picture, At(x, y), WS_Rect{-fHalfW, fHalfH, fHalfW, -fHalfH}, colour,
               WS_BakeTarget::kMode_Flat, 0, 0.0f);
}

// Row by row through memcmp, the row that differs then byte by byte (this
// file is built without optimisation: a byte loop over the whole target was
// most of the test's time).
size_t FirstDifference(const uint8_t* pA, const uint8_t* pB) {
  constexpr size_t kRowBytes = static_cast<size_t>(WS_BakeTarget::kWidth) * 4;
  for (size_t uRow = 0; uRow < WS_BakeTarget::kBytes; uRow += kRowBytes) {
    if (std::memcmp(pA + uRow, pB + uRow, kRowBytes) == 0) continue;
    for (size_t i = uRow;; ++i)
      if (pA[i] != pB[i]) return i;
  }
  return WS_BakeTarget::kBytes;
}

std::string Where(size_t uByte) {
  if (uByte == WS_BakeTarget::kBytes) return "none";
  const size_t uPixel = uByte / 4;
  return "row " + std::to_string(uPixel / WS_BakeTarget::kWidth) + ", column " +
         std::to_string(uPixel % WS_BakeTarget::kWidth);
}

}  // namespace

// A table of what was on the target before the clear: draws on the bottom
// and top rows, on the corners, several far apart, a drawer that wrote
// every byte, a drawer that scribbled and then failed (the CPU then drew
// the queue). After the clear, one draw in the middle: the target equals a
// new target with only that draw, byte for byte.
TEST(WSBakeTargetTest, AClearUndoesEverythingDrawnBeforeHoweverItWasDrawn) {
  const uint8_t kRed[4] = {255, 0, 0, 255};
  const uint8_t kGreen[4] = {0, 255, 0, 255};
  const WS_BakeTarget::Picture block = baketest::MakePicture(64, 32, kRed);
  const WS_BakeTarget::Picture wide = baketest::MakePicture(9000, 3, kRed);
  const WS_BakeTarget::Picture after = baketest::MakePicture(40, 40, kGreen);

  WS_BakeTarget expected;
  expected.Clear();
  DrawAt(expected, after, 10.0f, -20.0f, WS_Colour{0.0f, 1.0f, 0.0f, 1.0f});
  expected.Flush();
  size_t uExpectedDrawn = 0;
  for (size_t i = 3; i < WS_BakeTarget::kBytes; i += 4) uExpectedDrawn += expected.GetPixels()[i] != 0 ? 1 : 0;
  ASSERT_EQ(uExpectedDrawn, 40u * 40u);

  const auto fill = [](const WS_BakeTarget&, uint8_t* pPixels) {
    std::memset(pPixels, 0xA5, WS_BakeTarget::kBytes);
    return true;
  };
  const auto scribbleAndFail = [](const WS_BakeTarget&, uint8_t* pPixels) {
    pPixels[0] = 1;
    pPixels[WS_BakeTarget::kBytes - 1] = 1;
    pPixels[WS_BakeTarget::kBytes / 2 + 7] = 1;
    return false;
  };
  struct Case {
    const char* pszName;
    std::function<void(WS_BakeTarget&)> before;
  };
  const std::vector<Case> cases = {
      {"nothing", [](WS_BakeTarget&) {}},
      {"the bottom row", [&](WS_BakeTarget& t) { DrawAt(t, block, 0.0f, -2048.0f); t.Flush(); }},
      {"the top row", [&](WS_BakeTarget& t) { DrawAt(t, block, 0.0f, 2047.5f); t.Flush(); }},
      {"the four corners",
       [&](WS_BakeTarget& t) {
         for (float x : {-4096.0f, 4095.0f})
           for (float y : {-2048.0f, 2047.0f}) DrawAt(t, block, x, y);
         t.Flush();
       }},
      {"far apart, in two flushes",
       [&](WS_BakeTarget& t) {
         DrawAt(t, block, -3000.0f, -1500.0f);
         t.Flush();
         DrawAt(t, wide, 0.0f, 1700.0f);
         t.Flush();
       }},
      {"where the next draw goes", [&](WS_BakeTarget& t) { DrawAt(t, block, 10.0f, -20.0f); t.Flush(); }},
      {"a drawer that wrote every byte",
       [&](WS_BakeTarget& t) {
         DrawAt(t, block, 0.0f, 0.0f);
         EXPECT_TRUE(t.FlushWith(fill));
       }},
      {"a drawer that scribbled and failed",
       [&](WS_BakeTarget& t) {
         DrawAt(t, block, 500.0f, 500.0f);
         EXPECT_FALSE(t.FlushWith(scribbleAndFail));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    auto pTarget = std::make_unique<WS_BakeTarget>();
    pTarget->Clear();
    c.before(*pTarget);
    pTarget->Clear();
    DrawAt(*pTarget, after, 10.0f, -20.0f, WS_Colour{0.0f, 1.0f, 0.0f, 1.0f});
    pTarget->Flush();
    EXPECT_EQ(Where(FirstDifference(pTarget->GetPixels(), expected.GetPixels())), "none");
  }
}

// A target flushed before any clear is allocated transparent black, and a
// draw lands where it is placed.
TEST(WSBakeTargetTest, AFlushBeforeAnyClearStartsFromTransparentBlack) {
  const uint8_t kBlue[4] = {0, 0, 255, 255};
  const WS_BakeTarget::Picture picture = baketest::MakePicture(8, 4, kBlue);
  WS_BakeTarget target;
  EXPECT_FALSE(target.IsAllocated());
  DrawAt(target, picture, 0.0f, 0.0f, WS_Colour{0.0f, 0.0f, 1.0f, 1.0f});
  target.Flush();
  ASSERT_TRUE(target.IsAllocated());
  size_t uDrawn = 0;
  const uint8_t* pPixels = target.GetPixels();
  for (size_t i = 0; i < WS_BakeTarget::kBytes; i += 4) {
    if (pPixels[i + 3] == 0) {
      ASSERT_EQ(pPixels[i] | pPixels[i + 1] | pPixels[i + 2], 0) << Where(i);
      continue;
    }
    ++uDrawn;
    const size_t uRow = i / 4 / WS_BakeTarget::kWidth, uColumn = i / 4 % WS_BakeTarget::kWidth;
    EXPECT_TRUE(uRow >= 2046 && uRow < 2050 && uColumn >= 4092 && uColumn < 4100) << Where(i);
    EXPECT_EQ(pPixels[i + 2], 255);
  }
  EXPECT_EQ(uDrawn, 32u);
}
