// The destruction manager: carves the landscape with the damage requests
// of explosions, girders and laser strikes. Least form: the requests are
// counted and the latest kMaxKept kept, and nothing is carved; loading its
// theme textures has nothing to load and answers success, so a baked world
// can be loaded.
#pragma once

#include <cstdint>
#include <vector>

// One request to cut the landscape (world coordinates).
struct WS_LandDamageRequest {
  float m_Time;
  float m_X, m_Y, m_Z;
  float m_Radius;
  float m_Strength;  // [0, 1]
  bool m_OverrideIndestructible;
};

class WS_DestructionManager {
 public:
  static constexpr const char* kLeastFormLine =
      "WS_DestructionManager: least form, land damage requests are counted but cut no landscape";
  static constexpr uint32_t kMaxKept = 256;
  bool IsInitialised() const { return false; }
  bool Shutdown() { return true; }
  void Reset() {
    m_LandDamage.clear();
    m_uLandDamageCount = 0;
  }
  bool Update() { return true; }
  bool LoadThemeTextures() { return true; }
  void AddLandDamage(float fTime, float fX, float fY, float fZ, float fRadius, float fStrength,
                     bool bOverrideIndestructible) {
    if (m_LandDamage.size() >= kMaxKept) m_LandDamage.erase(m_LandDamage.begin());
    m_LandDamage.push_back({fTime, fX, fY, fZ, fRadius, fStrength, bOverrideIndestructible});
    ++m_uLandDamageCount;
  }
  uint32_t GetLandDamageCount() const { return m_uLandDamageCount; }
  const std::vector<WS_LandDamageRequest>& GetLandDamageRequests() const { return m_LandDamage; }

 private:
  std::vector<WS_LandDamageRequest> m_LandDamage;
  uint32_t m_uLandDamageCount = 0;
};
