// A drawn picture against a committed PNG: RGBA bytes, bottom row first.
// With ZARNS_WRITE_GOLDEN=1 the picture is written anew instead and the
// test is skipped.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRef.h"

namespace test_support {

// Writes the picture as a PNG file; false when it cannot be encoded.
inline bool WritePicturePng(const std::vector<uint8_t>& picture, int32_t iWidth, int32_t iHeight,
                            const std::string& strPath) {
  XImageRef pImage(XImage::Create());
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = static_cast<uint16_t>(iWidth);
  pImage->m_Height = static_cast<uint16_t>(iHeight);
  if (picture.size() != static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4 ||
      !pImage->AllocateLevels(true))
    return false;
  std::copy(picture.begin(), picture.end(), pImage->GetWritableData());
  uint8_t* pPng = nullptr;
  uint32_t uBytes = 0;
  if (WritePNGToMemory(pImage.get(), &pPng, &uBytes) != 0) return false;
  std::ofstream(strPath, std::ios::binary).write(reinterpret_cast<const char*>(pPng), uBytes);
  std::free(pPng);
  return true;
}

// Passes when at most uMaxOff pixels differ from the file's by more than 8
// in a channel (llvmpipe's rounding may differ by a few levels between
// Mesa builds).
inline void ExpectGoldenPicture(const std::vector<uint8_t>& picture, int32_t iWidth, int32_t iHeight,
                                const std::string& strPath, size_t uMaxOff) {
  ASSERT_EQ(picture.size(), static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * 4);
  if (const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN"); pszWrite && *pszWrite == '1') {
    ASSERT_TRUE(WritePicturePng(picture, iWidth, iHeight, strPath));
    GTEST_SKIP() << "wrote " << strPath;
  }
  XImageRef pImage(XImage::Create());
  std::ifstream in(strPath, std::ios::binary);
  const std::string strGolden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(strGolden.empty()) << strPath;
  ASSERT_EQ(ReadPNGFromMemory(pImage.get(), reinterpret_cast<const uint8_t*>(strGolden.data()),
                              static_cast<uint32_t>(strGolden.size())),
            0);
  ASSERT_EQ(pImage->m_Width, iWidth);
  ASSERT_EQ(pImage->m_Height, iHeight);
  const uint8_t* pGolden = pImage->GetData();
  size_t uOff = 0;
  for (size_t i = 0; i < picture.size(); i += 4) {
    bool bOff = false;
    for (size_t c = 0; c < 4; ++c) bOff |= std::abs(int(picture[i + c]) - int(pGolden[i + c])) > 8;
    uOff += bOff ? 1 : 0;
  }
  EXPECT_LE(uOff, uMaxOff) << "pixels off: " << uOff;
}

}  // namespace test_support
