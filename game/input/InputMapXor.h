// InputMapXor: a binder node over two nodes of which exactly one may be
// active: the value of the active one, or 0 when both are (two inputs bound
// to one channel cancel).
#pragma once

#include "game/input/InputMapper.h"

class InputMapXor : public InputMapper {
 public:
  InputMapXor(InputMapper* pFirst, InputMapper* pSecond);

  InputMapper* GetFirst() const { return m_pFirst.Get(); }
  InputMapper* GetSecond() const { return m_pSecond.Get(); }

  float GetValue() const override;
  void CollectSources(std::vector<InputSource*>& rSources) const override;
  QebPtr<QebScript::Datum> ToDatum() const override;
  void ReplaceSource(InputSource* pSource) override;
  bool PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) override;
  void CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const override;
  QebPtr<InputMapper> WithoutSources(const std::vector<const InputSource*>& rSources) override;

 private:
  QebPtr<InputMapper> m_pFirst;
  QebPtr<InputMapper> m_pSecond;
};
