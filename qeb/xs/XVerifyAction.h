// XVerifyAction writes a text report of authoring faults in a graph to an
// output stream: one object listed twice in a children list, two attributes
// of one kind in a shader, shapes without geometry or shader, skinned shapes
// without bones. It never changes the graph or stops the walk.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class IXSequentialStream;

class XVerifyAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XVerifyAction() override;
  // Without an output there is nowhere to report: E_FAIL.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetOutput(IXSequentialStream* pOutput);
  IXSequentialStream* GetOutput() const { return m_pOutput; }
  uint32_t GetCount0() const { return m_uCount0; }
  uint32_t GetCount1() const { return m_uCount1; }

  // Formats one report line (at most 1023 bytes) and writes it.
  void Report(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);

 private:
  IXSequentialStream* m_pOutput = nullptr;  // counted
  uint32_t m_uCount0 = 0;
  uint32_t m_uCount1 = 0;
};

void XS_RegisterVerifyMethods();
