// A node that stands in the world's scene graph for one entity of the match
// set-up (a creature, vehicle, mine, barrel, crate, sentry gun or magnet):
// it shows the entity's engine object, a mesh resource named by file name,
// at the node's place, and in the editor an icon (with a red cross while
// the object could not be built). Every move of the node and its removal
// go to a delegate, the editor's item of the entity, which keeps the
// set-up's coordinates in step. It is not a trigger, does nothing in the
// runtime update, and cannot be copied (the runtime scene graph never
// takes one).
#pragma once

#include <string>

#include "common/worldsystem/IWS_RSGEntityDelegate.h"
#include "common/worldsystem/WS_SGNodeBase.h"

class WSRM_Texture;
class XResourceInstance;

class WS_RSGNodeEntity : public WS_SGNodeBase {
 public:
  WS_RSGNodeEntity();
  // Refused like Clone: the copy is a node of defaults.
  WS_RSGNodeEntity(const WS_RSGNodeEntity& other);
  WS_RSGNodeEntity& operator=(const WS_RSGNodeEntity&) = delete;
  // Tells the delegate of the removal, then lets the instance go.
  ~WS_RSGNodeEntity() override;

  // Refused: an entity node stands for one set-up entity only.
  XIDBase* Clone() const override;
  virtual void Assign(const WS_RSGNodeEntity& other);
  // Lets go of the delegate (without telling it) and the instance first.
  void ResetToDefaults() override;

  // A move to another 2-D place: the node's translation becomes (x, y, 0)
  // and the delegate hears of it. The same place changes nothing and
  // tells nothing; the third coordinate of a point is not used.
  using WS_SGNodeBase::SetPosition2D;
  void SetPosition2D(float x, float y) override;
  void SetPosition3D(const XVector3f& position) override;
  // An existing instance is built again in the new tier's layer.
  void SetTier(int32_t iTier) override;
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

  // The editor's view: the icon in the tier's layer (loaded on the first
  // call, which draws nothing), with a red cross over the node while its
  // object could not be built.
  bool Render() override;
  // The icon in the colour (the silhouette pick's key), on the overlay at
  // depth 0 or in the tier's layer; the children too with bRecurse.
  bool RenderWithColour(const WS_Colour& colour, bool bToOverlayLayer, bool bRecurse) override;

  IWS_RSGEntityDelegate* GetDelegate() const { return m_pDelegate; }
  void SetDelegate(IWS_RSGEntityDelegate* pDelegate) { m_pDelegate = pDelegate; }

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

 private:
  bool BuildInstance();
  void ApplyTransform();

  std::string m_StringIdentifier;
  IWS_RSGEntityDelegate* m_pDelegate = nullptr;  // not owned
  std::string m_Filename;
  WSRM_Texture* m_pIconResource = nullptr;  // not owned; looked up on the first Render
  XVector3f m_QEBObjectScale{1.0f, 1.0f, 1.0f};
  XResourceInstance* m_pInstance = nullptr;  // one reference
  bool m_bValidState = true;
  bool m_bInstanceBuilt = false;
};
