// The match-data page a store lobby carries in its "_Blob" value: the page
// written as one object by a page codec over a 1,024-byte area, each byte
// as two upper-case hexadecimal digits, so at most 2,048 digits. Decoding
// refuses a value of odd length, over 2,048 digits or with a character
// that is no hexadecimal digit, and anything the codec does not read as one
// data page (a null object included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"

namespace QebPlatform {

inline constexpr uint32_t kLobbyBlobBytes = 1024;

// The digits of bytes ("%.2X" each).
std::string EncodeLobbyBlobBytes(const uint8_t* pBytes, size_t uSize);
// The bytes of digits; false for an odd length, a length over 2,048 or a
// character outside 0-9, A-F, a-f.
bool DecodeLobbyBlobBytes(const std::string& strDigits, std::vector<uint8_t>& bytes);
// The page encoded; false (text empty) when it does not fit 1,024 bytes.
bool EncodeLobbyBlob(DataBuffImpl& codec, DataPageImpl* pPage, std::string& strDigits);
// The page decoded; false (page empty) for bad digits or when the bytes do
// not read as one data page.
bool DecodeLobbyBlob(DataBuffImpl& codec, const std::string& strDigits, ImplPtr<DataPageImpl>& page);

}  // namespace QebPlatform
