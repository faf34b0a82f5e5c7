// Lip-sync text and the designer's project text: the reader takes at most
// its 5095 bytes and lines of 511, the builder lines of 511; neither reads
// past its input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/xsound/XLipSyncData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* pszText = reinterpret_cast<const char*>(data + 1);
  const size_t uText = size - 1;
  std::vector<LipSyncEntry> entries;
  if ((data[0] & 1u) == 0) {
    // The reader's copy of the text: exactly its bytes, so that a read past
    // them is seen.
    std::vector<char> text(pszText, pszText + uText);
    const HRESULT hr = XLipSync::ReadText(text.data(), text.size(), entries);
    if (hr != S_OK && hr != E_FAIL) std::abort();
    for (const LipSyncEntry& entry : entries)
      if (entry.m_EventPath.size() > XLipSync::kMaxLine) std::abort();
    return 0;
  }
  FILE* pProject = std::tmpfile();
  if (pProject == nullptr) return 0;
  std::fwrite(pszText, 1, uText, pProject);
  std::rewind(pProject);
  const HRESULT hr = XLipSync::BuildFromProject(pProject, "Speech/Speech", entries, nullptr);
  std::fclose(pProject);
  if (hr != S_OK && hr != E_FAIL) std::abort();
  for (const LipSyncEntry& entry : entries) {
    // The text written of each entry reads back as the entry.
    std::vector<LipSyncEntry> back;
    const std::string strWritten = XLipSync::WriteEntry(entry);
    if (strWritten.size() < XLipSync::kMaxFileBytes - 1 && entry.m_EventPath.find_first_of("<\n") == std::string::npos &&
        !entry.m_EventPath.empty() && entry.m_EventPath.size() + 6 < XLipSync::kMaxLine) {
      if (XLipSync::ReadText(strWritten.data(), strWritten.size(), back) != S_OK || back.size() != 1 ||
          back[0].m_Ids != entry.m_Ids)
        std::abort();
    }
  }
  return 0;
}
