/*
 * Enters the presentation components in the type registry, each under the string that content uses
 * for it. One function runs the foundation registration and then adds the types one after another.
 * The template arguments give the class and the base it is entered under, and that base may be a
 * more distant ancestor than the direct one. A new component needs its header included and a line
 * in this list.
 */
#include "game/presentation/register_presentation.h"

#include "engine/core/type_registry.h"
#include "game/foundation/register_foundation.h"
#include "game/presentation/AlienMove.h"
#include "game/presentation/AreaLightRectVisualizer.h"
#include "game/presentation/BetterRotationScript.h"
#include "game/presentation/BillBoard.h"
#include "game/presentation/BoxGizmoDraw.h"
#include "game/presentation/CameraProbes.h"
#include "game/presentation/CameraProbesSampler.h"
#include "game/presentation/DelaunayMesh_fromContent.h"
#include "game/presentation/DemoControllers.h"
#include "game/presentation/DetachMaterial_into_Scene.h"
#include "game/presentation/DisableMeshAtRuntime.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/DomeLightFilters.h"
#include "game/presentation/Draw_spotLightGizmo_inEditor.h"
#include "game/presentation/ExpensiveParticleVFX_Optimizer.h"
#include "game/presentation/FX_MoveAround.h"
#include "game/presentation/FireLightScript.h"
#include "game/presentation/InEditorSphereGizmo.h"
#include "game/presentation/BlobShadow.h"
#include "game/presentation/Light_Fade.h"
#include "game/presentation/Light_Particle_Trigger.h"
#include "game/presentation/Object_ActivateDeactivate.h"
#include "game/presentation/Object_CurveMover.h"
#include "game/presentation/Object_Destroy.h"
#include "game/presentation/Object_Rotate.h"
#include "game/presentation/Object_Translate.h"
#include "game/presentation/PDT_ScrollingUVs.h"
#include "game/presentation/PS_Leaves_OnHitGround.h"
#include "game/presentation/ParticleSystem_GameObjects_Cache.h"
#include "game/presentation/Particles_PlayStop.h"
#include "game/presentation/ReflectProbe_byCameraDist.h"
#include "game/presentation/ReflectionProbe.h"
#include "game/presentation/RotateMe.h"
#include "game/presentation/RotateObject.h"
#include "game/presentation/Rotating.h"
#include "game/presentation/SelfDestruct.h"
#include "game/presentation/SkyboxColorProbes_Sampler.h"
#include "game/presentation/Skybox_ColorProbes.h"
#include "game/presentation/SphereGizmoDraw.h"
#include "game/presentation/Transform_FaceCamera.h"
#include "game/presentation/lightScript.h"
#include "game/presentation/lightScriptLong.h"
#include "game/presentation/target_cross_spin.h"

namespace hw {

void registerPresentationTypes() {
  // Monobehoover and GameObject_Cache are named as bases below but are not added in this function,
  // so they have to be known before the adds start. registerPresentationAnimTypes makes the same
  // call.
  registerFoundationTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  r.add<DelaunayMesh, engine::Component>("DelaunayMesh");
  r.add<DelaunayMesh_fromContent, engine::Component>("DelaunayMesh_fromContent");
  r.add<CameraProbes, engine::Component>("CameraProbes");
  r.add<CameraProbesSampler, Monobehoover>("CameraProbesSampler");
  r.add<Skybox_ColorProbes, engine::Component>("Skybox_ColorProbes");
  r.add<SkyboxColorProbes_Sampler, Monobehoover>("SkyboxColorProbes_Sampler");
  r.add<ReflectionProbe, engine::Component>("ReflectionProbe");
  r.add<ReflectProbe_byCameraDist, engine::Component>("ReflectProbe_byCameraDist");
  using engine::Component;
  // The enum is entered as Space although the C++ type is RotationSpace, so content has to use the
  // shorter name. Self is 0 and World is 1; the pairs are written by hand and have to follow any
  // change to the enum.
  r.addEnum(typeid(RotationSpace), "Space", {{"Self", 0}, {"World", 1}});
  r.add<ExpensiveParticleVFX_Optimizer, Monobehoover>("ExpensiveParticleVFX_Optimizer");
  r.add<Dissolver, Component>("Dissolver");
  r.add<BlobShadow, Component>("BlobShadow");
  r.add<Particles_PlayStop, Component>("Particles_PlayStop");
  // The next entry, PS_Leaves_OnHitGround, names this type as its base, so keep the two lines in
  // this order.
  r.add<ParticleSystem_GameObjects_Cache, GameObject_Cache>("ParticleSystem_GameObjects_Cache");
  r.add<PS_Leaves_OnHitGround, ParticleSystem_GameObjects_Cache>("PS_Leaves_OnHitGround");
  r.add<Light_Fade, Component>("Light_Fade");
  r.add<Light_Particle_Trigger, Component>("Light_Particle_Trigger");
  // lightScript derives from CoreStepComponent, but its entry names the engine component as base,
  // just as its describeFields calls Component directly. The two variants after it name
  // lightScript, so they follow it.
  r.add<lightScript, Component>("lightScript");
  r.add<lightScriptLong, lightScript>("lightScriptLong");
  r.add<FireLightScript, lightScript>("FireLightScript");
  r.add<Rotating, Component>("Rotating");
  r.add<Object_Rotate, Component>("Object_Rotate");
  r.add<Object_Translate, Component>("Object_Translate");
  r.add<Object_ActivateDeactivate, Component>("Object_ActivateDeactivate");
  r.add<Object_Destroy, Component>("Object_Destroy");
  r.add<SelfDestruct, Component>("SelfDestruct");
  r.add<DisableMeshAtRuntime, Component>("DisableMeshAtRuntime");
  r.add<DetachMaterial_into_Scene, Component>("DetachMaterial_into_Scene");
  r.add<PDT_ScrollingUVs, Component>("PDT_ScrollingUVs");
  r.add<AlienMove, Component>("AlienMove");
  // Caster and PDT_AnimationSets have no header of their own name among the includes. They come in
  // through one of the others, so removing an include that looks unrelated can break these two
  // lines.
  r.add<Caster, Monobehoover>("Caster");
  r.add<PDT_AnimationSets, Monobehoover>("PDT_AnimationSets");
  r.add<BoxGizmoDraw, Component>("BoxGizmoDraw");
  // Entered under BoxGizmoDraw, so the box type has to stay ahead of it.
  r.add<SphereGizmoDraw, BoxGizmoDraw>("SphereGizmoDraw");
  r.add<Draw_spotLightGizmo_inEditor, Component>("Draw_spotLightGizmo_inEditor");
  r.add<InEditorSphereGizmo, Component>("InEditorSphereGizmo");
  r.add<AreaLightRectVisualizer, Component>("AreaLightRectVisualizer");
  r.add<DomeLightFilters, Component>("DomeLightFilters");
  r.add<FX_MoveAround, Component>("FX_MoveAround");
  r.add<Transform_FaceCamera, Component>("Transform_FaceCamera");
  r.add<BillBoard, Component>("BillBoard");
  // Another CoreStepComponent that is entered directly under the engine component, like
  // lightScript.
  r.add<target_cross_spin, Component>("target_cross_spin");
  r.add<RotateObject, Component>("RotateObject");
  r.add<RotateMe, Component>("RotateMe");
  r.add<BetterRotationScript, Component>("BetterRotationScript");
}

}  // namespace hw
