// cVI2_ChatStore: the lobby chat's messages as the chat box shows them, in
// order, oldest first: each with its text, its colour runs (the font's
// markers, by UTF-16 index of the text) and the height the chat box last
// measured it at with which font. The chat service owns the store and
// names it the current one while it lives; the chat box reads the current
// store and writes only the two measured members.
//
// Messages come from other players: a store keeps at most kMaxMessages
// (the oldest go first), a text at most kMaxTextBytes (cut at a character)
// and kMaxMarkers colour runs. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/ui/FM_Font.h"

struct cVI2_ChatMessage {
  std::string m_Text;
  std::vector<FM_ColourMarker> m_Markers;
  float m_fHeight = -1.0f;  // -1: to be measured
  uint32_t m_uFontID = 0;   // the font m_fHeight was measured with
};

class cVI2_ChatStore {
 public:
  static constexpr uint32_t kMaxMessages = 256;
  static constexpr uint32_t kMaxTextBytes = 16384;
  static constexpr uint32_t kMaxMarkers = 64;

  cVI2_ChatStore() = default;
  ~cVI2_ChatStore();
  cVI2_ChatStore(const cVI2_ChatStore&) = delete;
  cVI2_ChatStore& operator=(const cVI2_ChatStore&) = delete;

  // The store the chat boxes show, or null.
  static cVI2_ChatStore* GetCurrent();
  // Null: none. A store that goes stops being the current one.
  static void SetCurrent(cVI2_ChatStore* pStore);

  // The message at the end, within the bounds above (markers past the
  // text's end are dropped, markers in a wrong order are put in order).
  void Add(const char* pszText, std::vector<FM_ColourMarker> markers = {});
  void Clear() { m_Messages.clear(); }
  size_t GetCount() const { return m_Messages.size(); }
  cVI2_ChatMessage& GetMessage(size_t i) { return m_Messages[i]; }
  std::deque<cVI2_ChatMessage>& GetMessages() { return m_Messages; }

 private:
  std::deque<cVI2_ChatMessage> m_Messages;
};
