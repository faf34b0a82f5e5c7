// One kind of giblet piece: its mesh, flight time, bounces, launch speed and
// physics, as a giblet file describes it. GibletFile reads a whole file: the
// range of pieces one spawn launches and up to 49 descriptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QebScript {
class Datum;
}

class GibletDesc {
 public:
  static constexpr uint32_t kMask_None = 0;
  static constexpr uint32_t kMask_SmallGiblet = 25;
  static constexpr uint32_t kMask_MediumGiblet = 26;
  static constexpr uint32_t kMask_LargeGiblet = 27;

  GibletDesc() = default;
  virtual ~GibletDesc() = default;
  GibletDesc(const GibletDesc&) = default;
  GibletDesc& operator=(const GibletDesc&) = default;

  // Reads the keys of one description block (key names in any case).
  void Read(const QebScript::Datum* pNode);
  // 25, 26 or 27 for the three names (exact case); 0 and a report otherwise.
  static uint32_t GetMaskId(const char* pszName);

  std::string m_GibletName = "UNDEFINED";
  std::string m_MeshName;
  float m_ExpiryTimeMin = 100.0f;
  float m_ExpiryTimeMax = 100.0f;
  uint32_t m_MaxBounces = 100;
  float m_InitialSpeedMin = 0.0f;
  float m_InitialSpeedMax = 5.0f;
  float m_SpinRate = 1.0f;
  float m_Mass = 1.0f;
  float m_BounceLevel = 1.0f;
  float m_BounceFriction = 0.5f;
  float m_AirFriction = 1.0f;
  float m_WindResponse = 0.0f;
  float m_GravityResponse = 1.0f;
  std::string m_ImpactSound;
  uint32_t m_CollisionMask = kMask_None;
};

// A giblet file: "scripts:/Scripts/Giblets/<pool>.txt".
struct GibletFile {
  static constexpr uint32_t kMaxDescriptions = 49;

  uint32_t m_NumberToSpawnMin = 0;
  uint32_t m_NumberToSpawnMax = 0;
  std::vector<GibletDesc> m_Descs;

  // The file's path for a pool name; empty when it does not fit 63 characters.
  static std::string GetPath(const char* pszPoolName);
  // Reads a parsed file. False (and a report) without a GibletList; a list
  // of 50 or more gives no descriptions. A Min above Max is clamped to Max.
  bool Read(const QebScript::Datum* pRoot);
  // Parses text then reads it; false on a syntax error.
  bool ReadText(const char* pszName, const char* pBegin, const char* pEnd);
};
