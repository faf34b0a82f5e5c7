#include "qeb/qebplatform/QebPlatformLobbyBlob.h"

namespace QebPlatform {

namespace {

int LobbyBlobDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string EncodeLobbyBlobBytes(const uint8_t* pBytes, size_t uSize) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  digits.reserve(uSize * 2);
  for (size_t i = 0; i < uSize; ++i) {
    digits.push_back(kDigits[pBytes[i] >> 4]);
    digits.push_back(kDigits[pBytes[i] & 15]);
  }
  return digits;
}

bool DecodeLobbyBlobBytes(const std::string& strDigits, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (strDigits.size() % 2 != 0 || strDigits.size() > 2 * kLobbyBlobBytes) return false;
  bytes.reserve(strDigits.size() / 2);
  for (size_t i = 0; i < strDigits.size(); i += 2) {
    const int iHigh = LobbyBlobDigit(strDigits[i]);
    const int iLow = LobbyBlobDigit(strDigits[i + 1]);
    if (iHigh < 0 || iLow < 0) {
      bytes.clear();
      return false;
    }
    bytes.push_back(static_cast<uint8_t>(iHigh * 16 + iLow));
  }
  return true;
}

bool EncodeLobbyBlob(DataBuffImpl& codec, DataPageImpl* pPage, std::string& strDigits) {
  strDigits.clear();
  uint8_t area[kLobbyBlobBytes];
  codec.Reset(area, sizeof area);
  if (pPage == nullptr || !codec.WriteObject(pPage)) return false;
  strDigits = EncodeLobbyBlobBytes(area, codec.GetSize());
  return true;
}

bool DecodeLobbyBlob(DataBuffImpl& codec, const std::string& strDigits, ImplPtr<DataPageImpl>& page) {
  page = nullptr;
  std::vector<uint8_t> bytes;
  if (!DecodeLobbyBlobBytes(strDigits, bytes) || bytes.empty()) return false;
  codec.Reset(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!ReadPage(codec, page) || !page) {
    page = nullptr;
    return false;
  }
  return true;
}

}  // namespace QebPlatform
