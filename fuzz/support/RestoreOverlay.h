// The restore check shared by the snapshot-block fuzz targets: the input
// overwrites the start of the object's own saved data (at most uLimit bytes),
// and the restore must take the whole data, whether it accepts or refuses it.
// Answers the data saved before the overlay, so the target can put the object
// back for the next input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

template <class T>
std::vector<uint8_t> FuzzRestoreOverlay(T& object, const uint8_t* pData, size_t uSize, size_t uLimit = SIZE_MAX) {
  std::vector<uint8_t> good(object.GetDataSize());
  object.SaveData(good.data());
  std::vector<uint8_t> block = good;
  const size_t uCopy = uSize < uLimit ? uSize : uLimit;
  if (uCopy != 0) std::memcpy(block.data(), pData, uCopy < block.size() ? uCopy : block.size());
  if (object.RestoreData(block.data()) != block.size()) std::abort();
  return good;
}
