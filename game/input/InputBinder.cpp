#include "game/input/InputBinder.h"

#include <cstring>

#include "game/input/InputDevice.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputMapMap.h"
#include "game/input/InputMapXor.h"
#include "game/input/InputMapper.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/NumberParse.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

InputBinder::InputBinder(const InputBinder& rOther) : m_Mappers(rOther.m_Mappers) {}

InputBinder::~InputBinder() = default;

void InputBinder::EnsureSize(uint32_t uChannel) {
  if (uChannel >= kMaxChannels) return;
  if (m_Mappers.size() < uChannel + 1) m_Mappers.resize(uChannel + 1);
}

HRESULT InputBinder::SetChannelMapper(uint32_t uChannel, InputMapper* pMapper) {
  if (uChannel >= kMaxChannels) return E_FAIL;
  EnsureSize(uChannel);
  m_Mappers[uChannel] = pMapper;
  LightBoundKeys();
  return 0;
}

void InputBinder::LightBoundKeys() const {
  uint16_t (*const pfnKeyId)(const char*) = InputSystem::GetLightingKeyQuery();
  if (pfnKeyId == nullptr || m_Mappers.empty()) return;
  // The keys the binder changed last binds on the keyboard, in channel order.
  InputSystem::ClearHighlightKeys();
  std::vector<InputSource*> sources;
  std::vector<std::string> names;
  for (const QebPtr<InputMapper>& pMapper : m_Mappers) {
    if (!pMapper) continue;
    sources.clear();
    pMapper->CollectSources(sources);
    for (const InputSource* pSource : sources) {
      if (std::strcmp(pSource->GetName(), "Keyboard") != 0) continue;
      names.clear();
      pMapper->CollectActionNames(pSource, names);
      for (const std::string& strName : names) InputSystem::AddHighlightKey(pfnKeyId(strName.c_str()));
    }
  }
}

HRESULT InputBinder::SetChannelMapperByName(const char* pszChannel, InputMapper* pMapper) {
  const int32_t iChannel = InputSystem::FindChannel(pszChannel);
  if (iChannel < 0) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                    "uIndex != ~0u&&\"Input channel not created\"");
    return E_FAIL;
  }
  return SetChannelMapper(static_cast<uint32_t>(iChannel), pMapper);
}

InputMapper* InputBinder::GetChannelMapper(uint32_t uChannel) const {
  return uChannel < m_Mappers.size() ? m_Mappers[uChannel].Get() : nullptr;
}

InputMapper* InputBinder::GetChannelMapperByName(const char* pszChannel) const {
  const int32_t iChannel = InputSystem::FindChannel(pszChannel);
  return iChannel < 0 ? nullptr : GetChannelMapper(static_cast<uint32_t>(iChannel));
}

HRESULT InputBinder::GetChannelValue(uint32_t uChannel, float* pValue) const {
  if (uChannel >= m_Mappers.size()) {
    if (pValue) *pValue = 0.0f;
    return E_FAIL;
  }
  const InputMapper* pMapper = m_Mappers[uChannel].Get();
  if (pValue) *pValue = pMapper ? pMapper->GetValue() : 0.0f;
  return 0;
}

HRESULT InputBinder::GetChannelValueByName(const char* pszChannel, float* pValue) const {
  const int32_t iChannel = InputSystem::FindChannel(pszChannel);
  if (iChannel < 0) return E_FAIL;
  // A binder shorter than the channel reads it as unbound.
  const InputMapper* pMapper = GetChannelMapper(static_cast<uint32_t>(iChannel));
  if (pValue) *pValue = pMapper ? pMapper->GetValue() : 0.0f;
  return 0;
}

void InputBinder::CollectSources(std::vector<InputSource*>& rSources) const {
  for (const QebPtr<InputMapper>& p : m_Mappers)
    if (p) p->CollectSources(rSources);
}

void InputBinder::ReplaceSource(InputSource* pSource) {
  for (QebPtr<InputMapper>& p : m_Mappers)
    if (p) p->ReplaceSource(pSource);
}

bool InputBinder::DropSources(const std::vector<const InputSource*>& rSources) {
  bool bChanged = false;
  for (QebPtr<InputMapper>& p : m_Mappers) {
    if (!p) continue;
    QebPtr<InputMapper> pKept = p->WithoutSources(rSources);
    if (pKept.Get() == p.Get()) continue;
    p = pKept;
    bChanged = true;
  }
  if (bChanged) LightBoundKeys();
  return bChanged;
}

bool InputBinder::PollSourceEvents(bool* pConnected, bool* pChanged, int32_t* pArgument) {
  std::vector<InputSource*> sources;
  CollectSources(sources);
  for (InputSource* pSource : sources)
    if (pSource->PollConnectionEvent(pConnected, pChanged, pArgument)) return true;
  return false;
}

HRESULT InputBinder::CollectActionNames(uint32_t uChannel, const InputSource* pSource,
                                        std::vector<std::string>& rNames) const {
  const InputMapper* pMapper = GetChannelMapper(uChannel);
  if (!pMapper) return E_FAIL;
  pMapper->CollectActionNames(pSource, rNames);
  return rNames.empty() ? E_FAIL : 0;
}

HRESULT InputBinder::CollectActionNames(const char* pszChannel, const InputSource* pSource,
                                        std::vector<std::string>& rNames) const {
  const int32_t iChannel = InputSystem::FindChannel(pszChannel);
  if (iChannel < 0) return E_FAIL;
  return CollectActionNames(static_cast<uint32_t>(iChannel), pSource, rNames);
}

namespace {

// A number whatever its token type: saved binders write "%f" texts.
bool InputBinderParseNumber(const char* pszText, float* pValue) {
  if (!pszText || !*pszText) return false;
  const char* pEnd = pszText;
  const double d = QebScript::StrtodC(pszText, &pEnd);
  if (pEnd == pszText || *pEnd != '\0') return false;
  *pValue = static_cast<float>(d);
  return true;
}

}  // namespace

QebPtr<InputMapper> InputBinder::ParseMapper(const QebScript::Datum* pNode, int32_t iDepth, bool* pOk) {
  *pOk = false;
  if (!pNode || iDepth > kMaxLoadDepth) return nullptr;
  const char* pszKind = pNode->GetValueText();
  if (!pszKind) return nullptr;
  if (std::strcmp(pszKind, "Get") == 0) {
    const QebScript::Datum* pSourceKey = pNode->FindChild("Source");
    if (!pSourceKey) return nullptr;
    const char* pszSource = pSourceKey->GetValueText();
    if (!pszSource || !*pszSource) {
      *pOk = true;  // no source: the node is absent, which is no error
      return nullptr;
    }
    InputSource* pSource = InputSystem::FindSource(pszSource);
    const QebScript::Datum* pActionKey = pNode->FindChild("Action");
    uint32_t uIndex = 0;
    if (!pSource || !pActionKey || FAILED(pSource->FindActionByName(pActionKey->GetValueText(), &uIndex)))
      return nullptr;
    *pOk = true;
    return QebPtr<InputMapper>(new InputMapGet(pSource, uIndex));
  }
  if (std::strcmp(pszKind, "Map") == 0) {
    float afRange[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* const apszKeys[4] = {"Imin", "Imax", "Omin", "Omax"};
    bool bNumbersOk = true;
    for (int32_t i = 0; i < 4; ++i) {
      const QebScript::Datum* pKey = pNode->FindChild(apszKeys[i]);
      if (!pKey || !InputBinderParseNumber(pKey->GetValueText(), &afRange[i])) {
        afRange[i] = 0.0f;
        bNumbersOk = false;
      }
    }
    // A "Map" always maps something: a missing or absent "Mapper" fails.
    bool bMapperOk = false;
    QebPtr<InputMapper> pMapper = ParseMapper(pNode->FindChild("Mapper"), iDepth + 1, &bMapperOk);
    if (!bNumbersOk || !bMapperOk || !pMapper) return nullptr;
    *pOk = true;
    return QebPtr<InputMapper>(new InputMapMap(pMapper.Get(), afRange[0], afRange[1], afRange[2], afRange[3]));
  }
  if (std::strcmp(pszKind, "Xor") == 0) {
    // Both sides must be present: a one-sided "Xor" is no graph any writer
    // makes on purpose, and every operation would have to guess its meaning.
    bool bFirstOk = false, bSecondOk = false;
    QebPtr<InputMapper> pFirst = ParseMapper(pNode->FindChild("MapperA"), iDepth + 1, &bFirstOk);
    QebPtr<InputMapper> pSecond = ParseMapper(pNode->FindChild("MapperB"), iDepth + 1, &bSecondOk);
    if (!pFirst || !pSecond) return nullptr;
    *pOk = true;
    return QebPtr<InputMapper>(new InputMapXor(pFirst.Get(), pSecond.Get()));
  }
  return nullptr;
}

HRESULT InputBinder::LoadBinding(const QebScript::Datum* pNode) {
  bool bOk = false;
  QebPtr<InputMapper> pMapper = ParseMapper(pNode, 0, &bOk);
  if (!bOk) return E_FAIL;
  const int32_t iChannel = InputSystem::FindChannel(pNode->GetNameText());
  if (iChannel < 0) return E_FAIL;
  return SetChannelMapper(static_cast<uint32_t>(iChannel), pMapper.Get());
}

HRESULT InputBinder::LoadFromDatum(const QebScript::Datum* pNode) {
  if (!pNode) return E_FAIL;
  if (QebStricmp(pNode->GetNameText(), "Binder") != 0) return LoadBinding(pNode);
  HRESULT hResult = 0;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
    if (FAILED(LoadBinding(pNode->GetChild(i)))) hResult = E_FAIL;
  return hResult;
}

QebPtr<QebScript::Datum> InputBinder::ToDatum() const {
  QebPtr<QebScript::Datum> pBinder = new QebScript::Datum();
  pBinder->SetName("Binder");
  for (size_t i = 0; i < m_Mappers.size(); ++i) {
    if (!m_Mappers[i]) continue;
    const char* pszChannel = InputSystem::GetChannelName(static_cast<uint32_t>(i));
    if (!pszChannel) continue;
    QebPtr<QebScript::Datum> pChild = m_Mappers[i]->ToDatum();
    pChild->SetName(pszChannel);
    pBinder->AddChild(pChild.Get());
  }
  return pBinder;
}
