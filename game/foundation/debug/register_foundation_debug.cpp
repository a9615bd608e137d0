/*
 * Adds the debug components to the shared type registry, each under its class name and with its
 * component base as the second template argument. The foundation types go in first, within the
 * same call, so a caller needs no separate step for them.
 */
#include "game/foundation/debug/register_foundation_debug.h"

#include "engine/core/type_registry.h"
#include "game/foundation/debug/CameraMotion_Debugger.h"
#include "game/foundation/debug/CommentBehavior.h"
#include "game/foundation/debug/CycleCamera.h"
#include "game/foundation/debug/DebugToggleEntities.h"
#include "game/foundation/debug/GameplayPage_RenderTextureMaker.h"
#include "game/foundation/debug/Notify_if_hasTriggerEvent.h"
#include "game/foundation/debug/OnWillRender.h"
#include "game/foundation/debug/SphericalRangeBeacon.h"
#include "game/foundation/debug/TestMoveForward.h"
#include "game/foundation/debug/Tmp_componentReferenceCheck.h"
#include "game/foundation/debug/raycastTest.h"
#include "game/foundation/register_foundation.h"

namespace hw {

void registerFoundationDebugTypes() {
  registerFoundationTypes();  // the bases first
  auto& r = engine::TypeRegistry::instance();
  r.add<Notify_if_hasTriggerEvent, engine::Component>("Notify_if_hasTriggerEvent");
  // Only the component base is named; the trigger listener and gizmo interfaces this class also
  // derives from are left out.
  r.add<SphericalRangeBeacon, engine::Component>("SphericalRangeBeacon");
  r.add<CycleCamera, engine::Component>("CycleCamera");
  r.add<DebugToggleEntities, engine::Component>("DebugToggleEntities");
  r.add<TestMoveForward, engine::Component>("TestMoveForward");
  r.add<Tmp_componentReferenceCheck, engine::Component>("Tmp_componentReferenceCheck");
  r.add<raycastTest, engine::Component>("raycastTest");
  r.add<CameraMotion_Debugger, engine::Component>("CameraMotion_Debugger");
  // The base here is Monobehoover, matching the class declaration. If a component's base class
  // changes, its second template argument has to change with it.
  r.add<GameplayPage_RenderTextureMaker, Monobehoover>("GameplayPage_RenderTextureMaker");
  r.add<OnWillRender, engine::Component>("OnWillRender");
  r.add<CommentBehavior, engine::Component>("CommentBehavior");
}

}  // namespace hw
