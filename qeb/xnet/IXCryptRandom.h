// The cryptographic random byte generator.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXCryptHasher;
class IXCryptSymKey;
class QebClass;

inline constexpr GUID IID_IXCryptRandom = {
    0x8AA1358E, 0x4E94, 0x4F35, {0xBE, 0xD3, 0x71, 0x5E, 0x1A, 0x28, 0xB5, 0x2F}};

class IXCryptRandom : public IXUnknown {
 public:
  // Takes a counted reference to each engine (either may be null) and
  // releases the ones held before.
  virtual void SetEngines(IXCryptSymKey* pKey, IXCryptHasher* pHasher) = 0;
  // Fills uCount bytes; 0, or the entropy source's failure code (the bytes
  // written before it stay), or E_FAIL with nothing written when an engine
  // is missing.
  virtual HRESULT Generate(uint8_t* pOut, uint32_t uCount) = 0;
  virtual QebClass* GetClass() = 0;
};
