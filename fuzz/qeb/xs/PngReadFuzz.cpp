// PNG files (shell and content images, mods bring their own) from arbitrary
// bytes: read into an image, which must then describe exactly its pixels and
// write back as PNG and as a bitmap; the written PNG reads back equal.
//
// Each input is read twice: as it is, and with every whole chunk's CRC made
// right, so that mutated chunks reach the decoder's parsing instead of
// stopping at the checksum.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"

namespace {

uint32_t Crc32(const uint8_t* p, size_t uSize) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < uSize; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// The chunks after the 8-byte signature, each given the CRC of its type
// and data; a chunk that runs past the end is left as it is.
std::vector<uint8_t> WithChunkCrcs(const uint8_t* pData, size_t uSize) {
  std::vector<uint8_t> out(pData, pData + uSize);
  size_t at = 8;
  while (at + 12 <= out.size()) {
    const uint64_t uLength = (uint64_t{out[at]} << 24) | (uint64_t{out[at + 1]} << 16) | (uint64_t{out[at + 2]} << 8) |
                             uint64_t{out[at + 3]};
    if (uLength > out.size() - at - 12) break;
    const uint32_t uCrc = Crc32(&out[at + 4], static_cast<size_t>(uLength) + 4);
    uint8_t* pCrc = &out[at + 8 + static_cast<size_t>(uLength)];
    pCrc[0] = static_cast<uint8_t>(uCrc >> 24);
    pCrc[1] = static_cast<uint8_t>(uCrc >> 16);
    pCrc[2] = static_cast<uint8_t>(uCrc >> 8);
    pCrc[3] = static_cast<uint8_t>(uCrc);
    at += 12 + static_cast<size_t>(uLength);
  }
  return out;
}

void ReadAndCheck(const uint8_t* pData, size_t uSize) {
  XImageRef pImage(XImage::Create());
  if (FAILED(ReadPNGFromMemory(pImage.get(), pData, static_cast<uint32_t>(uSize)))) return;
  const uint64_t uBytes = uint64_t{pImage->m_Width} * pImage->m_Height * 4;
  if (pImage->m_Format != XImage::kImageFormat_A8R8G8B8 || pImage->m_Width == 0 || pImage->m_Height == 0 ||
      pImage->GetDataSize() != uBytes || pImage->GetStride(0) != pImage->m_Width * 4u)
    std::abort();
  XLocalMemoryStream sink;
  if (FAILED(WriteBmp(pImage.get(), &sink, false, 0))) std::abort();
  uint8_t* pPng = nullptr;
  uint32_t uPngSize = 0;
  if (FAILED(WritePNGToMemory(pImage.get(), &pPng, &uPngSize))) std::abort();
  XImageRef pBack(XImage::Create());
  const bool bSame = SUCCEEDED(ReadPNGFromMemory(pBack.get(), pPng, uPngSize)) &&
                     pBack->GetDataSize() == pImage->GetDataSize() &&
                     std::memcmp(pBack->GetData(), pImage->GetData(), pImage->GetDataSize()) == 0;
  std::free(pPng);
  if (!bSame) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  SceneFuzzStartQuietly();
  if (uSize > (1u << 22)) return 0;
  ReadAndCheck(pData, uSize);
  const std::vector<uint8_t> repaired = WithChunkCrcs(pData, uSize);
  if (uSize > 0 && std::memcmp(repaired.data(), pData, uSize) != 0) ReadAndCheck(repaired.data(), repaired.size());
  return 0;
}
