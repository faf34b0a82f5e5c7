// A node that stands in the world's scene graph for one entity of the match
// set-up (a creature, vehicle, mine, barrel, crate, sentry gun or magnet):
// it shows the entity's engine object, a mesh resource named by file name,
// at the node's place. It is not a trigger, does nothing in the runtime
// update, and cannot be copied (the runtime scene graph never takes one).
//
// Least form: the instance is built, scaled, placed (and follows the node in
// the update pass) and released, and the node reads and writes its keys;
// the editor's side (the delegate told of moves and removal, the icon and
// the red cross of an invalid node, the rebuild on a change of tier) is not
// built. GetLeastFormNote says so in the start-up log.
#pragma once

#include <string>

#include "common/worldsystem/WS_SGNodeBase.h"

class XResourceInstance;

class WS_RSGNodeEntity : public WS_SGNodeBase {
 public:
  WS_RSGNodeEntity();
  ~WS_RSGNodeEntity() override;

  // Refused: an entity node stands for one set-up entity only.
  XIDBase* Clone() const override;
  void Assign(const WS_RSGNodeEntity& other);
  void ResetToDefaults() override;
  // The base pass, then the instance follows the node; priority 20.
  void Update(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
              float fParentAngle) override;
  // Nothing: an entity plays no part in the runtime update.
  bool UpdateRuntime(const uint32_t* pParentFlags, bool bParentActive, const XMatrix4f& parentMatrix,
                     float fParentAngle) override;
  // The base keys, then "WS_RSGNodeEntity" with "m_Filename",
  // "m_QEBObjectScale" and "m_StringIdentifier"; in the editing modes the
  // instance is built at once.
  bool SerialiserIn(const Json::Value& value) override;
  bool SerialiserOut(Json::Value& value) const override;

  // Builds the instance of the named mesh in the render pass of the node's
  // tier, for a node of the world system's own scene graph only; the answer
  // is kept as the node's valid state.
  void PrepareRuntime();
  // Lets the instance go (one reference).
  void ReleaseInstance();

  const std::string& GetFilename() const { return m_Filename; }
  void SetFilename(const std::string& strFilename) { m_Filename = strFilename; }
  const std::string& GetStringIdentifier() const { return m_StringIdentifier; }
  void SetStringIdentifier(const std::string& strIdentifier) { m_StringIdentifier = strIdentifier; }
  const XVector3f& GetObjectScale() const { return m_QEBObjectScale; }
  void SetObjectScale(const XVector3f& scale) { m_QEBObjectScale = scale; }
  XResourceInstance* GetInstance() const { return m_pInstance; }
  bool IsValidState() const { return m_bValidState; }
  bool IsInstanceBuilt() const { return m_bInstanceBuilt; }

  // The render pass of a tier: the landscape layers' passes, the game's
  // foreground pass for any other tier.
  static const char* GetRuntimePassName(int32_t iTier);
  static const char* GetLeastFormNote();

 private:
  bool BuildInstance();
  void ApplyTransform();

  std::string m_StringIdentifier;
  std::string m_Filename;
  XVector3f m_QEBObjectScale{1.0f, 1.0f, 1.0f};
  XResourceInstance* m_pInstance = nullptr;  // one reference
  bool m_bValidState = true;
  bool m_bInstanceBuilt = false;
};
