// The instance of a custom resource: a root group "Instance-C-<id>" that
// shows the descriptor's custom object (or, when the descriptor asks for
// it, a copy of its own) and stands in the layers it was created for. The
// game's instance and release callbacks see it being made and released; it
// takes no part in the update pass on its own.
#pragma once

#include <cstdint>

#include "qeb/xrm/XGraphBasedInstance.h"

class XNode;

class XCustomInstance : public XGraphBasedInstance {
 public:
  XCustomInstance();
  ~XCustomInstance() override;

  static constexpr int32_t GetStaticResourceType() { return kRDT_Custom; }
  int32_t GetResourceType() const override { return kRDT_Custom; }
  const char* GetTypeName() const override { return "XCustomInstance"; }
  // Builds the root group with the custom object (or its copy) below it and
  // joins the recorded layers.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                     bool bRealtime) override;
  // Nothing to step: 0.
  HRESULT Update(float fStep) override;
  uint8_t GetSectionId() const override;
  HRESULT FreeToPool() override;

  // The root group's only child, or null ("uNumChildren == 1" when it has
  // several: the first is answered). No reference is added.
  XNode* GetCustomNode() const;
  // Replaces every child of the root group by the node; 0.
  HRESULT SetCustomNode(XNode* pNode);
  bool OwnsCopy() const { return m_bOwnsCopy != 0; }

  // The custom instance an instance callback was handed, or null when the
  // callback was given something else (a descriptor, as a load-time
  // callback is, or an instance of another kind).
  static XCustomInstance* FromCallbackTarget(IXUnknown* pTarget);

  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static uint32_t GetInitialisedCount() { return c_uInitialised; }

 protected:
  HRESULT OnFinalRelease() override;

 private:
  uint8_t m_bOwnsCopy = 0;
  static inline uint32_t c_uConstructed = 0;
  static inline uint32_t c_uInitialised = 0;
};
