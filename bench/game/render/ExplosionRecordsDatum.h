// Five explosion-effect records as an explosion's tweak datum carries them
// ("NumOfEffects" 5, "ExplosionEffect1" to 5): flashes of vivid, sepia,
// invert, tint and vignette at half strength, the first, third and fifth
// playing in parallel, the others waiting their turn.
#pragma once

#include <string>

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebPtr.h"

namespace benchsupport {

inline QebPtr<QebScript::Datum> MakeFiveExplosionRecords() {
  QebPtr<QebScript::Datum> pRoot(new QebScript::Datum());
  QebScript::InsertNumber(pRoot.Get(), "NumOfEffects", 5u);
  const char* const kTypes[] = {"Vivid", "Sepia", "Invert", "Tint", "Vignette"};
  for (int i = 0; i < 5; ++i) {
    QebScript::Datum* pRecord =
        QebScript::InsertText(pRoot.Get(), ("ExplosionEffect" + std::to_string(i + 1)).c_str(), "");
    QebScript::InsertFloat(pRecord, "EffectIntensity", 0.5f);
    QebScript::InsertText(pRecord, "Type", kTypes[i]);
    QebScript::InsertText(pRecord, "Style", "Flash");
    QebScript::InsertFloat(pRecord, "InDuration", 0.5f);
    QebScript::InsertFloat(pRecord, "OutDuration", 0.5f);
    QebScript::InsertFloat(pRecord, "SustainDuration", 0.0f);
    QebScript::InsertBool(pRecord, "PlaysParallel", i % 2 == 0);
  }
  return pRoot;
}

}  // namespace benchsupport
