/*
 * Defines the XS unit object and brings the unit's classes and action methods into the engine. One
 * constant table of class record addresses serves both functions: XS_RegisterClasses walks it to
 * register the records, and XS_GetClassList shows it to callers that want to read it. Registration
 * runs in fixed phases: class records, then the lists that bind methods to actions, then one
 * distribution of those lists, then the notice to XActionClass, and the state manager last. A new
 * class needs a line in the table; a new action with bound methods needs its register call ahead
 * of the distribution.
 */
#include "qeb/xs/XSUnit.h"

#include <iterator>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XStringTable.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XExportAttribute.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XGraphFilter.h"
#include "qeb/xs/XGraphFilterContext.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XMultiIndexSetAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XDrawAction.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XExtractGeometryAction.h"
#include "qeb/xs/XFlattenAction.h"
#include "qeb/xs/XCompareGraphsAction.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XStateManager.h"
#include "qeb/xs/XUpdateAction.h"
#include "qeb/xs/XVerifyAction.h"
#include "qeb/xs/XCalculateMipMapsAction.h"
#include "qeb/xs/XCustomizeTexturesAction.h"
#include "qeb/xs/XInitTransparencyAction.h"
#include "qeb/xs/XOptimizeAttributesAction.h"
#include "qeb/xs/XOptimizeTexturesAction.h"
#include "qeb/xs/XSetShaderAttributeAction.h"
#include "qeb/xs/XUpdateTransparencyAction.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTgaLoader.h"
#include "qeb/xs/XVertexDataSet.h"
#include "qeb/xs/XConstantBuffer.h"
#include "qeb/xs/XCustomShader.h"
#include "qeb/xs/XLevelData.h"
#include "qeb/xs/XLight.h"
#include "qeb/xs/XLineSet.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XShaderLibrary.h"
#include "qeb/xs/XSkin.h"

// The single definition of the object that the header declares extern. Class infos point at it, as
// those of XScene and XSearchAction do, and they take just its address. An address is fixed before
// the object itself is initialised, so those infos can be built whatever order the program
// initialises its source files in.
QEB_DEFINE_AUTOINIT_UNIT(g_XSUnit, "XS", UNITID_XS, 1);

namespace {

// The library's classes in its registration order. A class of the library
// that is not built yet has no line; the others keep their relative order.
QebClass* const kXSClasses[] = {
    &XOglTextureMap::c_class,
    &XTextureMap::c_class,
    &XMultiTextureStage::c_class,
    &XGenericTextureGen::c_class,
    &XTexturePlacement2DParameters::c_class,
    &XTexturePlacement2D::c_class,
    &XTextureMatrix::c_class,
    &XTextureGen::c_class,
    &XTextureStage::c_class,
    &XPalette::c_class,
    &XImage::c_class,
    &XBlendModeGL::c_class,
    &XPolygonOffset::c_class,
    &XLightingEnable::c_class,
    &XFillMode::c_class,
    &XCullFace::c_class,
    &XShadeMode::c_class,
    &XDepthTest::c_class,
    &XZBufferWriteEnable::c_class,
    &XStencilTest::c_class,
    &XDrawMask::c_class,
    &XIgnoreVertexAlpha::c_class,
    &XPerPixelAlphaBlend::c_class,
    &XAlphaTest::c_class,
    &XMaterial::c_class,
    &XAttribute::c_class,
    &XStringTable::c_class,
    &XMultiTexFont::c_class,
    &XMultiTexFontPage::c_class,
    &XTexFont::c_class,
    &XMultiTexShader::c_class,
    &XMultiShader::c_class,
    &XSimpleShader::c_class,
    &XShader::c_class,
    &XShape::c_class,
    &XParameterChunk::c_class,
    &XCore::c_class,
    &XGroup::c_class,
    &XInteriorNode::c_class,
    &XNode::c_class,
    &XExternalReference::c_class,
    &XContainerSelector::c_class,
    &XMultiPageSpriteSet::c_class,
    &XPlaneAlignedSpriteSet::c_class,
    &XBillboardSpriteSet::c_class,
    &XDepthSpriteSet::c_class,
    &XSpriteSet::c_class,
    &XSceneCamera::c_class,
    &XRenderSetTarget::c_class,
    &XRenderCopy::c_class,
    &XProxy::c_class,
    &XSkeleton::c_class,
    &XBone::c_class,
    &XSkinShape::c_class,
    &XSkin::c_class,
    &XPaletteWeightSet::c_class,
    &XWeightSet::c_class,
    &XNgcSkinCoordSet::c_class,
    &XPS2SkinnedTriStripSet::c_class,
    &XPS2SkinnedTriSet::c_class,
    &XPlatformSelector::c_class,
    &XBinModifier::c_class,
    &XBinSelector::c_class,
    &XProjectionMatrixEntry::c_class,
    &XMatrixEntry::c_class,
    &XUnfilteredDisplayList::c_class,
    &XDisplayList::c_class,
    &XDetailSwitch::c_class,
    &XDetail::c_class,
    &XTraversalMask::c_class,
    &XViewPlaneAlignTransform::c_class,
    &XJointTransform::c_class,
    &XPivotTransform::c_class,
    &XTransform::c_class,
    &XQuatTransform::c_class,
    &XMatrix::c_class,
    &XChildSelector::c_class,
    &XSwitch::c_class,
    &XMultiIndexSet::c_class,
    &XIndexSet8::c_class,
    &XIndexSet::c_class,
    &XIndexArray::c_class,
    &XTexCoord4sSet::c_class,
    &XTexCoord2sSet::c_class,
    &XTexCoord3fSet::c_class,
    &XTexCoord2fSet::c_class,
    &XMultiTexCoordSet::c_class,
    &XConstColorSet::c_class,
    &XColor4444Set::c_class,
    &XColor4ubSet::c_class,
    &XColor4fSet::c_class,
    &XNormal4bSet::c_class,
    &XNormal4fSet::c_class,
    &XNormal3bSet::c_class,
    &XNormal3fSet::c_class,
    &XNormal3sSet_1uScale::c_class,
    &XNormal3sSet::c_class,
    &XCoord4fSet::c_class,
    &XCoord3sSet_1uScale::c_class,
    &XCoord3sSet_4fScale::c_class,
    &XCoord3sSet::c_class,
    &XCoord3fSet::c_class,
    &XTexCoordSet::c_class,
    &XColorSet::c_class,
    &XNormalSet::c_class,
    &XCoordSet::c_class,
    &XVertexDataSet::c_class,
    &XIndexedTriangleFanSet::c_class,
    &XIndexedTriangleStripSet::c_class,
    &XIndexedQuadSet::c_class,
    &XIndexedTriangleSet::c_class,
    &XIndexedGeoSet::c_class,
    &XTriangleFanSet::c_class,
    &XTriangleStripSet::c_class,
    &XQuadSet::c_class,
    &XTriangleSet::c_class,
    &XLineStipple::c_class,
    &XLineWidth::c_class,
    &XLineSet::c_class,
    &XLineStripSet::c_class,
    &XIndexedLineSet::c_class,
    &XIndexedLineStripSet::c_class,
    &XGeoSet::c_class,
    &XScreenText::c_class,
    &XParticleSet::c_class,
    &XGeometry::c_class,
    &XUpdateTransparencyAction::c_class,
    &XTgaLoader::c_class,
    &XSetShaderAttributeAction::c_class,
    &XSearchAction::c_class,
    &XScene::c_class,
    &XResourceManager::c_class,
    &XOptimizeTexturesAction::c_class,
    &XOptimizeAttributesAction::c_class,
    &XMultiIndexSetAction::c_class,
    &XInitTransparencyAction::c_class,
    &XGraphSet::c_class,
    &XGraphFilter::c_class,
    &XGraphFilterContext::c_class,
    &XDrawAction::c_class,
    &XCullSortAction::c_class,
    &XCloneAction::c_class,
    &XBoundAction::c_class,
    &XCamera::c_class,
    &XInterleavedGeoSet::c_class,
    &XScreenCopy::c_class,
    &XUpdateDetailCentersAction::c_class,
    &XCoord4psSet::c_class,
    &XCoord4sSet::c_class,
    &XCoord3psSet::c_class,
    &XBlurEffect::c_class,
    &XBloomShape::c_class,
    &XFocusBlurShape::c_class,
    &XExportAttributeInt::c_class,
    &XExportAttribute::c_class,
    &XQebInfoNode::c_class,
    &XExportAttributeString::c_class,
    &XExportAttributeFloat::c_class,
    &XExportAttributeBool::c_class,
    &XSceneFunc::c_class,
    &XCompareGraphsAction::c_class,
    &XVerifyAction::c_class,
    &XUpdateAction::c_class,
    &XGatherSceneAction::c_class,
    &XCustomizeTexturesAction::c_class,
    &XCalculateMipMapsAction::c_class,
    &XFog::c_class,
    &XCloudShader::c_class,
    &XWaterShader::c_class,
    &XEnvironmentMapShader::c_class,
    &XCubeTextureMap::c_class,
    &XTextureSpherical::c_class,
    &XImage3D::c_class,
    &XRampoExportedData::c_class,
    &XFlattenAction::c_class,
    &XLightGrid::c_class,
    &XPositionData::c_class,
    &XVisibilityData::c_class,
    &XVisibilityDataItem::c_class,
    &XRegionData::c_class,
    &XCollisionData::c_class,
    &XCollisionGeometry::c_class,
    &XPathFinderData::c_class,
    &XTreeCullNode::c_class,
    &XBox2D::c_class,
    &XBox2DCircle::c_class,
    &XLightScope::c_class,
    &XD3dSpotLight::c_class,
    &XOglSpotLight::c_class,
    &XSpotLight::c_class,
    &XOglShadowSpotLight::c_class,
    &XPointLight::c_class,
    &XDirectionalLight::c_class,
    &XLight::c_class,
    &XDetailObjectsData::c_class,
    &XSceneryEffectData::c_class,
    &XTriggerBox::c_class,
    &XBoundBoxGroup::c_class,
    &XLightmapShader::c_class,
    &XSlTextureMap::c_class,
    &XNamedAttribute::c_class,
    &XSlGeoSet::c_class,
    &XSLCubeTexture::c_class,
    &XSlProg::c_class,
    &XSlCgProg::c_class,
    &XSlGeomProg::c_class,
    &XSlFragProg::c_class,
    &XSlVertProg::c_class,
    &XSlShader::c_class,
    &XSlShaderInstance::c_class,
    &XSlShadowMap::c_class,
    &XDataMatrix4f::c_class,
    &XData::c_class,
    &XDataVector4f::c_class,
    &XDataFloat::c_class,
    &XDataMatrixHandles::c_class,
    &XViewMatrixEntry::c_class,
    &XUniformInstance::c_class,
    &XUniformLightData::c_class,
    &XUniformVector4f::c_class,
    &XUniformTime::c_class,
    &XUniformFloat::c_class,
    &XUniformMatrixArray::c_class,
    &XUniformMatrix4f::c_class,
    &XUniformViewMatrixInverse::c_class,
    &XUniformWorldViewProjectionMatrix::c_class,
    &XUniformWorldViewMatrix::c_class,
    &XUniform::c_class,
    &XSlProxyTexture::c_class,
    &XSlSkinnedVertProg::c_class,
    &XShaderLibraryFolder::c_class,
    &XPsShaderLibraryRedirect::c_class,
    &XPsShaderLibraryShader::c_class,
    &XShaderLibraryRedirect::c_class,
    &XShaderLibraryShader::c_class,
    &XShaderLibraryNode::c_class,
    &XShaderProgLibraryFolder::c_class,
    &XShaderProgLibraryReference::c_class,
    &XPsProgReference::c_class,
    &XPsSkinShape::c_class,
    &XPsShape::c_class,
    &XPsGeoSet::c_class,
    &XPsVertexDataSet::c_class,
    &XPsShaderInstance::c_class,
    &XPsShaderPrototype::c_class,
    &XPsFragProg::c_class,
    &XPsSkinnedVertProg::c_class,
    &XPsVertProg::c_class,
    &XPsProg::c_class,
    &XPsProxyTexture::c_class,
    &XPsTextureReference::c_class,
    &XRenderCanvas::c_class,
    &XPfxEffectBase::c_class,
    &XPfxEmitterBase::c_class,
    &XPfxModuleBase::c_class,
    &XTangent4bSet::c_class,
    &XTangent4fSet::c_class,
    &XBinormal4bSet::c_class,
    &XBinormal4fSet::c_class,
    &XTangent3bSet::c_class,
    &XTangent3fSet::c_class,
    &XBinormal3bSet::c_class,
    &XBinormal3fSet::c_class,
    &XTangent3sSet::c_class,
    &XBinormal3sSet::c_class,
    &XTangentSet::c_class,
    &XBinormalSet::c_class,
    &XConservativeCloneAction::c_class,
    &XFullScreenQuad::c_class,
    &XPsMultiGeoSet::c_class,
    &XPsMultiShape::c_class,
    &XPsGeoBatch::c_class,
    &XUniformGameTime::c_class,
    &XPsMultiTexFont::c_class,
    &XPsMultiTexFontPage::c_class,
    &XPsTexFont::c_class,
    &XUniformTextureSize::c_class,
    &XUniformVector2f::c_class,
    &XUniformShadowMatrix::c_class,
    &XPsPreCompiledFragProg::c_class,
    &XPsPreCompiledSkinnedVertProg::c_class,
    &XPsPreCompiledVertProg::c_class,
    &XPsPreCompiledProg::c_class,
    &XUniformProxy::c_class,
    &XPsLight::c_class,
    &XUniformViewMatrix::c_class,
    &XSkeletonRoot::c_class,
    &XPsPreCompiledGeoProg::c_class,
    &XPsPreCompiledExportProg::c_class,
    &XPsGeoProg::c_class,
    &XPsExportProg::c_class,
    &XConstantBuffer::c_class,
    &XUniformWorldSpaceDims::c_class,
    &XUniformDRMarker::c_class,
    &XPsParticleSet::c_class,
    &XPsTextureReferenceSet::c_class,
    &XPSShaderSource::c_class,
    &XDRBloodSet::c_class,
    &XDRLightOverdrawSet::c_class,
    &XDRLightSet::c_class,
    &XLandscapeGeomSet::c_class,
    &XDamageGeomSet::c_class,
    &XWaterGeomSet::c_class,
    &XFullPivotTransform::c_class,
    &XGirderGeomSet::c_class,
};

}  // namespace

// Hands out the table itself, not a copy: the pointer stays good for the life of the program, the
// caller must not free it, and the const element type keeps callers from replacing entries.
// pppClasses is written without a check, so it must not be null. The table does not depend on
// registration and can be read before XS_RegisterClasses has run. XExtractGeometryAction is not
// among the entries, because XS_RegisterClasses adds it outside the table.
uint32_t XS_GetClassList(QebClass* const** pppClasses) {
  *pppClasses = kXSClasses;
  // std::size takes the count from the array type at compile time, so adding or removing a class
  // line changes the result with no separate constant to keep in step. Valid indices run from 0,
  // which is XOglTextureMap, to the count less one, which is XGirderGeomSet.
  return static_cast<uint32_t>(std::size(kXSClasses));
}

// Brings the unit up in one call, in steps that build on each other, so the order of the blocks
// matters as much as their content. The function returns nothing, so a step that fails is not
// reported to the caller through it. It keeps no flag of its own either: a second call hands each
// class record to the manager again, while XS_RegisterSearchMethods, which does carry a flag, does
// nothing the second time.
void XS_RegisterClasses() {
  // The walk goes front to back, so a class's place in the table is its place in the sequence the
  // manager receives: XOglTextureMap first, XGirderGeomSet at the end of the loop,
  // XExtractGeometryAction after it. Moving a line therefore changes the sequence for whatever is
  // derived from it; a new line should leave the relative order of the others as it is.
  for (QebClass* pClass : kXSClasses) QebClassManager::RegisterClass(pClass);
  // The library's one class outside its list: the geometry extraction that
  // the content tools create by class id.
  QebClassManager::RegisterClass(&XExtractGeometryAction::c_class);
  // The binding lists are placed at once: action tables built before the
  // engine's own distribution would otherwise miss them.
  XS_RegisterActionMethods();
  // This call puts a table of methods on the registry and does no more. The table pairs the class
  // id of the search action with one function for each kind of object it handles, such as nodes,
  // shapes, skins and shader instances. Matching those pairs to classes is left to the
  // distribution below, which is why the order among these register calls matters less than their
  // all standing above it.
  XS_RegisterSearchMethods();
  XS_RegisterBoundMethods();
  XS_RegisterDrawMethods();
  XS_RegisterCullSortMethods();
  XS_RegisterUpdateMethods();
  XS_RegisterCloneMethods();
  XS_RegisterFlattenMethods();
  // The bindings for the action class that was registered on its own above. Standing outside the
  // table does not exempt it from this group: its methods have to be on the registry before the
  // distribution like those of the other actions.
  XS_RegisterExtractGeometryMethods();
  XS_RegisterVerifyMethods();
  XS_RegisterGatherMethods();
  XS_RegisterCompareMethods();
  XS_RegisterUpdateTransparencyMethods();
  XS_RegisterInitTransparencyMethods();
  XS_RegisterSetShaderAttributeMethods();
  XS_RegisterOptimizeAttributesMethods();
  XS_RegisterCustomizeTexturesMethods();
  XS_RegisterCalculateMipMapsMethods();
  XS_RegisterMultiIndexMethods();
  // One pass serves all the lists, so it has to stand below the last register call. A list
  // registered after this line has no part in the pass, and its methods would wait for some later
  // distribution. It also stands below the class loop, so the records of the unit are already with
  // the class manager when class ids in the lists are looked at.
  ComponentRegistry::Distribute();
  // Comes after both the records and the lists, so that whatever XActionClass works out from the
  // container classes is worked out from the full set. Placed above the loop, it would announce a
  // change that has not happened yet, and the classes added afterwards would go unannounced by
  // this function.
  XActionClass::OnContainerClassesChanged();
  // Attribute ids follow the order in which the attribute classes initialise.
  XStateManagerSingleton::CreateInstance();
}
