// A line of text placed in a level. It is a runtime trigger that answers no
// message: it carries the text, its visibility as loaded and the captured
// drawing through which the creature heads-up display shows it.
#pragma once

#include <string>

#include "common/worldsystem/WS_RSGNodeTrigger.h"

struct CXPrimitiveCaptureNode;

class WS_RSGNodeText : public WS_RSGNodeTrigger, public WS_IEventResponder {
 public:
  WS_RSGNodeText();
  ~WS_RSGNodeText() override;

  XIDBase* Clone() const override;
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;
  void ResetToDefaults() override;
  void ResetRuntime() override;
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  bool OnRTMessage(const RT_Message& message) override;

  // WS_IEventResponder: text nodes keep no responses.
  void AddResponse(uint32_t /*uMessageHash*/) override {}
  void RemoveResponse(uint32_t /*uMessageHash*/) override {}
  bool HasResponse(uint32_t /*uMessageHash*/) const override { return false; }

  void CopyNode(const WS_RSGNodeText& source);
  // Hands the capture back to the primitive system, which erases and frees
  // its rectangle, and
  // forgets it: true, or false without a primitive system. Without a
  // capture the value handed in is returned.
  bool ReleaseTextCapture(bool bResult);

  const std::string& GetText() const { return m_Text; }
  void SetText(const std::string& strText) { m_Text = strText; }
  bool IsInvisibleOnLoad() const { return m_bInvisibleOnLoad; }
  CXPrimitiveCaptureNode* GetTextCapture() const { return m_pTextCapture; }
  void SetTextCapture(CXPrimitiveCaptureNode* pCapture) { m_pTextCapture = pCapture; }

 private:
  void SetTextDefaults();

  std::string m_Text;
  bool m_bInvisibleOnLoad = false;
  CXPrimitiveCaptureNode* m_pTextCapture = nullptr;  // a node of the primitive system's capture tree
};
