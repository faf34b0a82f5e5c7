// Emitter definitions stored by older programs: a field a stored version
// did not have keeps its default, and a basic emitter's own EmitterRotation
// of versions before 6 is read and dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/XParticleEmitter.h"
#include "tests/qeb/xs/XSTestSupport.h"
#include "tests/qeb/xspx/ParticleLibraryStart.h"

namespace {

using xstest::Format;

std::vector<uint8_t> BytesOf(uint32_t u) {
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
std::vector<uint8_t> BytesOf(float f) { return BytesOf(std::bit_cast<uint32_t>(f)); }

// The place just past the first run of the marker's bytes, or the end.
std::vector<uint8_t>::iterator Past(std::vector<uint8_t>& file, const std::vector<uint8_t>& marker) {
  const auto it = std::search(file.begin(), file.end(), marker.begin(), marker.end());
  return it == file.end() ? it : it + static_cast<std::ptrdiff_t>(marker.size());
}

// Takes out the fields a version did not have: uCount bytes, uOffset bytes
// past the marker.
bool Erase(std::vector<uint8_t>& file, const std::vector<uint8_t>& marker, size_t uOffset, size_t uCount) {
  const auto it = Past(file, marker);
  if (it == file.end() || static_cast<size_t>(file.end() - it) < uOffset + uCount) return false;
  file.erase(it + static_cast<std::ptrdiff_t>(uOffset), it + static_cast<std::ptrdiff_t>(uOffset + uCount));
  return true;
}

// A definition whose fields around those that came late are easy to find.
QebPtr<XParticleEmitter> MarkedDefinition() {
  StartParticleLibraryOnce();
  QebPtr<XParticleEmitter> p =
      static_cast<XParticleEmitter*>(XContainerFromUnknown(XParticleEmitter::c_class.CreateInstance()));
  p->m_MaxParticles = 0xA1B2C3D4u;
  p->m_MatAdd = 1;
  p->m_AllowGroundZero = 0;
  p->m_BlendMode = kBlendModeAdditive;
  p->m_Gravity = 9.5f;
  p->m_EmitterRotation = 45.0f;
  p->m_Rate = 11.5f;
  p->m_RateDeviation = 7.75f;
  p->m_UseAltRate = 1;
  p->m_MinEmitterRadius = 3.25f;
  p->m_BoundsSphereRadius = 77.0f;
  p->m_CylinderEmitterMinHeight = 5.0f;
  p->m_FadeOutEnergy = 0.625f;
  p->m_RateModifier = 0.5f;
  p->m_InitialSpeed = 2.5f;
  p->m_WindVector[2] = 432.25f;
  p->m_Edges = 6;
  return p;
}

TEST(XParticleEmitterVersionTest, AVersionTwelveFileAllowsGroundKillsAndAVersionFourOneHasTheWideBounds) {
  QebPtr<XParticleEmitter> p = MarkedDefinition();
  const std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, p.Get());
  ASSERT_FALSE(file.empty());
  {
    // Version 12: no AllowGroundZero (13) and no RateModifier (14).
    std::vector<uint8_t> older = file;
    ASSERT_TRUE(Erase(older, BytesOf(0.625f), 0, 4));
    ASSERT_TRUE(Erase(older, BytesOf(0xA1B2C3D4u), 10, 1));
    ASSERT_TRUE(xstest::StoreAsOlderVersion(older, "XParticleEmitter", 12, BytesOf(0xA1B2C3D4u), 0, 0));
    QebPtr<XParticleEmitter> pRead;
    pRead.Attach(xstest::ReadAs<XParticleEmitter>(Format::kBinary, older));
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->m_AllowGroundZero, 1) << "particles of a version 12 file die at the ground";
    EXPECT_EQ(pRead->m_RateModifier, 0.0f);
    EXPECT_EQ(pRead->m_BlendMode, kBlendModeAdditive);
    EXPECT_EQ(pRead->m_Edges, 6);
    EXPECT_EQ(pRead->m_BoundsSphereRadius, 77.0f);
    EXPECT_EQ(pRead->m_InitialSpeed, 2.5f);
  }
  {
    // Version 4: none of the fields of versions 5 to 14, last first.
    std::vector<uint8_t> older = file;
    ASSERT_TRUE(Erase(older, BytesOf(432.25f), 2, 16));  // names; OffsetPhyToRend (11), Edges (12)
    ASSERT_TRUE(Erase(older, BytesOf(0.625f), 0, 4));    // RateModifier (14)
    ASSERT_TRUE(Erase(older, BytesOf(3.25f), 0, 4));     // BoundsSphereRadius (5)
    ASSERT_TRUE(Erase(older, BytesOf(7.75f), 0, 17));    // the alternative rate (10)
    ASSERT_TRUE(Erase(older, BytesOf(9.5f), 0, 5));      // InwardSpreadVelocity (9), EmitterRotation (8)
    ASSERT_TRUE(Erase(older, BytesOf(0xA1B2C3D4u), 6, 5));  // shader and texture (6), materials (7), ground (13)
    ASSERT_TRUE(xstest::StoreAsOlderVersion(older, "XParticleEmitter", 4, BytesOf(0xA1B2C3D4u), 0, 0));
    QebPtr<XParticleEmitter> pRead;
    pRead.Attach(xstest::ReadAs<XParticleEmitter>(Format::kBinary, older));
    ASSERT_TRUE(pRead);
    EXPECT_EQ(pRead->m_BoundsSphereRadius, 10000000.0f);
    EXPECT_EQ(pRead->m_AllowGroundZero, 1);
    EXPECT_EQ(pRead->m_MatAdd, 0);
    EXPECT_EQ(pRead->m_EmitterRotation, 0.0f);
    EXPECT_EQ(pRead->m_UseAltRate, 0);
    EXPECT_EQ(pRead->m_Edges, 0);
    // The fields that version had read as written.
    EXPECT_EQ(pRead->m_MaxParticles, 0xA1B2C3D4u);
    EXPECT_EQ(pRead->m_BlendMode, kBlendModeAdditive);
    EXPECT_EQ(pRead->m_Gravity, 9.5f);
    EXPECT_EQ(pRead->m_Rate, 11.5f);
    EXPECT_EQ(pRead->m_MinEmitterRadius, 3.25f);
    EXPECT_EQ(pRead->m_CylinderEmitterMinHeight, 5.0f);
    EXPECT_EQ(pRead->m_WindVector[2], 432.25f);
  }
}

TEST(XParticleEmitterVersionTest, ABasicEmitterOfVersionFiveDropsItsOwnEmitterRotation) {
  StartParticleLibraryOnce();
  QebPtr<XBasicEmitter> p = static_cast<XBasicEmitter*>(XContainerFromUnknown(XBasicEmitter::c_class.CreateInstance()));
  p->m_VelocityStretchMultiplier = 1234.5f;
  p->m_HasADeferredLight = 1;
  p->m_MaxParticles = 0xA1B2C3D4u;
  p->m_Rate = 11.5f;
  std::vector<uint8_t> file = xstest::WriteFile(Format::kBinary, p.Get());
  // After the light flag and the (null) light: the old rotation, 30 degrees.
  const auto it = Past(file, BytesOf(1234.5f));
  ASSERT_NE(it, file.end());
  const std::vector<uint8_t> rotation = BytesOf(30.0f);
  file.insert(it + 2, rotation.begin(), rotation.end());
  ASSERT_TRUE(xstest::StoreAsOlderVersion(file, "XBasicEmitter", 5, BytesOf(1234.5f), 0, 0));
  QebPtr<XBasicEmitter> pRead;
  pRead.Attach(xstest::ReadAs<XBasicEmitter>(Format::kBinary, file));
  ASSERT_TRUE(pRead);
  EXPECT_EQ(pRead->m_EmitterRotation, 0.0f) << "the basic emitter's own rotation is dropped";
  EXPECT_EQ(pRead->m_HasADeferredLight, 1);
  EXPECT_EQ(pRead->m_MaxParticles, 0xA1B2C3D4u);
  EXPECT_EQ(pRead->m_Rate, 11.5f);
}

}  // namespace
