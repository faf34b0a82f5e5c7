// The restore check shared by the snapshot-block fuzz targets: the input
// overwrites the start of the object's own saved data (at most uLimit bytes),
// and the restore must take the whole data, whether it accepts or refuses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

template <class T>
void FuzzRestoreOverlay(T& object, const uint8_t* pData, size_t uSize, size_t uLimit = SIZE_MAX) {
  std::vector<uint8_t> block(object.GetDataSize());
  object.SaveData(block.data());
  const size_t uCopy = uSize < uLimit ? uSize : uLimit;
  if (uCopy != 0) std::memcpy(block.data(), pData, uCopy < block.size() ? uCopy : block.size());
  if (object.RestoreData(block.data()) != block.size()) std::abort();
}
