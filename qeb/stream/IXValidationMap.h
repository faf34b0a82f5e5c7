// The validation map of the compact object streams: the fixed list of
// classes that both ends agree on, by position.
#pragma once

#include "qeb/xbase/QebDefs.h"

inline constexpr GUID IID_IXValidationMap = {
    0xBA9F6449, 0xCBCE, 0x416B, {0xBE, 0x35, 0xD7, 0x01, 0x7E, 0xA0, 0xB9, 0xA1}};

class IXValidationMap : public IXUnknown {
 public:
  // A null-terminated array of pointers to class ids. The array is kept by
  // pointer, not copied: the caller keeps it alive while the stream is used.
  virtual HRESULT SetMap(const GUID* const* ppMap) = 0;
};
