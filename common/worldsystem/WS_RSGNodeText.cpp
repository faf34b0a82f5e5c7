/*
 * Keeps a text node inert in play: its runtime update does no work, and a message reaches the
 * trigger base only for a registered response, of which this class has none. Loading and saving
 * run the trigger's part first and add the text to it. The visibility noted on load is what a
 * runtime reset puts back.
 */
#include "common/worldsystem/WS_RSGNodeText.h"

#include <json/json.h>

#include "common/worldsystem/WS_Json.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

WS_RSGNodeText::WS_RSGNodeText() { SetTextDefaults(); }

WS_RSGNodeText::~WS_RSGNodeText() = default;

void WS_RSGNodeText::SetTextDefaults() {
  m_Text.clear();
  m_Colour = {1.0f, 2.0f / 3.0f, 0.0f, 1.0f};
  m_bInvisibleOnLoad = false;
}

void WS_RSGNodeText::ResetToDefaults() {
  WS_RSGNodeTrigger::ResetToDefaults();
  SetTextDefaults();
}

void WS_RSGNodeText::ResetRuntime() {
  WS_RSGNodeTrigger::ResetRuntime();
  // Visibility may have changed during play, so the state noted at load is restored here.
  SetInvisible(m_bInvisibleOnLoad);
}

XIDBase* WS_RSGNodeText::Clone() const {
  auto* pNode = new WS_RSGNodeText();
  pNode->CopyNode(*this);
  return pNode;
}

// The captured drawing is left out, so a copy never hands back a capture that belongs to its
// source.
void WS_RSGNodeText::CopyNode(const WS_RSGNodeText& source) {
  if (&source == this) return;
  CopyTrigger(source);
  m_Text = source.m_Text;
  m_Colour = source.m_Colour;
  m_bInvisibleOnLoad = source.m_bInvisibleOnLoad;
}

bool WS_RSGNodeText::UpdateRuntime(const uint32_t* /*pParentFlags*/, bool /*bParentActive*/,
                                   const XMatrix4f& /*parentMatrix*/, float /*fParentAngle*/) {
  return true;
}

bool WS_RSGNodeText::OnRTMessage(const RT_Message& message) {
  if (HasResponse(message.m_uNameHash)) WS_RSGNodeTrigger::OnRTMessage(message);
  return true;
}

bool WS_RSGNodeText::ReleaseTextCapture(bool bResult) {
  if (!m_pTextCapture) return bResult;
  CXPrimitiveCaptureNode* pCapture = m_pTextCapture;
  // Forgotten before the manager is looked up, so a second call finds no capture even when this
  // one returns false.
  m_pTextCapture = nullptr;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (!pRenderManager) return false;
  pRenderManager->GetPrimitiveSystem().DrawCapture(pCapture);
  return true;
}

bool WS_RSGNodeText::SerialiserIn(const Json::Value& value) {
  if (!WS_RSGNodeTrigger::SerialiserIn(value)) return false;
  const Json::Value& text = WS_Json::Member(value, "WS_RSGNodeText");
  if (WS_Json::Has(text, "m_Text")) {
    m_Text = WS_Json::GetString(text, "m_Text", "");
    // Taken after the base has read its keys; without an m_Text key both fields keep their values.
    m_bInvisibleOnLoad = m_bInvisible;
  }
  return true;
}

bool WS_RSGNodeText::SerialiserOut(Json::Value& value) const {
  if (!WS_RSGNodeTrigger::SerialiserOut(value)) return false;
  value["WS_RSGNodeText"]["m_Text"] = m_Text;
  return true;
}
