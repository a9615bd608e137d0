/*
 * Fills the type registry with the animation and audio types of this kit, tying each class to the
 * string that content uses to name it. The function first runs the foundation, audio and animation
 * registrations, then adds the kit's own types, with the state behaviours last. A base that is
 * added here comes before the types that name it. The strings are separate from the class names,
 * so a class can be renamed without touching content as long as its string stays the same.
 */
#include "game/presentation/anim/register_presentation_anim.h"

#include "engine/animation/animation_events.h"
#include "engine/animation/register_animation.h"
#include "engine/animation/state_behaviour.h"
#include "engine/audio/register_audio.h"
#include "engine/core/type_registry.h"
#include "game/foundation/register_foundation.h"
#include "game/presentation/anim/AnimSpeedMovementSMBehavior.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/anim/AnimationPairRemapperSMBehavior.h"
#include "game/presentation/anim/Comment_SMBehavior.h"
#include "game/presentation/anim/DoubleAudioSource.h"
#include "game/presentation/anim/EventSender_SMBehavior.h"
#include "game/presentation/anim/LegacyAnimator_EventReceiver.h"
#include "game/presentation/anim/OnAbil_StateMachine_EnterExit.h"
#include "game/presentation/anim/ParamTweekerSMBehavior.h"
#include "game/presentation/anim/PitchVariation.h"
#include "game/presentation/anim/PlayerAnimEvents_Receiver.h"
#include "game/presentation/anim/RandomAudioScriptableObj.h"
#include "game/presentation/anim/RandomStringScriptableObject.h"
#include "game/presentation/anim/ResetBool_OnSM_EnterAndExit.h"
#include "game/presentation/anim/ResetBool_OnSM_Exit.h"
#include "game/presentation/anim/ResetBool_OnStateEnter_SMBehavior.h"
#include "game/presentation/anim/ResetInt_OnStateEnter_SMBehavior.h"
#include "game/presentation/anim/ResetInt_OnStateMachineExit.h"
#include "game/presentation/anim/RndFloatParamRoller_SMBehavior.h"
#include "game/presentation/anim/RndIntParamRoller_SMBehavior.h"
#include "game/presentation/anim/RndSpacedAudio_PlayerSMBehavior.h"
#include "game/presentation/anim/StateProgressObserver_SMBehavior.h"
#include "game/presentation/anim/ToggleBool_while_SM_Works.h"
#include "game/presentation/anim/UI_audio_player.h"

namespace hw {

void registerPresentationAnimTypes() {
  // registerPresentationTypes makes this same call, so a start-up that runs both functions reaches
  // it twice. Monobehoover, the base of several entries below, is not added in this function.
  registerFoundationTypes();  // the bases first
  engine::audio::registerAudioTypes();
  engine::animation::registerAnimationTypes();
  auto& r = engine::TypeRegistry::instance();
  using engine::animation::addEventOperation;
  using engine::animation::registerStateBehaviour;

  // Each name is paired with its number by hand, so a change to the enum has to be repeated here.
  // 0 means no variation, 1 to 3 are the 10 percent choices and 4 to 6 the 20 percent ones, each
  // group in the order up, down, both.
  r.addEnum(typeid(PitchVariation), "PitchVariation",
            {{"dont_variate", 0},
             {"variate_10_percent_up", 1},
             {"variate_10_percent_down", 2},
             {"variate_10_percent_up_down", 3},
             {"variate_20_percent_up", 4},
             {"variate_20_percent_down", 5},
             {"variate_20_percent_up_down", 6}});
  r.add<DoubleAudioSource, engine::Component>("DoubleAudioSource");
  // No base type is given for this entry and the next, unlike the components around them.
  r.add<RandomAudioScriptableObj>("RandomAudioScriptableObj");
  r.add<RandomStringScriptableObject>("RandomStringScriptableObject");
  // This class is abstract, since it leaves OnPointerDown and OnPointerUp pure virtual. Its entry
  // serves as the base that the button and toggle players name, so it stays above them.
  r.add<UI_audio_player, Monobehoover>("UI_audio_player");
  r.add<UI_audio_Button, UI_audio_player>("UI_audio_Button");
  r.add<UI_audio_Toggle, UI_audio_player>("UI_audio_Toggle");
  r.add<AnimateEvenWhenPaused, engine::Component>("AnimateEvenWhenPaused");

  r.add<AnimatorEvents_Receiver, Monobehoover>("AnimatorEvents_Receiver");
  // The returned entry is kept by reference because the two operations below are attached to it.
  auto& player = r.add<PlayerAnimEvents_Receiver, AnimatorEvents_Receiver>("PlayerAnimEvents_Receiver");
  AnimatorEvents_Receiver::addReceiverOperation(player, "On_Abil_VFX", &PlayerAnimEvents_Receiver::On_Abil_VFX);
  AnimatorEvents_Receiver::addReceiverOperation(player, "On_Abil_GearFade",
                                                &PlayerAnimEvents_Receiver::On_Abil_GearFade);

  auto& legacy = r.add<LegacyAnimator_EventReceiver, Monobehoover>("LegacyAnimator_EventReceiver");
  // Ten operations, Event_0 to Event_9, are each tied to the method with the same number. The
  // string and the method pointer are separate arguments, so check both when copying a line.
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_0", &LegacyAnimator_EventReceiver::Event_0);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_1", &LegacyAnimator_EventReceiver::Event_1);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_2", &LegacyAnimator_EventReceiver::Event_2);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_3", &LegacyAnimator_EventReceiver::Event_3);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_4", &LegacyAnimator_EventReceiver::Event_4);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_5", &LegacyAnimator_EventReceiver::Event_5);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_6", &LegacyAnimator_EventReceiver::Event_6);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_7", &LegacyAnimator_EventReceiver::Event_7);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_8", &LegacyAnimator_EventReceiver::Event_8);
  addEventOperation<LegacyAnimator_EventReceiver>(legacy, "Event_9", &LegacyAnimator_EventReceiver::Event_9);

  // State behaviours go through the animation module's helper instead of r.add, and each call
  // takes just the class and its name, with no base. A new behaviour needs its header included
  // above and a line here before content can name it.
  registerStateBehaviour<EventSender_SMBehavior>("EventSender_SMBehavior");
  registerStateBehaviour<OnAbil_StateMachine_EnterExit>("OnAbil_StateMachine_EnterExit");
  registerStateBehaviour<AnimationPairRemapperSMBehavior>("AnimationPairRemapperSMBehavior");
  registerStateBehaviour<ParamTweekerSMBehavior>("ParamTweekerSMBehavior");
  registerStateBehaviour<StateProgressObserver_SMBehavior>("StateProgressObserver_SMBehavior");
  registerStateBehaviour<AnimSpeedMovementSMBehavior>("AnimSpeedMovementSMBehavior");
  registerStateBehaviour<RndFloatParamRoller_SMBehavior>("RndFloatParamRoller_SMBehavior");
  registerStateBehaviour<RndIntParamRoller_SMBehavior>("RndIntParamRoller_SMBehavior");
  registerStateBehaviour<ToggleBool_while_SM_Works>("ToggleBool_while_SM_Works");
  registerStateBehaviour<ResetBool_OnSM_EnterAndExit>("ResetBool_OnSM_EnterAndExit");
  registerStateBehaviour<ResetBool_OnSM_Exit>("ResetBool_OnSM_Exit");
  registerStateBehaviour<ResetBool_OnStateEnter_SMBehavior>("ResetBool_OnStateEnter_SMBehavior");
  registerStateBehaviour<ResetInt_OnStateEnter_SMBehavior>("ResetInt_OnStateEnter_SMBehavior");
  registerStateBehaviour<ResetInt_OnStateMachineExit>("ResetInt_OnStateMachineExit");
  registerStateBehaviour<RndSpacedAudio_PlayerSMBehavior>("RndSpacedAudio_PlayerSMBehavior");
  registerStateBehaviour<Comment_SMBehavior>("Comment_SMBehavior");
}

}  // namespace hw
