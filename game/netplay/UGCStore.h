// The store's workshop calls as the user-content manager and its download
// handlers make them: each request is answered later, from whatever thread
// the store delivers its answers on, through the given function. Reading a
// downloaded content handle is immediate.
//
// Result codes are the store's: 1 success, 9 file not found, others errors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class UGCStore {
 public:
  static constexpr uint64_t kNoHandle = ~0ull;

  struct EnumAnswer {
    int32_t iResult = 0;
    std::vector<uint64_t> Ids;  // at most 50 per answer
    int32_t iTotal = 0;         // subscribed items in all
  };
  struct DetailsAnswer {
    int32_t iResult = 0;
    uint64_t uPackage = kNoHandle;
    uint64_t uPreview = kNoHandle;
    std::string Title, Description, FileName, Tags;
    uint32_t uTimeUpdated = 0;  // Unix seconds
  };
  struct DownloadAnswer {
    int32_t iResult = 0;
    uint64_t uHandle = kNoHandle;
    int32_t iSize = 0;
  };

  virtual ~UGCStore() = default;
  virtual void EnumerateUserSubscribedFiles(uint32_t uStart, std::function<void(const EnumAnswer&)> answer) = 0;
  virtual void GetPublishedFileDetails(uint64_t uId, std::function<void(const DetailsAnswer&)> answer) = 0;
  virtual void UGCDownload(uint64_t uHandle, std::function<void(const DownloadAnswer&)> answer) = 0;
  // Bytes read (at most uSize) from the downloaded content at the offset.
  virtual int32_t UGCRead(uint64_t uHandle, void* pData, int32_t iSize, uint32_t uOffset) = 0;
  virtual void UnsubscribePublishedFile(uint64_t uId) = 0;
};
