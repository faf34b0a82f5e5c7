/*
 * Keeps a bounded list of chat messages and one shared pointer to the store on show. Add cuts the
 * text first and then checks the markers against the UTF-16 length of what is left, so text and
 * markers fit together when stored.
 */
#include "common/ui/cVI2_ChatStore.h"

#include <algorithm>
#include <utility>

namespace {
cVI2_ChatStore* s_pCurrent = nullptr;
}  // namespace

cVI2_ChatStore::~cVI2_ChatStore() {
  if (s_pCurrent == this) s_pCurrent = nullptr;
}

cVI2_ChatStore* cVI2_ChatStore::GetCurrent() { return s_pCurrent; }

void cVI2_ChatStore::SetCurrent(cVI2_ChatStore* pStore) { s_pCurrent = pStore; }

void cVI2_ChatStore::Add(const char* pszText, std::vector<FM_ColourMarker> markers) {
  cVI2_ChatMessage message;
  message.m_Text = pszText ? pszText : "";
  if (message.m_Text.size() > kMaxTextBytes) {
    size_t uCut = kMaxTextBytes;
    // Never half a UTF-8 sequence.
    while (uCut > 0 && (static_cast<unsigned char>(message.m_Text[uCut]) & 0xC0) == 0x80) --uCut;
    message.m_Text.resize(uCut);
  }
  std::u16string strWide;
  const uint32_t uLength = FM_Font::ToWide(message.m_Text.c_str(), true, strWide);
  markers.erase(std::remove_if(markers.begin(), markers.end(),
                               [uLength](const FM_ColourMarker& m) { return m.uIndex > uLength; }),
                markers.end());
  // Trimming comes before sorting: of more than kMaxMarkers markers, the first 64 as handed in
  // survive, not the 64 with the lowest indices.
  if (markers.size() > kMaxMarkers) markers.resize(kMaxMarkers);
  std::stable_sort(markers.begin(), markers.end(),
                   [](const FM_ColourMarker& a, const FM_ColourMarker& b) { return a.uIndex < b.uIndex; });
  message.m_Markers = std::move(markers);
  m_Messages.push_back(std::move(message));
  while (m_Messages.size() > kMaxMessages) m_Messages.pop_front();
}
