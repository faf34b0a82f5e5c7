// InputMapMap: a binder node that maps another node's value linearly from
// [input min, input max] to [output min, output max], clamping outside the
// input range. A reversed output range inverts an axis.
#pragma once

#include "game/input/InputMapper.h"

class InputMapMap : public InputMapper {
 public:
  // An empty input range reports "m_fInputMin < m_fInputMax"; the node is
  // built all the same and maps every value inside the range to the output
  // minimum instead of dividing by zero.
  InputMapMap(InputMapper* pMapper, float fInputMin, float fInputMax, float fOutputMin, float fOutputMax);

  InputMapper* GetMapper() const { return m_pMapper.Get(); }
  float GetInputMin() const { return m_fInputMin; }
  float GetInputMax() const { return m_fInputMax; }
  float GetOutputMin() const { return m_fOutputMin; }
  float GetOutputMax() const { return m_fOutputMax; }

  float GetValue() const override;
  void CollectSources(std::vector<InputSource*>& rSources) const override;
  QebPtr<QebScript::Datum> ToDatum() const override;
  void ReplaceSource(InputSource* pSource) override;
  bool PollSourceEvent(bool* pConnected, bool* pChanged, int32_t* pArgument) override;
  void CollectActionNames(const InputSource* pSource, std::vector<std::string>& rNames) const override;
  QebPtr<InputMapper> WithoutSources(const std::vector<const InputSource*>& rSources) override;

 private:
  QebPtr<InputMapper> m_pMapper;
  float m_fInputMin;
  float m_fInputMax;
  float m_fOutputMin;
  float m_fOutputMax;
};
