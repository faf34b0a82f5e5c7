#include "qeb/qebscript/DatumJson.h"

#include <json/json.h>

#include <exception>
#include <memory>
#include <string>

#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/ScriptLock.h"

namespace QebScript {

namespace {

HRESULT FromJsonAt(Datum* pParent, const char* pszName, const Json::Value& value, int32_t nDepth) {
  if (nDepth > Datum::kMaxNesting) return E_FAIL;
  switch (value.type()) {
    case Json::nullValue:
    case Json::objectValue: {
      Datum* pTarget = pszName ? pParent->Insert(pszName, static_cast<const char*>(nullptr)) : pParent;
      if (!pTarget) return E_FAIL;
      // The members in ascending byte order of their names.
      for (const std::string& member : value.getMemberNames()) {
        HRESULT hr = FromJsonAt(pTarget, member.c_str(), value[member], nDepth + 1);
        if (FAILED(hr)) return hr;
      }
      return S_OK;
    }
    case Json::arrayValue: {
      Datum* pTarget = pszName ? pParent->Insert(pszName, static_cast<const char*>(nullptr)) : pParent;
      if (!pTarget) return E_FAIL;
      for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof(name), "Index%d", int(i));
        HRESULT hr = FromJsonAt(pTarget, name, value[i], nDepth + 1);
        if (FAILED(hr)) return hr;
      }
      return S_OK;
    }
    case Json::stringValue:
      InsertText(pParent, pszName, value.asCString());
      return S_OK;
    case Json::uintValue:
      InsertNumber(pParent, pszName, static_cast<uint32_t>(value.asLargestUInt()));
      return S_OK;
    case Json::intValue:
      InsertNumber(pParent, pszName, static_cast<uint32_t>(static_cast<uint64_t>(value.asLargestInt())));
      return S_OK;
    case Json::realValue:
      InsertFloat(pParent, pszName, static_cast<float>(value.asDouble()));
      return S_OK;
    case Json::booleanValue:
    default:
      return S_OK;
  }
}

}  // namespace

HRESULT FromJson(Datum* pParent, const char* pszName, const Json::Value& value) {
  if (!pParent) return E_FAIL;
  ScriptLockGuard guard(Datum::GetLock());
  return FromJsonAt(pParent, pszName, value, 0);
}

HRESULT FromJsonText(Datum* pParent, const char* pszName, const char* pszText, uint32_t nLength) {
  if (!pParent || !pszText || nLength == 0) return E_FAIL;
  const std::string text(pszText, nLength);
  Json::Value root;
  try {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    builder["stackLimit"] = Datum::kMaxNesting;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return E_FAIL;
  } catch (const std::exception&) {
    return E_FAIL;  // nesting beyond the limit
  }
  // Build apart and attach whole, so that a failure adds nothing.
  QebPtr<Datum> pHolder(new Datum());
  HRESULT hr = FromJson(pHolder, pszName, root);
  if (FAILED(hr)) return hr;
  ScriptLockGuard guard(Datum::GetLock());
  while (pHolder->GetChildCount()) {
    pParent->AddChild(pHolder->GetChild(0u));
    pHolder->RemoveChild(0);
  }
  return S_OK;
}

}  // namespace QebScript
