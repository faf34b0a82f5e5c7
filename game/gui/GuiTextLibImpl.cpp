/*
 * Holds the texts of one language in file-scope state: a main block and a list of additional
 * blocks, each a copy of the file's bytes with a decoded key table. File loading goes through
 * ReadGuiFile, then TextLibParseFile, which checks an image and fills a local block that is moved
 * into the shared state only on success. TextLibImplInit has to run before a language is set, and
 * the language has to be set before files are added, because they are decoded in the byte order it
 * left in g_bSwap. Lookup returns pointers straight into the stored bytes, so they live as long as
 * the block does.
 */
#include "game/gui/GuiTextLibImpl.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "game/gui/GuiFileBytes.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

namespace Gui {

namespace {

// The engine's success test under the name the reports carry.
#define XSUCCEEDED(hr) SUCCEEDED(hr)

// One loaded block: the bytes as they were in the file, and its table's
// keys and text offsets in the reader's order, side by side, so that a
// lookup's binary search walks one compact array.
struct TextLibBlock {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> keys;
  // Entry i belongs to keys[i] and counts from bytes[0], so the two arrays must keep the same
  // length and order.
  std::vector<uint32_t> offsets;
  uint32_t uCount = 0;
};

bool g_inited = false;
int32_t g_Lang = 0;
// Byte order of the main file, which AddTextImage applies to every additional file.
bool g_bSwap = false;
bool g_bHasMain = false;
TextLibBlock g_Main;
// In load order; a lookup tries them after the main block.
std::vector<TextLibBlock> g_Additional;

const char* TextLibFind(const TextLibBlock& block, uint32_t uKey) {
  // The final comparison reads *pBase, so at least one key must exist.
  if (block.keys.empty()) return nullptr;
  // Branch-free halving: the comparison becomes a conditional move, so a
  // lookup costs no mispredicted branches.
  const uint32_t* pBase = block.keys.data();
  size_t uLeft = block.keys.size();
  // Keeps the last key not above uKey, if there is one, inside the uLeft entries from pBase. With
  // keys 10, 20, 30, 40, 50 and uKey 40: uLeft 5 moves to 30, uLeft 3 moves to 40, uLeft 2 stays
  // since 50 is greater, and uLeft 1 ends the loop.
  while (uLeft > 1) {
    const size_t uHalf = uLeft / 2;
    pBase = pBase[uHalf] <= uKey ? pBase + uHalf : pBase;
    uLeft -= uHalf;
  }
  // A missing key also ends on some entry, the first one when uKey is below the whole table, so
  // equality has to be tested here.
  if (*pBase != uKey) return nullptr;
  // With equal keys (a sorted table may repeat one) the last one is found.
  const uint32_t uText = block.offsets[static_cast<size_t>(pBase - block.keys.data())];
  return reinterpret_cast<const char*>(block.bytes.data() + uText);
}

bool TextLibContainsIn(const TextLibBlock& block, const char* p) {
  if (block.bytes.empty()) return false;
  const char* pBegin = reinterpret_cast<const char*>(block.bytes.data());
  const char* pEnd = pBegin + block.bytes.size();
  // std::less orders pointers into unrelated buffers, for which the built-in comparison gives no
  // specified result.
  return std::less<const char*>()(pBegin, p) && std::less<const char*>()(p, pEnd);
}

// Splits a text file into its block, checked. Empty strWhy when sound.
bool TextLibParseFile(const uint8_t* pBytes, uint32_t uSize, bool bUseMarker, bool bSwapIfNoMarker,
                      TextLibBlock& block, bool& bSwap, std::string& strWhy) {
  // Also keeps uSize - 8 below from wrapping around.
  if (!pBytes || uSize < 8) {
    strWhy = "shorter than its 8-byte header";
    return false;
  }
  bSwap = bUseMarker ? ReadFileU32(pBytes, false) != 1u : bSwapIfNoMarker;
  const uint32_t uBlockSize = ReadFileU32(pBytes + 4, bSwap);
  // Compared by subtraction because uBlockSize + 8 could wrap: 0xFFFFFFFC + 8 would give 4 and
  // pass. Bytes after the block are accepted and not copied.
  if (uBlockSize > uSize - 8) {
    strWhy = "its block size runs past the end of the file";
    return false;
  }
  // The decoding below has no range checks of its own, so nothing may be read through the block's
  // count or offsets before this passes.
  strWhy = TextLibImpl::CheckBlock(pBytes + 8, uBlockSize, bSwap);
  if (!strWhy.empty()) return false;
  block.bytes.assign(pBytes + 8, pBytes + 8 + uBlockSize);
  block.uCount = ReadFileU32(block.bytes.data(), bSwap);
  const uint8_t* pTable = block.bytes.data() + ReadFileU32(block.bytes.data() + 4, bSwap);
  block.keys.resize(block.uCount);
  block.offsets.resize(block.uCount);
  for (uint32_t i = 0; i < block.uCount; ++i) {
    // A table row is 8 bytes, key first: row 3 has its key at byte 24 of the table and its text
    // offset at byte 28.
    block.keys[i] = ReadFileU32(pTable + i * 8u, bSwap);
    block.offsets[i] = ReadFileU32(pTable + i * 8u + 4u, bSwap);
  }
  return true;
}

void TextLibReport(const char* pszName, const std::string& strWhy) {
  // Said once, with the host path and what the game does without it. A
  // file that cannot be opened is the storage's missing game file, whose
  // handler decides whether the run goes on.
  const bool bOpened = strWhy.rfind("cannot be opened", 0) != 0;
  GuiLogError("Text library: %s refused: %s%s", pszName ? QebNameWithHostPath(pszName).c_str() : "(unnamed)",
              strWhy.c_str(), bOpened ? "; every text shows its key" : "");
}

}  // namespace

namespace {
// Searches for the terminator from the text's start to the block's end: in a 100-byte block a text
// at 90 has 10 bytes to end in. uText must not exceed uSize, or the unsigned length wraps.
const char* TextLibCheckText(const uint8_t* pBlock, uint32_t uSize, uint32_t uText, bool) {
  return std::memchr(pBlock + uText, 0, uSize - uText) ? nullptr : "a text is not terminated inside the block";
}
}  // namespace

std::string TextLibImpl::CheckBlock(const uint8_t* pBlock, uint32_t uSize, bool bSwap) {
  return CheckKeyedImage(pBlock, uSize, bSwap, &TextLibCheckText);
}

void TextLibImpl::TextLibImplInit() {
  QEB_ASSERT(g_inited == false && "Already inited.");
  g_Main = TextLibBlock();
  g_bHasMain = false;
  g_bSwap = false;
  g_Additional.clear();
  g_inited = true;
}

bool TextLibImpl::IsInited() { return g_inited; }

bool TextLibImpl::SetLanguage(int32_t iLanguage, const char* pszPath) {
  std::vector<uint8_t> bytes;
  std::string strWhy;
  if (!ReadGuiFile(pszPath, bytes, strWhy)) {
    // The failure path does the work SetLanguageImage would have done before parsing: the language
    // number changes and the old texts go, although nothing replaces them.
    QEB_ASSERT(g_inited && "TextLibImplInit hasn't been called.");
    g_Lang = iLanguage;
    TextLibShutdown();
    const HRESULT Result = E_FAIL;
    // Result is a constant failure, so this condition is false whenever it is evaluated; it serves
    // as the report of the failed read.
    QEB_ASSERT(XSUCCEEDED(Result));
    TextLibReport(pszPath, strWhy);
    return false;
  }
  if (!SetLanguageImage(iLanguage, bytes.data(), static_cast<uint32_t>(bytes.size()), pszPath)) return false;
  GuiLogMessage("Text library: %s, language %d, %u texts", pszPath, static_cast<int>(iLanguage), g_Main.uCount);
  return true;
}

bool TextLibImpl::ChangeLanguage(int32_t iLanguage, const char* pszPath) {
  QEB_ASSERT(g_inited && "TextLibImplInit hasn't been called.");
  std::vector<uint8_t> bytes;
  std::string strWhy;
  // Reading and parsing work on locals only, so a failure up to this point leaves the current
  // language and its pointers as they were.
  TextLibBlock block;
  bool bSwap = false;
  if (!ReadGuiFile(pszPath, bytes, strWhy) ||
      !TextLibParseFile(bytes.data(), static_cast<uint32_t>(bytes.size()), true, false, block, bSwap, strWhy)) {
    TextLibReport(pszPath, strWhy);
    return false;
  }
  g_Lang = iLanguage;
  // Must come before the assignments below, since it also clears g_bSwap and g_bHasMain.
  TextLibShutdown();
  g_Main = std::move(block);
  g_bSwap = bSwap;
  g_bHasMain = true;
  GuiLogMessage("Text library: %s, language %d, %u texts", pszPath, static_cast<int>(iLanguage), g_Main.uCount);
  return true;
}

bool TextLibImpl::SetLanguageImage(int32_t iLanguage, const uint8_t* pBytes, uint32_t uSize, const char* pszName) {
  QEB_ASSERT(g_inited && "TextLibImplInit hasn't been called.");
  g_Lang = iLanguage;
  // Unlike ChangeLanguage, the old texts are dropped before the new image is parsed, so a refused
  // image leaves g_Lang at the new number with no main block.
  TextLibShutdown();
  TextLibBlock block;
  bool bSwap = false;
  std::string strWhy;
  if (!TextLibParseFile(pBytes, uSize, true, false, block, bSwap, strWhy)) {
    TextLibReport(pszName, strWhy);
    return false;
  }
  g_Main = std::move(block);
  g_bSwap = bSwap;
  g_bHasMain = true;
  return true;
}

bool TextLibImpl::AddTextFile(int32_t Language, const char* pszPath) {
  QEB_ASSERT(g_Lang==Language);
  std::vector<uint8_t> bytes;
  std::string strWhy;
  if (!ReadGuiFile(pszPath, bytes, strWhy)) {
    const HRESULT result = E_FAIL;
    QEB_ASSERT(XSUCCEEDED(result));
    TextLibReport(pszPath, strWhy);
    return false;
  }
  return AddTextImage(Language, bytes.data(), static_cast<uint32_t>(bytes.size()), pszPath);
}

bool TextLibImpl::AddTextImage(int32_t Language, const uint8_t* pBytes, uint32_t uSize, const char* pszName) {
  QEB_ASSERT(g_Lang==Language);
  TextLibBlock block;
  bool bSwap = false;
  std::string strWhy;
  // No marker is consulted here; g_bSwap decides how the numbers are read.
  if (!TextLibParseFile(pBytes, uSize, false, g_bSwap, block, bSwap, strWhy)) {
    TextLibReport(pszName, strWhy);
    return false;
  }
  // When the list grows, its blocks are moved and their byte buffers stay where they are, so texts
  // already handed out from earlier additional blocks remain valid.
  g_Additional.push_back(std::move(block));
  return true;
}

const char* TextLibImpl::Lookup(Hash Key) {
  // Without a main block the additional ones are not consulted either, even if some were added
  // after a refused language file.
  if (!g_bHasMain) return nullptr;
  if (const char* p = TextLibFind(g_Main, Key.Value())) return p;
  for (const TextLibBlock& block : g_Additional)
    if (const char* p = TextLibFind(block, Key.Value())) return p;
  return nullptr;
}

bool TextLibImpl::Contains(const char* p) {
  if (!p) return false;
  if (TextLibContainsIn(g_Main, p)) return true;
  for (const TextLibBlock& block : g_Additional)
    if (TextLibContainsIn(block, p)) return true;
  return false;
}

int32_t TextLibImpl::GetLanguage() { return g_Lang; }
bool TextLibImpl::IsSwapped() { return g_bSwap; }

// Leaves g_inited and g_Lang alone, so SetLanguage may follow without another TextLibImplInit.
void TextLibImpl::TextLibShutdown() {
  g_Additional.clear();
  g_Main = TextLibBlock();
  g_bHasMain = false;
  g_bSwap = false;
}

}  // namespace Gui

#undef XSUCCEEDED
