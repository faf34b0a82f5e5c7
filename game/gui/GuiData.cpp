/*
 * Keeps one image of keyed GUI descriptions in memory and reads typed values out of its blocks.
 * LoadImage checks the header and the image before it fills the shared globals, Find searches the
 * image's key table, and a Data opened by key then walks the block front to back. Such a Data
 * points straight into the shared image, so it must not be used after a later load, Initialise or
 * Shutdown.
 */
#include "game/gui/GuiData.h"

#include <cstring>
#include <vector>

#include "game/gui/GuiColour.h"
#include "game/gui/GuiFileBytes.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

namespace Gui {

namespace {

#define XSUCCEEDED(hr) SUCCEEDED(hr)

std::vector<uint8_t> g_DataImage;
bool g_bDataLoaded = false;
bool g_bDataSwapped = false;
uint8_t g_DataFlag = 0;
uint32_t g_DataCount = 0;
// Byte offset of the key table from the image's start, not the file's.
uint32_t g_DataTable = 0;

// The rfind from position 0 matches only a prefix, so this test depends on the exact wording of
// the reason passed in.
void DataLibReport(const char* pszName, const std::string& strWhy) {
  // Said once, with the host path and what the game does without it. A
  // file that cannot be opened is the storage's missing game file, whose
  // handler decides whether the run goes on.
  const bool bOpened = strWhy.rfind("cannot be opened", 0) != 0;
  GuiLogError("GUI data: %s refused: %s%s", pszName ? QebNameWithHostPath(pszName).c_str() : "(unnamed)",
              strWhy.c_str(), bOpened ? "; the front end's items go without their descriptions" : "");
}

}  // namespace

namespace {
// Needs uSize of at least 4, or the subtraction wraps. With uSize 100 and a block at 90, the size
// field may say at most 6.
const char* DataLibCheckBlock(const uint8_t* pImage, uint32_t uSize, uint32_t uBlock, bool bSwap) {
  if (uBlock > uSize - 4) return "a block's size field lies outside the image";
  return ReadFileU32(pImage + uBlock, bSwap) > uSize - 4 - uBlock ? "a block runs past the end of the image" : nullptr;
}
}  // namespace

std::string DataLib::CheckImage(const uint8_t* pImage, uint32_t uSize, bool bSwap) {
  return CheckKeyedImage(pImage, uSize, bSwap, &DataLibCheckBlock);
}

void DataLib::Initialise() { Shutdown(); }

bool DataLib::Load(const char* pszPath) {
  Shutdown();
  std::vector<uint8_t> bytes;
  std::string strWhy;
  if (!ReadGuiFile(pszPath, bytes, strWhy)) {
    const HRESULT Result = E_FAIL;
    QEB_ASSERT(XSUCCEEDED(Result));
    DataLibReport(pszPath, strWhy);
    return false;
  }
  if (!LoadImage(bytes.data(), static_cast<uint32_t>(bytes.size()), pszPath)) return false;
  GuiLogMessage("GUI data: %s, %u descriptions", pszPath, g_DataCount);
  return true;
}

bool DataLib::LoadImage(const uint8_t* pBytes, uint32_t uSize, const char* pszName) {
  // Clearing first means a refused image leaves nothing loaded, not the previous one.
  Shutdown();
  if (!pBytes || uSize < 9) {
    DataLibReport(pszName, "shorter than its 9-byte header");
    return false;
  }
  // Header: a flag byte, a byte-order mark at 1, the image size at 5. Any mark that does not read
  // as 1 turns swapping on.
  const bool bSwap = ReadFileU32(pBytes + 1, false) != 1u;
  const uint32_t uImage = ReadFileU32(pBytes + 5, bSwap);
  // Bytes after the image are tolerated and dropped: a 109-byte file may declare at most 100.
  if (uImage > uSize - 9) {
    DataLibReport(pszName, "its image size runs past the end of the file");
    return false;
  }
  const std::string strWhy = CheckImage(pBytes + 9, uImage, bSwap);
  if (!strWhy.empty()) {
    DataLibReport(pszName, strWhy);
    return false;
  }
  g_DataImage.assign(pBytes + 9, pBytes + 9 + uImage);
  g_bDataSwapped = bSwap;
  g_DataFlag = pBytes[0];
  g_DataCount = ReadFileU32(g_DataImage.data(), bSwap);
  g_DataTable = ReadFileU32(g_DataImage.data() + 4, bSwap);
  g_bDataLoaded = true;
  return true;
}

const uint8_t* DataLib::Find(Hash Id) {
  const uint32_t uId = Id.Value();
  if (!g_bDataLoaded || uId == 0 || g_DataCount == 0) return nullptr;
  const uint8_t* pTable = g_DataImage.data() + g_DataTable;
  uint32_t uLow = 0;
  uint32_t uHigh = g_DataCount - 1;
  // Finds the first key not below uId, so the table must ascend. For 30 in 10, 20, 30, 40 the
  // range goes 0-3, 2-3, 2-2. For 50 it ends on 40, and the equality test below returns null.
  while (uLow < uHigh) {
    const uint32_t uMid = uLow + (uHigh - uLow) / 2;
    if (ReadFileU32(pTable + uMid * 8u, g_bDataSwapped) < uId)
      uLow = uMid + 1;
    else
      uHigh = uMid;
  }
  if (ReadFileU32(pTable + uLow * 8u, g_bDataSwapped) != uId) return nullptr;
  return g_DataImage.data() + ReadFileU32(pTable + uLow * 8u + 4u, g_bDataSwapped);
}

bool DataLib::IsSwapped() { return g_bDataSwapped; }
bool DataLib::IsLoaded() { return g_bDataLoaded; }
uint8_t DataLib::GetFlagByte() { return g_DataFlag; }
uint32_t DataLib::GetCount() { return g_bDataLoaded ? g_DataCount : 0; }

void DataLib::Shutdown() {
  // Swapping with an empty vector releases the memory, which clear() need not do.
  std::vector<uint8_t>().swap(g_DataImage);
  g_bDataLoaded = false;
  g_bDataSwapped = false;
  g_DataFlag = 0;
  g_DataCount = 0;
  g_DataTable = 0;
}

// Opens the next nested block and moves the parent past it at once, so the two can then be read in
// any order. With 20 bytes left and a size of 12, the child gets 12 and the parent keeps 4.
Data::Data(Data* pParent) {
  Data* Data = pParent;
  if (Data == nullptr) return;
  m_bSwap = Data->m_bSwap;
  QEB_ASSERT(Data->m_Size >= sizeof(m_Size));
  if (Data->m_Size < sizeof(m_Size)) {
    // Too little is left for a size field: the remainder is dropped, so later parent reads give
    // zeros.
    Data->m_pCursor += Data->m_Size;
    Data->m_Size = 0;
    return;
  }
  uint32_t uSize = 0;
  Data->Read(&uSize, sizeof(uSize));
  // Must be copied before Take moves the parent's cursor.
  m_pCursor = Data->m_pCursor;
  const uint32_t Size = uSize;
  // A sub-block never reaches past its parent.
  m_Size = Data->Take(Size);
}

// An unknown key leaves this Data unchanged.
bool Data::Open(Hash Id) {
  const uint8_t* pBlock = DataLib::Find(Id);
  if (pBlock == nullptr) return false;
  m_bSwap = DataLib::IsSwapped();
  m_pCursor = pBlock + 4;
  m_Size = ReadFileU32(pBlock, m_bSwap);
  return true;
}

// Expects no leading size field, unlike Open, and the caller must keep the bytes alive.
void Data::OpenBytes(const uint8_t* pBlock, uint32_t uSize, bool bSwap) {
  m_pCursor = pBlock;
  m_Size = pBlock ? uSize : 0;
  m_bSwap = bSwap;
}

uint32_t Data::Take(uint32_t Size) {
  QEB_ASSERT(m_Size >= Size);
  const uint32_t uTaken = Size <= m_Size ? Size : m_Size;
  m_pCursor += uTaken;
  m_Size -= uTaken;
  return uTaken;
}

// Swapping reverses all Size bytes, so read one number per call. If only AA BB remain of a swapped
// 4-byte field, the result is 00 00 BB AA.
void Data::Read(void* pDestination, uint32_t Size) {
  const uint8_t* pSource = m_pCursor;
  const uint32_t uTaken = Take(Size);
  uint8_t* pOut = static_cast<uint8_t*>(pDestination);
  // An overrun reads as zeros; the block's own bytes stay where they are
  // in a swapped field (the field's last bytes are the ones missing).
  std::memset(pOut, 0, Size);
  if (!m_bSwap) {
    if (uTaken) std::memcpy(pOut, pSource, uTaken);
    return;
  }
  for (uint32_t i = 0; i < uTaken; ++i) pOut[Size - 1 - i] = pSource[i];
}

// Keeps the stored byte order whatever the swap flag says.
void Data::ReadRaw(void* pDestination, uint32_t Size) {
  const uint8_t* pSource = m_pCursor;
  const uint32_t uTaken = Take(Size);
  std::memset(pDestination, 0, Size);
  if (uTaken) std::memcpy(pDestination, pSource, uTaken);
}

uint32_t Data::ReadU32() {
  uint8_t a[4];
  Read(a, 4);
  uint32_t u;
  std::memcpy(&u, a, 4);
  return u;
}

float Data::ReadFloat() {
  uint32_t u = ReadU32();
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

uint8_t Data::ReadU8() {
  uint8_t u = 0;
  Read(&u, 1);
  return u;
}

// Single-byte reads keep the order a, r, g, b even in a swapped image.
Colour Colour::Read(Data& rData) {
  Colour colour;
  colour.a = rData.ReadU8();
  colour.r = rData.ReadU8();
  colour.g = rData.ReadU8();
  colour.b = rData.ReadU8();
  return colour;
}

#undef XSUCCEEDED

}  // namespace Gui
