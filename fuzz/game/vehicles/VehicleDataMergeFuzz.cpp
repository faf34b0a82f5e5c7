// A vehicle tree merged with a defaults tree (the input holds both, split at
// the first NUL byte): the vehicle keeps its own children, in their places
// and with their values, and afterwards has a child of every name the
// defaults' top level holds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/vehicles/VehicleData.h"
#include "qeb/qebscript/Datum.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebScript::Datum::InitSystem();
  }
  const char* pText = reinterpret_cast<const char*>(data);
  const char* pEnd = pText + size;
  const char* pSplit = static_cast<const char*>(std::memchr(pText, 0, size));
  if (pSplit == nullptr) pSplit = pEnd;
  QebPtr<QebScript::Datum> pVehicle = QebScript::Datum::Parse("vehicle", pText, pSplit);
  QebPtr<QebScript::Datum> pDefaults =
      QebScript::Datum::Parse("defaults", pSplit == pEnd ? pEnd : pSplit + 1, pEnd);
  if (!pVehicle || !pDefaults) {
    VehicleData::MergeDefaults(pVehicle.Get(), pDefaults.Get());
    return 0;
  }
  std::vector<QebScript::Datum*> own;
  std::vector<std::string> values;
  for (uint32_t i = 0; i < pVehicle->GetChildCount(); ++i) {
    own.push_back(pVehicle->GetChild(i));
    values.emplace_back(pVehicle->GetChild(i)->GetValueText());
  }
  VehicleData::MergeDefaults(pVehicle.Get(), pDefaults.Get());
  if (pVehicle->GetChildCount() < own.size()) std::abort();
  for (size_t i = 0; i < own.size(); ++i) {
    if (pVehicle->GetChild(static_cast<uint32_t>(i)) != own[i]) std::abort();
    if (values[i] != own[i]->GetValueText()) std::abort();
  }
  for (uint32_t d = 0; d < pDefaults->GetChildCount(); ++d)
    if (pVehicle->FindChild(pDefaults->GetChild(d)->GetName()) == nullptr) std::abort();
  return 0;
}
