// A level's set-up as a world file carries it: any text as the "MatchSpec"
// member. A member that is read replaces the set-up with one that writes
// out and reads back unchanged (an empty one with the default); one that is refused leaves the set-up as it
// was.
#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/WE_MSLevelData.h"
#include "fuzz/editor/FuzzEditorSupport.h"
#include "qeb/xbase/XString.h"

namespace {

std::string SetUpText() {
  const QebPtr<QebScript::Datum> pRoot = WE_MSLevelData::GetInstance()->GetRootDatum();
  if (!pRoot) return std::string();
  const XString text = pRoot->ToText();
  return std::string(text.c_str(), text.GetLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  editorfuzz::SetUpOnce();
  WE_MSLevelData* pLevel = WE_MSLevelData::GetInstance();
  editorfuzz::Check(pLevel->ResetToDefault());
  // A refused read leaves the very tree it had in place.
  const QebScript::Datum* pBefore = pLevel->GetRootDatum().Get();
  const Json::Value member(std::string(reinterpret_cast<const char*>(pData), uSize));
  if (!pLevel->ReadFromJson(member)) {
    editorfuzz::Check(pLevel->GetRootDatum().Get() == pBefore);
    return 0;
  }
  if (uSize == 0) {
    // No set-up of its own: the default as it is built.
    const XString text = pLevel->GetDefault()->ToText();
    editorfuzz::Check(SetUpText() == std::string(text.c_str(), text.GetLength()));
    return 0;
  }
  Json::Value written;
  editorfuzz::Check(pLevel->WriteToJson(written) && written.isString());
  editorfuzz::Check(pLevel->ReadFromJson(written));
  Json::Value again;
  editorfuzz::Check(pLevel->WriteToJson(again) && again == written);
  return 0;
}
