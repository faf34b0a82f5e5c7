/*
 * Fills, copies and resets the fixed text fields of a request and builds the tag array for the
 * store's calls. CopyText does the text work, and copying a request goes through it field by
 * field.
 */
#include "editor/UGCPublishRequest.h"

#include <cstring>

namespace Workshop {

void UGCPublishRequest::CopyText(char* pField, size_t uSize, const char* pszText, size_t uLength) {
  if (!pField || uSize == 0) return;
  size_t uCopy = pszText ? uLength : 0;
  // A text is one C string: nothing after a zero byte belongs to it.
  if (uCopy) uCopy = strnlen(pszText, uCopy);
  // Example: "abcdé" is 6 bytes, so a field of 6 leaves room for 5. Byte 5 is the second half of
  // the é, so uCopy drops to 4 and "abcd" is kept.
  if (uCopy > uSize - 1) {
    uCopy = uSize - 1;
    // Back off over continuation bytes to the start of the cut sequence.
    while (uCopy > 0 && (static_cast<unsigned char>(pszText[uCopy]) & 0xC0) == 0x80) --uCopy;
  }
  if (uCopy) memcpy(pField, pszText, uCopy);
  memset(pField + uCopy, 0, uSize - uCopy);
}

void UGCPublishRequest::Clear() {
  memset(FileName, 0, sizeof FileName);
  memset(PreviewFileName, 0, sizeof PreviewFileName);
  memset(Title, 0, sizeof Title);
  memset(Description, 0, sizeof Description);
  uConsumerAppId = 0;
  iVisibility = kVisibilityPrivate;
  iFileType = 0;
  Tags.clear();
  m_pTagPointers.reset();
}

// The copy constructor calls this on fields not yet set, which works because CopyText writes each
// field to its end.
UGCPublishRequest& UGCPublishRequest::operator=(const UGCPublishRequest& other) {
  if (this == &other) return *this;
  CopyText(FileName, sizeof FileName, other.FileName, sizeof other.FileName);
  CopyText(PreviewFileName, sizeof PreviewFileName, other.PreviewFileName, sizeof other.PreviewFileName);
  CopyText(Title, sizeof Title, other.Title, sizeof other.Title);
  CopyText(Description, sizeof Description, other.Description, sizeof other.Description);
  uConsumerAppId = other.uConsumerAppId;
  iVisibility = other.iVisibility;
  Tags = other.Tags;
  iFileType = other.iFileType;
  // The pointers lead into the tags just replaced; BuildTagPointers must be called again.
  m_pTagPointers.reset();
  return *this;
}

const char* const* UGCPublishRequest::BuildTagPointers() {
  // The extra slot holds a closing null, so even a request without tags gets a non-null array.
  m_pTagPointers = std::make_unique<const char*[]>(Tags.size() + 1);
  for (size_t i = 0; i < Tags.size(); ++i) m_pTagPointers[i] = Tags[i].c_str();
  m_pTagPointers[Tags.size()] = nullptr;
  return m_pTagPointers.get();
}

}  // namespace Workshop
