#include "common/ui/cVI2_RFlowSystem.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebDefs.h"

cVI2_RFlowSystem gRFlowSystem;

namespace {
// A flow file is a few hundred kilobytes at most; anything far larger is not one.
constexpr uint32_t kMaxFileBytes = 64u * 1024u * 1024u;
}  // namespace

bool cVI2_RFlowSystem::Fail(const std::string& strError) {
  m_strError = strError;
  m_Items.clear();
  m_iStart = -1;
  m_bInitialised = false;
  return false;
}

bool cVI2_RFlowSystem::Initialise(const char* pszPath) {
  if (!pszPath || !*pszPath) return Fail("no flow file named");
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Read))) return Fail(std::string("cannot open ") + pszPath);
  XStreamStats stats{};
  if (FAILED(file.Stat(&stats)) || stats.uSize > kMaxFileBytes)
    return Fail(std::string("cannot size ") + pszPath);
  std::string strText(stats.uSize, '\0');
  uint32_t uRead = 0;
  if (stats.uSize && (FAILED(file.Read(strText.data(), stats.uSize, &uRead)) || uRead != stats.uSize))
    return Fail(std::string("short read of ") + pszPath);
  file.Close();
  std::string strName(pszPath);
  std::replace(strName.begin(), strName.end(), '\\', '/');
  return LoadFromText(strText, strName);
}

bool cVI2_RFlowSystem::LoadFromText(const std::string& strText, const std::string& strName) {
  try {
    return Parse(strText, strName);
  } catch (const std::exception& e) {
    return Fail(std::string("the flow file has a value of the wrong kind: ") + e.what());
  }
}

bool cVI2_RFlowSystem::Parse(const std::string& strText, const std::string& strName) {
  m_Filename = strName;
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["stackLimit"] = 256;
  std::unique_ptr<Json::CharReader> pReader(builder.newCharReader());
  Json::Value root;
  std::string strErrors;
  if (!pReader->parse(strText.data(), strText.data() + strText.size(), &root, &strErrors))
    return Fail("the flow file does not parse: " + strErrors);
  if (!root.isObject() || !root["system"].isObject() || !root["list"].isObject())
    return Fail("the flow file has no \"system\" or \"list\" object");
  const Json::Value& system = root["system"];
  if (!system["version"].isNumeric()) return Fail("the flow file has no version");
  if (system["version"].asFloat() > 1.0f)
    return Fail("UISystem --> Scenefile is too new for this Game [" + strName + "]");
  if (!system["loopMax"].isIntegral() || system["loopMax"].asInt64() < 0 ||
      system["loopMax"].asInt64() > kMaxItems)
    return Fail("the flow file's loopMax is not a count of items");
  const int32_t iLoopMax = system["loopMax"].asInt();
  std::vector<Item> items;
  std::vector<bool> used(kMaxItems + 1, false);
  int32_t iStart = -1;
  const Json::Value& list = root["list"];
  for (int32_t i = 0; i < iLoopMax; ++i) {
    const Json::Value& entry = list[std::to_string(i)];
    if (entry.isNull() || (entry.isObject() && entry.empty())) continue;
    if (!entry.isObject() || !entry["m_id"].isIntegral())
      return Fail("flow item " + std::to_string(i) + " has no m_id");
    const Json::Value& id = entry["m_id"];
    if (!id.isUInt() || id.asLargestUInt() > 0xFFFFFFFFu)
      return Fail("flow item " + std::to_string(i) + " has an m_id outside 32 bits");
    const uint32_t uId = static_cast<uint32_t>(id.asUInt());
    const uint32_t uType = uId >> 16;
    const uint32_t uIndex = uId & 0xFFFFu;
    if (uType != FLOW_TYPE_SCENE && uType != FLOW_TYPE_QUESTION && uType != FLOW_TYPE_START &&
        uType != FLOW_TYPE_EXCEPTION)
      return Fail("flow item " + std::to_string(i) + " is of an unknown kind " + std::to_string(uType));
    if (uIndex >= kMaxItems || used[uIndex])
      return Fail("flow item " + std::to_string(i) + " has a bad or repeated index");
    used[uIndex] = true;
    if (uType == FLOW_TYPE_START && iStart < 0) iStart = static_cast<int32_t>(items.size());
    items.push_back(Item{uId});
  }
  if (iStart < 0) return Fail("the flow file has no start item");
  m_Items = std::move(items);
  m_iStart = iStart;
  m_strError.clear();
  m_bInitialised = true;
  return true;
}

void cVI2_RFlowSystem::Shutdown() {
  m_Items.clear();
  m_iStart = -1;
  m_bInitialised = false;
}

const cVI2_RFlowSystem::Item* cVI2_RFlowSystem::GetStartItem() const {
  return m_iStart >= 0 ? &m_Items[static_cast<size_t>(m_iStart)] : nullptr;
}

uint32_t cVI2_RFlowSystem::CountItemsOfType(uint32_t uType) const {
  return static_cast<uint32_t>(
      std::count_if(m_Items.begin(), m_Items.end(), [uType](const Item& r) { return r.GetType() == uType; }));
}

bool cVI2_RFlowSystem::Update(float, float, int32_t) {
  static bool s_bSaid = false;
  if (!s_bSaid) {
    s_bSaid = true;
    VUZ_Print("cVI2_RFlowSystem: least form, no flow item is stepped and no scene is shown");
  }
  ++m_uUpdates;
  return true;
}

bool cVI2_RFlowSystem::Render(float, int32_t) {
  ++m_uRenders;
  return true;
}
