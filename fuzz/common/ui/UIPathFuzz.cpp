// Runs the UI string's path operations on arbitrary text: none reads or
// writes outside the text, and each keeps its promises on the result.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ui/cVUZ_String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 16) return 0;
  // The first byte picks an extension length; the rest is the path.
  const std::string strAll(reinterpret_cast<const char*>(pData), uSize);
  const size_t uExt = uSize ? pData[0] % 8 : 0;
  const std::string strExt = strAll.substr(uSize ? 1 : 0, uExt);
  const std::string strPath = strAll.size() > 1 + uExt ? strAll.substr(1 + uExt) : std::string();
  const cVUZ_String path(strPath.c_str());
  const int iLength = path.GetLength();

  cVUZ_String folder(path);
  folder.ExtractFolder();
  if (folder.GetLength() > iLength) std::abort();

  cVUZ_String noDrive(path);
  noDrive.RemoveDrive();
  if (noDrive.GetLength() > iLength) std::abort();

  cVUZ_String withExt(path);
  if (withExt.SetExtension(strExt.c_str()) != path.IsNotEmpty()) std::abort();

  cVUZ_String slashes(path);
  slashes.NormaliseSlashes();
  if (std::strchr(slashes.c_str(), '\\') || slashes.GetLength() > iLength) std::abort();

  cVUZ_String out;
  path.GetFolderWithoutDrive(out);
  if (out.GetLength() >= cVUZ_String::kFolderBufferSize) std::abort();
  path.GetFileTitle(out);
  path.GetExtension(out);
  path.GetWithFolder(strExt.c_str(), out);
  path.GetLine(static_cast<int>(uExt), out);
  if (out.GetLength() >= cVUZ_String::kLineBufferSize) std::abort();
  (void)path.Mid(static_cast<int>(uExt) - 3, iLength);
  return 0;
}
