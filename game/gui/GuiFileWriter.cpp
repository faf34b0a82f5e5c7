/*
 * Turns texts and item descriptions into file bytes: each entry becomes a byte body,
 * WriteKeyedImage sorts the entries into an image, and a header goes in front. A DescriptionWriter
 * gathers the payload of one block. It must be given the same bSwap as WriteDataFile, which copies
 * the payload in unchanged.
 */
#include "game/gui/GuiFileWriter.h"

#include <algorithm>
#include <cstring>

#include "game/gui/GuiFileBytes.h"

namespace Gui {

bool WriteTextFile(const std::vector<std::pair<std::string, std::string>>& texts, bool bSwap,
                   std::vector<uint8_t>& out, std::string& strWhy) {
  std::vector<std::pair<uint32_t, std::string>> keyed;
  keyed.reserve(texts.size());
  for (const auto& text : texts) keyed.emplace_back(Hash(text.first.c_str()).Value(), text.second);
  if (!WriteTextFileKeys(keyed, bSwap, out, strWhy)) {
    // Name the pair that clashed.
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        if (keyed[i].first == keyed[j].first) strWhy = "\"" + texts[i].first + "\" and \"" + texts[j].first + "\" share a key";
    return false;
  }
  return true;
}

bool WriteTextFileKeys(const std::vector<std::pair<uint32_t, std::string>>& texts, bool bSwap,
                       std::vector<uint8_t>& out, std::string& strWhy) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> entries;
  for (const auto& text : texts) {
    std::vector<uint8_t> body(text.second.begin(), text.second.end());
    // The terminating zero also gives an empty text a body of one byte, so its offset stays inside
    // the image.
    body.push_back(0);
    entries.emplace_back(text.first, std::move(body));
  }
  std::vector<uint8_t> block;
  if (!WriteKeyedImage(std::move(entries), bSwap, block, strWhy)) {
    strWhy = "two texts share a key";
    return false;
  }
  out.clear();
  // The marker: swapped, its bytes are 00 00 00 01, which a little-endian reader does not see as
  // 1.
  AppendFileU32(out, 1, bSwap);
  AppendFileU32(out, static_cast<uint32_t>(block.size()), bSwap);
  out.insert(out.end(), block.begin(), block.end());
  return true;
}

void DescriptionWriter::U32(uint32_t u) { AppendFileU32(m_Bytes, u, m_bSwap); }

void DescriptionWriter::Float(float f) {
  uint32_t u;
  // The bit pattern is copied, so a float is reversed like any integer.
  std::memcpy(&u, &f, sizeof(u));
  U32(u);
}

void DescriptionWriter::Raw(const void* p, uint32_t uSize) {
  const uint8_t* pBytes = static_cast<const uint8_t*>(p);
  m_Bytes.insert(m_Bytes.end(), pBytes, pBytes + uSize);
}

// Appends 30 bytes without padding; the two single bytes leave the later fields off 4-byte
// alignment.
void DescriptionWriter::ItemHeader(Hash Factory, Hash Handler, Hash Name, uint32_t uFlags, uint8_t uUserMask,
                                   uint8_t uCursor, float fWidth, float fHeight, Hash Prompt) {
  HashField(Factory);
  HashField(Handler);
  HashField(Name);
  U32(uFlags);
  U8(uUserMask);
  U8(uCursor);
  Float(fWidth);
  Float(fHeight);
  HashField(Prompt);
}

bool WriteDataFile(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks, uint8_t uFlag, bool bSwap,
                   std::vector<uint8_t>& out, std::string& strWhy) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> entries;
  for (const auto& block : blocks) {
    std::vector<uint8_t> body;
    // The size counts the payload alone: 30 payload bytes make a 34-byte body.
    AppendFileU32(body, static_cast<uint32_t>(block.second.size()), bSwap);
    body.insert(body.end(), block.second.begin(), block.second.end());
    entries.emplace_back(block.first, std::move(body));
  }
  std::vector<uint8_t> image;
  if (!WriteKeyedImage(std::move(entries), bSwap, image, strWhy)) {
    strWhy = "two descriptions share an id";
    return false;
  }
  out.clear();
  out.push_back(uFlag);
  AppendFileU32(out, 1, bSwap);
  AppendFileU32(out, static_cast<uint32_t>(image.size()), bSwap);
  out.insert(out.end(), image.begin(), image.end());
  return true;
}

}  // namespace Gui
