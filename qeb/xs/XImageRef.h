// An owning handle on an image: releases the image's reference when it goes.
#pragma once

#include <memory>

class XImage;

struct XImageRelease {
  void operator()(XImage* pImage) const;
};
using XImageRef = std::unique_ptr<XImage, XImageRelease>;
