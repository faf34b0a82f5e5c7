// The interface data cache: marks and values that the front-end screens
// and the match flow share.
//
// So far it holds what the game flow needs of it: the mark that the
// current network match lost its peer-to-peer match object, which the
// front end reads to tell the players why the match ended. While a cache
// exists it is the game flow's receiver of that mark.
#pragma once

class NUI_Cache {
 public:
  // Makes the cache (reports "c_pTheInstance == 0" and keeps the old one
  // when one exists) and connects it to the game flow.
  static NUI_Cache* Create();
  // Deletes the cache and disconnects it from the game flow.
  static void Destroy();
  // The cache, or null.
  static NUI_Cache* GetInstance() { return c_pTheInstance; }

  // The current network match lost its peer-to-peer match object.
  void SetPeerMatchLost(bool bLost) { m_bPeerMatchLost = bLost; }
  bool IsPeerMatchLost() const { return m_bPeerMatchLost; }

 private:
  NUI_Cache() = default;

  static inline NUI_Cache* c_pTheInstance = nullptr;

  bool m_bPeerMatchLost = false;
};
