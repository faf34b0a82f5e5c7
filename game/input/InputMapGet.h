// InputMapGet: a binder node that reads one action value of one source.
#pragma once

#include "game/input/InputMapper.h"

class InputMapGet : public InputMapper {
 public:
  // The action by index; ~0 reports "uIndex != ~0u".
  InputMapGet(InputSource* pSource, uint32_t uIndex);
  // The action by name on the source's device; a name the device lacks
  // reports "XSUCCEEDED(hResult)" and the node reads 0.
  InputMapGet(InputSource* pSource, const char* pszAction);

  InputSource* GetSource() const { return m_pSource.Get(); }
  uint32_t GetActionIndex() const { return m_uIndex; }
  bool HasAction() const { return m_uIndex != ~0u; }

  float GetValue() const override;
  void CollectSources(std::vector<InputSource*>& rSources) const override;
  QebPtr<QebScript::Datum> ToDatum() const override;
  void ReplaceSource(InputSource* pSource) override;
  bool PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) override;
  void CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const override;
  QebPtr<InputMapper> WithoutSources(const std::vector<const InputSource*>& rSources) override;

 private:
  QebPtr<InputSource> m_pSource;
  uint32_t m_uIndex = ~0u;
};
