/*
 * Carries a level's look settings between memory, JSON and a binary stream. SerialiserIn and
 * SerialiserOut do the real work on a Json::Value; the binary pair only wraps them with
 * WS_JsonBlob. The real numbers go through one table, kRealKeys, in both directions, while
 * vectors, names and background objects are handled one by one. What a missing key does depends on
 * the kind of setting: a vector keeps its present value, a real takes the table's value, and a
 * name takes the default given at the call.
 */
#include "common/worldsystem/WS_Environment.h"

#include <json/json.h>

#include <cstdio>

#include "common/worldsystem/WS_Json.h"
#include "common/worldsystem/WS_JsonBlob.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"

namespace WS_EnvironmentImpl {

// A missing key leaves v alone, but a present object replaces all of it: {"x": 2} gives (2, 0, 0),
// whatever v held before.
void ReadVector3(const Json::Value& object, const char* pszKey, XVector3f& v) {
  if (!WS_Json::Has(object, pszKey)) return;
  const Json::Value& m = WS_Json::Member(object, pszKey);
  v = {WS_Json::GetFloat(m, "x", 0.0f), WS_Json::GetFloat(m, "y", 0.0f), WS_Json::GetFloat(m, "z", 0.0f)};
}

void ReadVector4(const Json::Value& object, const char* pszKey, XVector4f& v) {
  if (!WS_Json::Has(object, pszKey)) return;
  const Json::Value& m = WS_Json::Member(object, pszKey);
  v = {WS_Json::GetFloat(m, "x", 0.0f), WS_Json::GetFloat(m, "y", 0.0f), WS_Json::GetFloat(m, "z", 0.0f),
       WS_Json::GetFloat(m, "w", 0.0f)};
}

void WriteVector3(Json::Value& m, const XVector3f& v) {
  // Widening a float to double is exact, so no precision is lost at this step.
  m["x"] = static_cast<double>(v.x);
  m["y"] = static_cast<double>(v.y);
  m["z"] = static_cast<double>(v.z);
}

void WriteVector4(Json::Value& m, const XVector4f& v) {
  m["x"] = static_cast<double>(v.x);
  m["y"] = static_cast<double>(v.y);
  m["z"] = static_cast<double>(v.z);
  m["w"] = static_cast<double>(v.w);
}

// The real-number members in their file order.
struct RealKey {
  const char* pszKey;
  // A pointer to member, applied with this->* by both the reader and the writer, so a row added to
  // the table is loaded and saved without further code.
  float WS_Environment::*pMember;
  // Used when the key is absent, and not necessarily the Reset value: m_SpecularExp is 15 after
  // Reset but reads 0 from an object that lacks it.
  float fMissing;
};
constexpr RealKey kRealKeys[] = {
    {"m_NormalMapMult", &WS_Environment::m_NormalMapMult, 0.0f},
    {"m_FinalNormalMult", &WS_Environment::m_FinalNormalMult, 0.0f},
    {"m_TileMultA", &WS_Environment::m_TileMultA, 0.0f},
    {"m_TileMultB", &WS_Environment::m_TileMultB, 0.0f},
    {"m_SpeedMultA", &WS_Environment::m_SpeedMultA, 0.0f},
    {"m_SpeedMultB", &WS_Environment::m_SpeedMultB, 0.0f},
    {"m_SpecularMult", &WS_Environment::m_SpecularMult, 0.0f},
    {"m_SpecularExp", &WS_Environment::m_SpecularExp, 0.0f},
    {"m_Reflectivity", &WS_Environment::m_Reflectivity, 0.0f},
    {"m_FogStart", &WS_Environment::m_FogStart, 0.0f},
    {"m_FogEnd", &WS_Environment::m_FogEnd, 0.0f},
    {"m_WaveWidth", &WS_Environment::m_WaveWidth, 0.0f},
    {"m_WaveHeight", &WS_Environment::m_WaveHeight, 0.0f},
    {"m_WaveFrequency", &WS_Environment::m_WaveFrequency, 0.0f},
    {"m_MinWindModifier", &WS_Environment::m_MinWindModifier, 0.5f},
    {"m_WaterTransparency", &WS_Environment::m_WaterTransparency, 0.0f},
};

}  // namespace WS_EnvironmentImpl


void WS_BackgroundObject::Reset() {
  // Cleared together with the three pointers below, so nothing of the former mesh instance stays
  // behind when the slot is read again.
  m_bUniformsReady = false;
  m_bVisible = false;
  m_MeshName = "Silhouette";
  m_DefaultPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  m_DefaultScale = {1.0f, 1.0f, 1.0f};
  m_pFogColorUniform = nullptr;
  m_pFogParamsUniform = nullptr;
  m_pInstance = nullptr;
}

bool WS_BackgroundObject::SerialiserIn(const Json::Value& value) {
  // Starting from the defaults means that a key missing below cannot leave a value of the
  // previously loaded object in place.
  Reset();
  const Json::Value& object = WS_Json::Member(value, "BackgroundObject");
  m_MeshName = WS_Json::GetString(object, "m_MeshName", "Silhouette");
  if (WS_Json::Has(object, "m_DefaultPosition")) {
    const Json::Value& m = WS_Json::Member(object, "m_DefaultPosition");
    // The file holds no w for the position; it is fixed at 1, as for a point.
    m_DefaultPosition = {WS_Json::GetFloat(m, "x", 0.0f), WS_Json::GetFloat(m, "y", 0.0f),
                         WS_Json::GetFloat(m, "z", 0.0f), 1.0f};
  }
  if (WS_Json::Has(object, "m_DefaultScale")) {
    const Json::Value& m = WS_Json::Member(object, "m_DefaultScale");
    // A missing component reads 1 here, not 0, since a zero scale would flatten the mesh: {"x": 2}
    // gives (2, 1, 1).
    m_DefaultScale = {WS_Json::GetFloat(m, "x", 1.0f), WS_Json::GetFloat(m, "y", 1.0f),
                      WS_Json::GetFloat(m, "z", 1.0f)};
  }
  m_bVisible = WS_Json::GetBool(object, "m_bVisible", false);
  return true;
}

void WS_BackgroundObject::SerialiserOut(Json::Value& value) const {
  // Indexing a non-const Json::Value creates the member when it is absent, so the caller can pass
  // an empty value.
  Json::Value& object = value["BackgroundObject"];
  object["m_MeshName"] = m_MeshName.c_str();
  // Only x, y and z are stored, to match the reader, which sets w itself.
  WS_EnvironmentImpl::WriteVector3(object["m_DefaultPosition"], {m_DefaultPosition.x, m_DefaultPosition.y, m_DefaultPosition.z});
  WS_EnvironmentImpl::WriteVector3(object["m_DefaultScale"], m_DefaultScale);
  object["m_bVisible"] = m_bVisible;
}

void WS_Environment::Reset() {
  // Sets neither the background objects nor m_pOwner, so an environment that is reset keeps its
  // link to the manager.
  m_LightPos = {50000.0f, 100000.0f, -100000.0f};
  m_AmbientColor = {0.0f, 0.0f, 0.0f};
  m_DiffuseColor = {0.1f, 0.1f, 0.5f};
  m_SpecularColor = {1.0f, 1.0f, 1.0f};
  m_FogColor = {0.65f, 0.65f, 0.75f};
  m_NormalMapMult = 1.0f;
  m_FinalNormalMult = 1.0f;
  m_TileMultA = 1.0f;
  m_TileMultB = 1.0f;
  m_SpeedMultA = 1.0f;
  m_SpeedMultB = 1.0f;
  m_SpecularMult = 0.5f;
  m_SpecularExp = 15.0f;
  m_Reflectivity = 0.25f;
  m_FogStart = 0.0f;
  m_FogEnd = -10000.0f;
  m_WaveWidth = 0.6f;
  m_WaveHeight = 20.0f;
  m_WaveFrequency = 1.0f;
  m_WaterTransparency = 0.5f;
  m_MinWindModifier = 0.5f;
  m_WaveScale = {0.0f, 0.0f, 0.0f, 0.0f};
  m_WaveSpeed = {0.0f, 0.0f, 0.0f, 0.0f};
  m_FishtankName = "FishTank";
  m_SkyboxName = "Skybox";
  m_WindSpecksName = "WindSpecks";
}

bool WS_Environment::SerialiserIn(const Json::Value& parent) {
  // Returns before the background objects are reset and before the reload mark, so a parent
  // without the object has no effect at all.
  if (!WS_Json::Has(parent, "WS_Environment")) return true;
  const Json::Value& env = WS_Json::Member(parent, "WS_Environment");
  WS_EnvironmentImpl::ReadVector3(env, "m_LightPos", m_LightPos);
  WS_EnvironmentImpl::ReadVector3(env, "m_AmbientColor", m_AmbientColor);
  WS_EnvironmentImpl::ReadVector3(env, "m_DiffuseColor", m_DiffuseColor);
  WS_EnvironmentImpl::ReadVector3(env, "m_SpecularColor", m_SpecularColor);
  WS_EnvironmentImpl::ReadVector3(env, "m_FogColor", m_FogColor);
  WS_EnvironmentImpl::ReadVector4(env, "m_WaveScale", m_WaveScale);
  WS_EnvironmentImpl::ReadVector4(env, "m_WaveSpeed", m_WaveSpeed);
  for (const WS_EnvironmentImpl::RealKey& key : WS_EnvironmentImpl::kRealKeys) this->*key.pMember = WS_Json::GetFloat(env, key.pszKey, key.fMissing);
  m_FishtankName = WS_Json::GetString(env, "m_FishtankName", "");
  m_SkyboxName = WS_Json::GetString(env, "m_SkyboxName", "Skybox");
  m_WindSpecksName = WS_Json::GetString(env, "m_WindSpecksName", "WindSpecks");
  // Clears all the slots, not just those about to be read: with a count of 2, slots 2 and 3 would
  // otherwise keep the objects of the level before.
  for (WS_BackgroundObject& object : m_BackgroundObjects) object.Reset();
  const Json::Value& objects = WS_Json::Member(env, "m_BackgroundObjects");
  uint32_t uCount = WS_Json::GetUInt(objects, "maxBackgroundObjects", 0);
  // There are four slots: further entries of a larger count are not read.
  if (uCount > kNumBackgroundObjects) uCount = kNumBackgroundObjects;
  for (uint32_t i = 0; i < uCount; ++i) {
    // The longest key, "m_BackgroundObject[3]", takes 22 bytes with its terminator.
    char szKey[40];
    std::snprintf(szKey, sizeof(szKey), "m_BackgroundObject[%u]", i);
    // The entry is a wrapper: the object's own fields sit one level deeper, under the
    // "BackgroundObject" key that its SerialiserIn looks up.
    m_BackgroundObjects[i].SerialiserIn(WS_Json::Member(objects, szKey));
  }
  const WS_System* pWorld = WS_System::PeekInstance();
  // Comes last, when every setting is in place. Without a world, outside the editor modes or
  // without an owner, the read ends with the values alone.
  if (pWorld && pWorld->IsEditorMode() && m_pOwner) m_pOwner->MarkReloadPending();
  return true;
}

void WS_Environment::SerialiserOut(Json::Value& parent) const {
  Json::Value& env = parent["WS_Environment"];
  WS_EnvironmentImpl::WriteVector3(env["m_LightPos"], m_LightPos);
  WS_EnvironmentImpl::WriteVector3(env["m_AmbientColor"], m_AmbientColor);
  WS_EnvironmentImpl::WriteVector3(env["m_DiffuseColor"], m_DiffuseColor);
  WS_EnvironmentImpl::WriteVector4(env["m_WaveScale"], m_WaveScale);
  WS_EnvironmentImpl::WriteVector4(env["m_WaveSpeed"], m_WaveSpeed);
  WS_EnvironmentImpl::WriteVector3(env["m_SpecularColor"], m_SpecularColor);
  WS_EnvironmentImpl::WriteVector3(env["m_FogColor"], m_FogColor);
  for (const WS_EnvironmentImpl::RealKey& key : WS_EnvironmentImpl::kRealKeys) env[key.pszKey] = static_cast<double>(this->*key.pMember);
  env["m_FishtankName"] = m_FishtankName.c_str();
  env["m_SkyboxName"] = m_SkyboxName.c_str();
  env["m_WindSpecksName"] = m_WindSpecksName.c_str();
  Json::Value& objects = env["m_BackgroundObjects"];
  // Every slot is written, visible or not, so the count is fixed and each object returns to the
  // same index on reading.
  objects["maxBackgroundObjects"] = Json::UInt(kNumBackgroundObjects);
  for (uint32_t i = 0; i < kNumBackgroundObjects; ++i) {
    char szKey[40];
    std::snprintf(szKey, sizeof(szKey), "m_BackgroundObject[%u]", i);
    m_BackgroundObjects[i].SerialiserOut(objects[szKey]);
  }
}

bool WS_Environment::SerialiseInBinary(IXStream* pStream) {
  Json::Value root;
  // A failed read ends here, before any setting is touched. A blob that reads well but lacks
  // "WS_Environment" also changes nothing, yet returns true.
  if (!WS_JsonBlob::Read(pStream, root)) return false;
  return SerialiserIn(root);
}

bool WS_Environment::SerialiseOutBinary(IXStream* pStream) const {
  Json::Value root;
  SerialiserOut(root);
  return WS_JsonBlob::Write(pStream, root);
}
