// The picture the image benchmarks work on: a square A8R8G8B8 image,
// opaque everywhere but its last pixel, so that alpha scans run to the end.
#pragma once

#include <cstdint>

#include "qeb/xs/XImage.h"
#include "tests/support/SceneLibraryStart.h"

inline XImageRef XImageBenchMake(uint16_t uEdge) {
  StartSceneLibraryOnce();
  XImageRef pImage(XImage::Create());
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->m_Width = uEdge;
  pImage->m_Height = uEdge;
  pImage->AllocateLevels(true);
  uint8_t* pData = pImage->GetWritableData();
  for (uint32_t i = 0; i < pImage->GetDataSize(); ++i) pData[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7);
  pData[pImage->GetDataSize() - 1] = 0;
  return pImage;
}
