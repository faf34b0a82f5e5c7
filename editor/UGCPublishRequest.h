// What a publish or an update sends to the store: the cloud names of the
// item's file and preview, its title, description, visibility and tags.
// The texts are fixed fields, always terminated within their sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Workshop {

struct UGCPublishRequest {
  static constexpr size_t kFileNameSize = 260;
  static constexpr size_t kTitleSize = 129;
  static constexpr size_t kDescriptionSize = 8000;

  // Visibility codes of the store's published files.
  static constexpr int32_t kVisibilityPublic = 0;
  static constexpr int32_t kVisibilityFriendsOnly = 1;
  static constexpr int32_t kVisibilityPrivate = 2;

  char FileName[kFileNameSize];
  char PreviewFileName[kFileNameSize];
  char Title[kTitleSize];
  char Description[kDescriptionSize];
  uint32_t uConsumerAppId;
  int32_t iVisibility;
  std::vector<std::string> Tags;
  int32_t iFileType;

  UGCPublishRequest() { Clear(); }
  UGCPublishRequest(const UGCPublishRequest& other) { *this = other; }
  UGCPublishRequest& operator=(const UGCPublishRequest& other);

  // Texts zeroed, application id 0, private, file type 0, no tags.
  void Clear();
  // One pointer per tag, into the tags, for the store's calls; valid
  // until the tags change.
  const char* const* BuildTagPointers();
  int32_t GetTagCount() const { return static_cast<int32_t>(Tags.size()); }

  void SetFileName(const std::string& text) { CopyText(FileName, sizeof FileName, text); }
  void SetPreviewFileName(const std::string& text) {
    CopyText(PreviewFileName, sizeof PreviewFileName, text);
  }
  void SetTitle(const std::string& text) { CopyText(Title, sizeof Title, text); }
  void SetDescription(const std::string& text) { CopyText(Description, sizeof Description, text); }

  // Copies at most uSize - 1 bytes of the text and terminates them; a cut
  // never splits a UTF-8 sequence. The rest of the field is zeroed.
  static void CopyText(char* pField, size_t uSize, const char* pszText, size_t uLength);
  static void CopyText(char* pField, size_t uSize, const std::string& text) {
    CopyText(pField, uSize, text.data(), text.size());
  }

 private:
  std::unique_ptr<const char*[]> m_pTagPointers;
};

}  // namespace Workshop
