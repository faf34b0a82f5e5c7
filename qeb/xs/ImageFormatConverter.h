// ImageFormatConverter rewrites an image's pixels from its format into
// another, level by level, through a fixed table of (source, target) pairs:
// per-pixel conversions among the 8-bit-per-channel and 16-bit layouts, the
// console layouts in 4 x 4 and 8 x 4 (or 8 x 8) texel tiles with big-endian
// texels (DXT1 blocks regrouped into CMPR tiles, palette indices into the
// CI8, CI12A4 and CI4 tiles), and the P2P8 arrangement read back through an
// emulated console video memory. Palettes are never touched: a palettised image keeps its
// palette and only its indices are rewritten.
//
// Every level converter checks the source and destination sizes against the
// level it is given: a level whose stride, offset or data do not cover it
// fails the conversion (E_FAIL) instead of reading or writing past the data,
// and a source whose data is smaller than its levels need fails before any
// destination is sized or touched.
// Runs on the calling thread; each call keeps its scratch memory to itself.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XImage;

class ImageFormatConverter {
 public:
  // Converts the source to the target format into the destination, or in
  // place without one. The same format: in place nothing changes, another
  // destination becomes a field-for-field copy (S_OK). A pair outside the
  // table answers E_NOTIMPL: in place the
  // source stays as it was; a separate destination keeps its new format and
  // sizes with unwritten data. An image without levels answers E_NOTIMPL.
  static HRESULT Convert(XImage* pSrc, int32_t eTarget, XImage* pDst = nullptr);
};
