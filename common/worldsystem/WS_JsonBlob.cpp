/*
 * Stores a JSON value in a stream as counted text and restores it. Write and Read mirror each
 * other byte for byte, so a change to the count or to the text's ending in one has to be made in
 * the other. Read checks the count against the stream before it trusts it, and it keeps a broken
 * stream (false) apart from text that merely does not parse (true).
 */
#include "common/worldsystem/WS_JsonBlob.h"

#include <json/json.h>

#include <memory>

#include "qeb/stream/IXStream.h"

namespace WS_JsonBlob {

bool Write(IXStream* pStream, const Json::Value& value) {
  if (!pStream) return false;
  Json::FastWriter writer;
  const std::string strText = writer.write(value);
  const uint32_t uCount = static_cast<uint32_t>(strText.size());
  const uint8_t aCount[4] = {static_cast<uint8_t>(uCount), static_cast<uint8_t>(uCount >> 8),
                             static_cast<uint8_t>(uCount >> 16), static_cast<uint8_t>(uCount >> 24)};
  uint32_t uWritten = 0;
  if (FAILED(pStream->Write(aCount, 4, &uWritten)) || uWritten != 4) return false;
  if (uCount == 0) return true;
  uWritten = 0;
  return SUCCEEDED(pStream->Write(strText.data(), uCount, &uWritten)) && uWritten == uCount;
}

bool Read(IXStream* pStream, Json::Value& value) {
  // Cleared first, so a caller never keeps old content after a failed read.
  value = Json::Value();
  if (!pStream) return false;
  uint8_t aCount[4] = {};
  uint32_t uRead = 0;
  if (FAILED(pStream->Read(aCount, 4, &uRead)) || uRead != 4) return false;
  const uint32_t uCount = static_cast<uint32_t>(aCount[0]) | (static_cast<uint32_t>(aCount[1]) << 8) |
                          (static_cast<uint32_t>(aCount[2]) << 16) | (static_cast<uint32_t>(aCount[3]) << 24);
  if (uCount == 0) return true;
  // The count must fit what the stream still holds before anything is
  // allocated for it.
  uint32_t uPosition = 0;
  XStreamStats stats;
  if (uCount > kMaxBytes || FAILED(pStream->Seek(0, XSTREAM_SEEK_CUR, &uPosition)) ||
      FAILED(pStream->Stat(&stats)) || stats.uSize < uPosition || uCount > stats.uSize - uPosition)
    return false;
  std::unique_ptr<char[]> pText(new char[uCount]);
  uRead = 0;
  if (FAILED(pStream->Read(pText.get(), uCount, &uRead)) || uRead != uCount) return false;
  Json::Reader reader;
  Json::Value parsed;
  // Parsing goes into a separate value, so a text that fails halfway leaves the caller's value
  // null instead of partly filled.
  if (reader.parse(pText.get(), pText.get() + uCount - 1, parsed, true)) value = parsed;
  return true;
}

}  // namespace WS_JsonBlob
