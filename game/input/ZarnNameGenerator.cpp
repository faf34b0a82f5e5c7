#include "game/input/ZarnNameGenerator.h"

#include <cstring>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

struct ZarnNameList {
  bool bLoaded = false;
  std::vector<std::string> names;
};

ZarnNameList& Names() {
  static ZarnNameList s_List;
  return s_List;
}

void ZarnNameGeneratorRead(const QebScript::Datum* pNames) {
  ZarnNameList& list = Names();
  list.names.clear();
  list.bLoaded = true;
  if (pNames == nullptr) return;
  for (uint32_t i = 0; i < pNames->GetChildCount(); ++i) {
    const QebScript::Datum* pChild = pNames->GetChild(i);
    const char* pszName = pChild->GetValueText();
    if (pszName != nullptr && *pszName != '\0') list.names.emplace_back(pszName);
  }
}

const ZarnNameList& Loaded() {
  ZarnNameList& list = Names();
  if (!list.bLoaded) {
    const QebPtr<QebScript::Datum> pFile = QebScript::Datum::Load("scripts:/Scripts/ZarnNames.txt");
    const QebScript::Datum* pNames = pFile ? pFile->Find("ZarnNames") : nullptr;
    if (pNames == nullptr && pFile && std::strcmp(pFile->GetNameText(), "ZarnNames") == 0) pNames = pFile.Get();
    ZarnNameGeneratorRead(pNames);
    QebPrintf("ZarnNameGenerator: least form: %u random names from scripts:/Scripts/ZarnNames.txt, one list for "
              "every language\n",
              static_cast<uint32_t>(list.names.size()));
  }
  return list;
}

}  // namespace

bool ZarnNameGenerator::IsRandomName(const char* pszName) {
  if (pszName == nullptr) return false;
  for (const std::string& name : Loaded().names)
    if (name == pszName) return true;
  return false;
}

XString ZarnNameGenerator::GetName(uint32_t uIndex) {
  const ZarnNameList& list = Loaded();
  if (list.names.empty()) return XString();
  return XString(list.names[uIndex % list.names.size()].c_str());
}

uint32_t ZarnNameGenerator::GetNameCount() { return static_cast<uint32_t>(Loaded().names.size()); }

void ZarnNameGenerator::Load(const QebScript::Datum* pNames) { ZarnNameGeneratorRead(pNames); }

void ZarnNameGenerator::Reset() {
  Names().names.clear();
  Names().bLoaded = false;
}
