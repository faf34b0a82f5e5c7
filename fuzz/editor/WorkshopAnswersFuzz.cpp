// The store's answers to the editor's workshop road: any sequence of
// enumeration pages, item details, share, publish and update records with
// arbitrary counts, handles and texts. The handlers keep their texts
// terminated within their fields, keep no more items than the pages held
// and stay in one of their states.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "editor/UGCStorageHandler.h"
#include "fuzz/editor/FuzzEditorSupport.h"

namespace {

// Reads typed values off the front of the input. The pointer is borrowed, not copied, so the input
// must outlive the reader.
class Bytes {
 public:
  Bytes(const uint8_t* pData, size_t uSize) : m_pData(pData), m_uSize(uSize) {}
  bool Empty() const { return m_uAt >= m_uSize; }
  // Once the input runs short, the missing bytes are zero: with two bytes left, a uint32_t gets
  // those two and two zero bytes.
  template <class T>
  T Take() {
    T value{};
    const size_t uCount = std::min(sizeof(T), m_uSize - std::min(m_uAt, m_uSize));
    memcpy(&value, m_pData + m_uAt, uCount);
    // The position moves by the full size even after a short read, so it can pass the end. That is
    // why the remaining size is worked out through std::min.
    m_uAt += sizeof(T);
    return value;
  }
  // A two-byte length comes first, then that many bytes, cut to what is left: a length of 500 with
  // 10 bytes remaining gives 10. The text may hold zero bytes.
  std::string Text() {
    const size_t uWant = Take<uint16_t>();
    const size_t uLeft = m_uSize - std::min(m_uAt, m_uSize);
    const size_t uCount = std::min(uWant, uLeft);
    std::string text(reinterpret_cast<const char*>(m_pData + std::min(m_uAt, m_uSize)), uCount);
    m_uAt += uCount;
    return text;
  }

 private:
  const uint8_t* m_pData;
  size_t m_uSize;
  size_t m_uAt = 0;
};

// A store that takes every call and answers none: the answers are the input's.
class SilentStore final : public Workshop::UGCStoreClient, public Workshop::UGCRemoteStorage {
 public:
  bool Init() override { return true; }
  bool IsRunning() override { return true; }
  void RunCallbacks() override { m_Results.Run(); }
  void Shutdown() override {}
  Workshop::UGCRemoteStorage* RemoteStorage() override { return this; }
  Workshop::UGCCallResults& CallResults() override { return m_Results; }
  uint64_t GetUserId() override { return 1; }
  // The comma operator sets both figures to 1 first and then returns true.
  bool GetQuota(uint64_t* pT, uint64_t* pA) override { return *pT = *pA = 1, true; }
  bool FileWrite(const char*, const void*, int32_t) override { return true; }
  // Handles come from one counter shared by all the asynchronous calls. It is raised before use,
  // so the first is 1 and none repeats within a run.
  uint64_t FileShare(const char*) override { return ++m_uCall; }
  uint64_t PublishWorkshopFile(const char*, const char*, uint32_t, const char*, const char*, int32_t,
                               const char* const*, int32_t, int32_t) override {
    return ++m_uCall;
  }
  uint64_t CreatePublishedFileUpdateRequest(uint64_t) override { return 5; }
  bool UpdatePublishedFileFile(uint64_t, const char*) override { return true; }
  bool UpdatePublishedFilePreviewFile(uint64_t, const char*) override { return true; }
  bool UpdatePublishedFileTitle(uint64_t, const char*) override { return true; }
  bool UpdatePublishedFileDescription(uint64_t, const char*) override { return true; }
  bool UpdatePublishedFileVisibility(uint64_t, int32_t) override { return true; }
  bool UpdatePublishedFileTags(uint64_t, const char* const*, int32_t) override { return true; }
  uint64_t CommitPublishedFileUpdate(uint64_t) override { return ++m_uCall; }
  uint64_t GetPublishedFileDetails(uint64_t, uint32_t) override { return ++m_uCall; }
  uint64_t EnumerateUserPublishedFiles(uint32_t) override { return ++m_uCall; }

 private:
  Workshop::UGCCallResults m_Results;
  uint64_t m_uCall = 0;
};

// The search stops at the field's size, so a field without a terminator gives false instead of a
// read beyond it.
bool Terminated(const char* pField, size_t uSize) { return memchr(pField, 0, uSize) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  editorfuzz::SetUpOnce();
  // Declared before the handler that is built on it, so it is destroyed after it.
  SilentStore store;
  Workshop::UGCStorageHandler handler(store);
  handler.Initialise();
  handler.Enumerate(0);
  Bytes in(pData, uSize);
  // Upper bound for the items the handler may hold, summed over the successful pages.
  size_t uPageIds = 0;
  // Emptiness is tested between records, so a record begun on the last bytes is completed with
  // zeros.
  for (int iStep = 0; iStep < 64 && !in.Empty(); ++iStep) {
    // The first byte of a record picks its kind by remainder: 7 gives 2, a share result.
    switch (in.Take<uint8_t>() % 5) {
      case 0: {
        Workshop::EnumerateUserPublishedFilesResult page;
        page.iResult = in.Take<int32_t>();
        page.iResultsReturned = in.Take<int32_t>();
        page.iTotalResultCount = in.Take<int32_t>();
        // The ids are counted apart from iResultsReturned, so a page can claim more or fewer than
        // it carries.
        const size_t uIds = in.Take<uint8_t>() % 64;
        for (size_t i = 0; i < uIds && !in.Empty(); ++i) page.PublishedFileIds.push_back(in.Take<uint64_t>());
        // A failed page adds nothing to the bound, and a long one counts for one page size at
        // most.
        if (page.iResult == Workshop::kStoreResultOK)
          uPageIds += std::min<size_t>(page.PublishedFileIds.size(), Workshop::kEnumeratePageSize);
        handler.OnEnumerated(page);
        break;
      }
      case 1: {
        Workshop::PublishedFileDetailsResult details;
        details.iResult = in.Take<int32_t>();
        details.uPublishedFileId = in.Take<uint64_t>();
        details.uFile = in.Take<uint64_t>();
        details.uPreviewFile = in.Take<uint64_t>();
        details.iVisibility = in.Take<int32_t>();
        details.iFileSize = in.Take<int32_t>();
        details.iPreviewFileSize = in.Take<int32_t>();
        details.uTimeUpdated = in.Take<uint32_t>();
        details.Title = in.Text();
        details.Description = in.Text();
        details.Tags = in.Text();
        details.FileName = in.Text();
        details.URL = in.Text();
        // Without items there is nothing to index, and the remainder below would divide by zero.
        // The break leaves the switch, so the state check still runs.
        if (handler.GetItems().empty()) break;
        Workshop::UGCInfoHandler& item = *handler.GetItems()[in.Take<uint8_t>() % handler.GetItems().size()];
        item.OnDetails(details);
        const Workshop::UGCItemDetails& kept = item.GetDetails();
        // sizeof gives the capacity only while these fields are arrays; for a pointer it would
        // give the pointer's size.
        editorfuzz::Check(Terminated(kept.Title, sizeof kept.Title) &&
                          Terminated(kept.Description, sizeof kept.Description) &&
                          Terminated(kept.Tags, sizeof kept.Tags) &&
                          Terminated(kept.FileName, sizeof kept.FileName) &&
                          Terminated(kept.URL, sizeof kept.URL));
        editorfuzz::Check(kept.iFileSize >= 0 && kept.iPreviewFileSize >= 0);
        editorfuzz::Check(item.GetRetryCount() <= Workshop::UGCInfoHandler::kMaxUnchangedRetries);
        break;
      }
      case 2: {
        // Braces evaluate their items left to right, so the result is always read before the
        // handle.
        Workshop::FileShareResult share{in.Take<int32_t>(), in.Take<uint64_t>()};
        handler.OnShared(share);
        handler.RunPendingStep();
        break;
      }
      case 3: {
        Workshop::PublishFileResult published{in.Take<int32_t>(), in.Take<uint64_t>()};
        handler.OnPublished(published);
        break;
      }
      default: {
        Workshop::UpdatePublishedFileResult updated{in.Take<int32_t>(), in.Take<uint64_t>()};
        handler.OnUpdated(updated);
        break;
      }
    }
    // Checked after every record, so a bad state stops the run at the record that caused it.
    editorfuzz::Check(handler.GetState() >= 0 && handler.GetState() <= 14);
  }
  // An upper limit, not an equality: one successful page of three ids allows up to three items,
  // and no successful page allows none.
  editorfuzz::Check(handler.GetItems().size() <= uPageIds);
  return 0;
}
