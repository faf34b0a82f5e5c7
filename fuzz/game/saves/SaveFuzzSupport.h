// The save layer as the save fuzz targets start it: quiet reports, a small
// template whose main data holds one key, and the random creature names of
// a fixed list (there is no text library here).
#pragma once

#include "game/input/ZarnNameGenerator.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssert.h"

namespace SaveFuzzSupport {

inline void StartWithTemplate(const char* pszMainKey, const char* pszMainValue) {
  QebScript::Datum::InitSystem();
  // Reports (refused names, missing nodes) go on by design; stay quiet.
  QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  QebPtr<QebScript::Datum> tmpl(new QebScript::Datum());
  tmpl->SetName("InitSave");
  tmpl->Insert("ClipData", "");
  tmpl->Insert("MainData", "")->Insert(pszMainKey, pszMainValue);
  SaveGame::SetTemplate(tmpl.Get());
  ZarnNameGenerator::Install("Boggy,Kipper", 0);
}

}  // namespace SaveFuzzSupport
