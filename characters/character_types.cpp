/*
 * Ties the text names used by scene files and content bundles to the C++ character components,
 * their data members and the methods content may call. registerCharacterTypes fans out to group
 * functions, each of which opens a builder per type and chains fields and operations onto it.
 * Types that share a walker base go through two templates, so their common names are written once.
 * Animator state behaviours take a separate path, registerCharacterBehaviours, because they belong
 * to a runtime and not to the type registry. The strings are the contract with content: a C++
 * member can be renamed freely as long as its string stays the same.
 */
#include "characters/character_types.h"

#include "characters/action_buttons.h"
#include "characters/anger_meter.h"
#include "characters/animation_utilities.h"
#include "characters/dino_family.h"
#include "characters/fairy.h"
#include "characters/falling_pieces.h"
#include "characters/skin_components.h"
#include "characters/steering.h"
#include "characters/tap_counters.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/type_registry.h"

namespace {

/// The state behaviour of a shrinking state: it only marks the state.
struct mengecil : engine::AnimatorStateBehaviour {};

// Names are matched to members one by one here, so a member added to a component stays out of
// content's reach until it gets its own line in the chain.
void registerSkinTypes(engine::TypeRegistry& r) {
    r.type<changTexture>("changTexture")
        .field("anim", &changTexture::anim)
        .field("rend", &changTexture::rend)
        .field("texturehello", &changTexture::texturehello)
        .field("texturebtn", &changTexture::texturebtn)
        .field("particlenya", &changTexture::particlenya)
        .field("aS", &changTexture::aS)
        .field("pil", &changTexture::pil)
        .operation("SpinAct", &changTexture::SpinAct)
        .operation("playaudio", &changTexture::playaudio)
        .operation("startEffect", &changTexture::startEffect)
        .operation("stopEffect", &changTexture::stopEffect);
    // No operations are listed, so content can configure this component but has no method of it to
    // call by name.
    r.type<texturebrachio>("texturebrachio")
        .field("Ob", &texturebrachio::Ob)
        .field("skel", &texturebrachio::skel)
        .field("Textured", &texturebrachio::Textured);
    r.type<zebraColor>("zebraColor")
        .field("zebraText", &zebraColor::zebraText)
        .field("Speed", &zebraColor::Speed)
        .field("speed2", &zebraColor::speed2);
    // `activeObj` and `mattinObj` are registered again by several types below. The names don't
    // clash, because each operation is added to the builder of its own type.
    r.type<autoFill>("autoFill")
        .field("TouchBoolean", &autoFill::TouchBoolean)
        .field("timing", &autoFill::timing)
        .field("anim", &autoFill::anim)
        .field("particles", &autoFill::particles)
        .field("openingState", &autoFill::openingState)
        .operation("activeObj", &autoFill::activeObj)
        .operation("mattinObj", &autoFill::mattinObj);
}

// Objects and particles switched on and off by buttons and animation events.
void registerSwitchTypes(engine::TypeRegistry& r) {
    // `laser` is a single reference here and a list in playAnim. The operations differ to match:
    // these two take no argument, those of playAnim take an index.
    r.type<activeObject>("activeObject")
        .field("laser", &activeObject::laser)
        .operation("activeObj", &activeObject::activeObj)
        .operation("mattinObj", &activeObject::mattinObj);
    // Both operations take an int, so the caller has to supply the index of the `laser` element to
    // switch. An index that isn't there does nothing.
    r.type<playAnim>("playAnim")
        .field("laser", &playAnim::laser)
        .operation("activeObj", &playAnim::activeObj)
        .operation("mattinObj", &playAnim::mattinObj);
    // Has the same shape as playAnim, but the list is registered as `GO`. Content written for one
    // type therefore doesn't fit the other without renaming the field.
    r.type<globalActiveObject>("globalActiveObject")
        .field("GO", &globalActiveObject::GO)
        .operation("activeObj", &globalActiveObject::activeObj)
        .operation("mattinObj", &globalActiveObject::mattinObj);
    // These operation names have a lower-case `o`, unlike `activeObj` in the types above. They
    // take no index because they act on the whole `obj` list.
    r.type<activeParticle>("activeParticle")
        .field("obj", &activeParticle::obj)
        .operation("activeobj", &activeParticle::activeobj)
        .operation("deactiveobj", &activeParticle::deactiveobj);
    // Unlike activeParticle, this one switches a single element of its list, chosen by the int
    // passed to the operation.
    r.type<showhideparticle>("showhideparticle")
        .field("objpar", &showhideparticle::objpar)
        .operation("showparticle", &showhideparticle::showparticle)
        .operation("hideparticle", &showhideparticle::hideparticle);
    r.type<iron>("iron")
        .field("ParcR", &iron::ParcR)
        .field("ParcL", &iron::ParcL)
        .operation("aktip", &iron::aktip)
        .operation("nonaktip", &iron::nonaktip);
}

// Outfits and sprites a character changes into.
void registerOutfitTypes(engine::TypeRegistry& r) {
    // The clothes are offered as two operations without arguments; the indexed `cloth` behind them
    // is private and stays unregistered. The `text` field is a list of textures, not of strings.
    r.type<annaChangeCloth>("annaChangeCloth")
        .field("mat", &annaChangeCloth::mat)
        .field("text", &annaChangeCloth::text)
        .field("par", &annaChangeCloth::par)
        .operation("changeCloth1", &annaChangeCloth::changeCloth1)
        .operation("changeCloth2", &annaChangeCloth::changeCloth2)
        .operation("playParticle", &annaChangeCloth::playParticle)
        .operation("hiddenPar", &annaChangeCloth::hiddenPar);
    // `push` takes the image to change as its argument, so a caller has to pass one. Content that
    // can't bind a button to an operation by name fills the `button` field instead, and leaves it
    // empty otherwise.
    r.type<gantiAnimasi>("gantiAnimasi")
        .field("astronot", &gantiAnimasi::astronot)
        .field("sprt", &gantiAnimasi::sprt)
        .field("anims", &gantiAnimasi::anims)
        .field("button", &gantiAnimasi::button)
        .operation("push", &gantiAnimasi::push)
        .operation("activeObj", &gantiAnimasi::activeObj);
}

// Balloons, candles and the effects of a character's moves.
void registerEffectTypes(engine::TypeRegistry& r) {
    // The four objects are separate named fields and not a list, so content can leave out a single
    // one without shifting the others.
    r.type<animatePlay>("animatePlay")
        .field("baloon", &animatePlay::baloon)
        .field("lilin", &animatePlay::lilin)
        .field("numberobj", &animatePlay::numberobj)
        .field("particleobj", &animatePlay::particleobj)
        .operation("onObject", &animatePlay::onObject)
        .operation("offObject", &animatePlay::offObject);
    // The hands are registered as transforms, while `particle` is a scene object. The private
    // `burst` takes a hand as its argument and is left out, so content goes through the four named
    // moves.
    r.type<effect>("effect")
        .field("particle", &effect::particle)
        .field("leftHand", &effect::leftHand)
        .field("rightHand", &effect::rightHand)
        .operation("roar", &effect::roar)
        .operation("hitt", &effect::hitt)
        .operation("leftEfect", &effect::leftEfect)
        .operation("rightEfect", &effect::rightEfect);
}

// Sound, lights, slow motion and the walls a character breaks.
void registerSceneryTypes(engine::TypeRegistry& r) {
    // Whether a clip loops is chosen by the operation called, not by a field. Both operations take
    // the index of the clip in `ac`.
    r.type<playaudioidle>("playaudioidle")
        .field("asc", &playaudioidle::asc)
        .field("ac", &playaudioidle::ac)
        .operation("playaudio", &playaudioidle::playaudio)
        .operation("playaudioloop", &playaudioidle::playaudioloop);
    // Has no fields to configure: which source is meant follows from the operation chosen.
    r.type<playloopAudio>("playloopAudio")
        .operation("playthisaudio", &playloopAudio::playthisaudio)
        .operation("playchildaudio", &playloopAudio::playchildaudio)
        .operation("playparentaudio", &playloopAudio::playparentaudio);
    // No operation is needed to start the blinking, since onEnable does it. The private step
    // counter isn't a field, so content can't set the phase.
    r.type<blinkingYettiLamp>("blinkingYettiLamp").field("mat", &blinkingYettiLamp::mat);
    r.type<blinkinglight>("blinkinglight")
        .field("light1", &blinkinglight::light1)
        .field("light2", &blinkinglight::light2);
    // `resizefcn` is the one entry point for content. The shrinking flag stays private and is
    // readable from C++ through shrinking().
    r.type<tbmengecil>("tbmengecil").operation("resizefcn", &tbmengecil::resizefcn);
    // Registered by name alone. Its work hangs on the onFrame override, which the engine calls, so
    // there is nothing to configure or call.
    r.type<animate>("animate");
    // Also a bare name: this component reacts to onPointerUp and needs no operation.
    r.type<boxollide>("boxollide");
    // `slowspeed` starts at 0.2 in the class, which is the value a component has until content
    // sets another. onEnable and onDisable are engine callbacks and so aren't listed as
    // operations.
    r.type<slowmotion>("slowmotion")
        .field("slowspeed", &slowmotion::slowspeed)
        .operation("slowmotionOn", &slowmotion::slowmotionOn)
        .operation("slowmotionOff", &slowmotion::slowmotionOff)
        .operation("crashaudio", &slowmotion::crashaudio);
    r.type<addWall>("addWall").field("wallObj", &addWall::wallObj);
    r.type<destroyWall>("destroyWall");
    r.type<retak>("retak");
    r.type<autodestroy>("autodestroy");
}

// The four groups register different types and none reads what another has added, so their order
// carries no meaning. A new group has to be called here or in a sibling function to take effect.
void registerUtilityTypes(engine::TypeRegistry& r) {
    registerSwitchTypes(r);
    registerOutfitTypes(r);
    registerEffectTypes(r);
    registerSceneryTypes(r);
}

// The dinosaur that walks to the user, its baby and the baby's mother.
void registerDinosaurTypes(engine::TypeRegistry& r) {
    // These fields are also filled while running: dinocontroller and brotherController write their
    // animators, targets and rotations into this component from onStart. Values that content gives
    // for those slots are replaced then.
    r.type<babydinoController>("babydinoController")
        .field("anim", &babydinoController::anim)
        .field("target", &babydinoController::target)
        .field("targetRot", &babydinoController::targetRot)
        .field("babyTarget", &babydinoController::babyTarget);
    // Several of these fields are working state as well as settings. startOver sets the flags back
    // to false, the two clocks to -1 and `interactiveType` to 0 when the object is enabled again,
    // and `interactiveType` is also recomputed on each frame. `bdc` is looked up in onStart,
    // whatever content put there.
    r.type<dinocontroller>("dinocontroller")
        .field("walk", &dinocontroller::walk)
        .field("jump", &dinocontroller::jump)
        .field("anim", &dinocontroller::anim)
        .field("startInteractive", &dinocontroller::startInteractive)
        .field("speed", &dinocontroller::speed)
        .field("timing", &dinocontroller::timing)
        .field("timing2", &dinocontroller::timing2)
        .field("basePos", &dinocontroller::basePos)
        .field("dino", &dinocontroller::dino)
        .field("slide", &dinocontroller::slide)
        .field("cudle", &dinocontroller::cudle)
        .field("bdc", &dinocontroller::bdc)
        .field("distance", &dinocontroller::distance)
        .field("interactiveType", &dinocontroller::interactiveType)
        .operation("reset", &dinocontroller::reset);
    // `baby` is read on each frame, and its being active in the scene drives the `idlebaby`
    // parameter of `anim`.
    r.type<femaleScript>("femaleScript")
        .field("anim", &femaleScript::anim)
        .field("baby", &femaleScript::baby);
}

// The baby dinosaur's brother, who follows it.
void registerFollowerTypes(engine::TypeRegistry& r) {
    // `typedino` has to be 1 or 2, since it picks the slots this parent takes in
    // babydinoController: with 2 they are anim[2], target[1] and targetRot[1]. Any other value is
    // logged and registers nothing there.
    r.type<brotherController>("brotherController")
        .field("anim", &brotherController::anim)
        .field("typedino", &brotherController::typedino)
        .field("bdc", &brotherController::bdc)
        .field("target", &brotherController::target)
        .field("targetRot", &brotherController::targetRot);
}

// The anger meter, its poses and colours.
void registerMoodTypes(engine::TypeRegistry& r) {
    // controllerPose below also has a `clickEmotion` operation and an `animHulk` field. They are
    // bound to that class's own members, so changing one type leaves the other alone.
    r.type<controller>("controller")
        .field("animHulk", &controller::animHulk)
        .field("Angrymeter", &controller::Angrymeter)
        .field("timeClick", &controller::timeClick)
        .field("emotion", &controller::emotion)
        .field("bar", &controller::bar)
        .field("panelUI", &controller::panelUI)
        .field("hulk", &controller::hulk)
        .field("textRed", &controller::textRed)
        .field("alert", &controller::alert)
        .operation("clickEmotion", &controller::clickEmotion);
    r.type<controllerPose>("controllerPose")
        .field("anim", &controllerPose::anim)
        .field("animHulk", &controllerPose::animHulk)
        .field("panel", &controllerPose::panel)
        .operation("clickEmotion", &controllerPose::clickEmotion)
        .operation("nextpose", &controllerPose::nextpose);
    r.type<emoLerp>("emoLerp")
        .field("CL", &emoLerp::CL)
        .field("t", &emoLerp::t)
        .field("i", &emoLerp::i)
        .field("change", &emoLerp::change);
    r.type<dependencyEffect>("dependencyEffect").field("panelUI", &dependencyEffect::panelUI);
}

// Characters that answer taps: counters and picked animations.
void registerTapTypes(engine::TypeRegistry& r) {
    r.type<birdOnTop>("birdOnTop")
        .field("anims", &birdOnTop::anims)
        .field("TextRout", &birdOnTop::TextRout)
        .field("particle", &birdOnTop::particle)
        .field("pollen", &birdOnTop::pollen)
        .field("poin", &birdOnTop::poin)
        .field("text", &birdOnTop::text)
        .field("RText", &birdOnTop::RText);
    // The tap count `tapAnim::poin` is missing from this list because it is static: one value
    // serves all tapAnim components, and registerCharacterBehaviours sets it back to 0 at
    // teardown. birdOnTop, by contrast, does expose a `poin` field.
    r.type<tapAnim>("tapAnim")
        .field("anims", &tapAnim::anims)
        .field("TextRout", &tapAnim::TextRout)
        .field("particle", &tapAnim::particle)
        .field("live", &tapAnim::live);
    r.type<pilihAnim>("pilihAnim")
        .field("anims", &pilihAnim::anims)
        .field("tm", &pilihAnim::tm)
        .field("texturebtn", &pilihAnim::texturebtn);
}

// Characters whose buttons start their actions.
void registerActionTypes(engine::TypeRegistry& r) {
    r.type<actionAnim>("actionAnim").field("anim", &actionAnim::anim).field("btn", &actionAnim::btn);
    // A separate type from actionAnim, not an extension of its registration: `anim` and `btn` are
    // listed again with pointers into this class.
    r.type<actionAnim2>("actionAnim2")
        .field("anim", &actionAnim2::anim)
        .field("btn", &actionAnim2::btn)
        .field("showButton", &actionAnim2::showButton)
        .field("posbtn", &actionAnim2::posbtn)
        .field("subbtn", &actionAnim2::subbtn);
    // Apart from its fields this type offers five operations, whereas the two action types above
    // offer none and can't be driven by name.
    r.type<batman2Action>("batman2Action")
        .field("anim", &batman2Action::anim)
        .field("btn", &batman2Action::btn)
        .field("attack", &batman2Action::attack)
        .field("asp", &batman2Action::asp)
        .field("ac", &batman2Action::ac)
        .operation("idleStart", &batman2Action::idleStart)
        .operation("attackStart", &batman2Action::attackStart)
        .operation("startJump", &batman2Action::startJump)
        .operation("idle", &batman2Action::idle)
        .operation("batarang", &batman2Action::batarang);
}

// The spinning kitty and the fairy that follows a target.
void registerSpinAndFairyTypes(engine::TypeRegistry& r) {
    r.type<hellokittySpin>("hellokittySpin")
        .field("anim", &hellokittySpin::anim)
        .field("spin", &hellokittySpin::spin)
        .field("spinVec", &hellokittySpin::spinVec)
        .field("baju", &hellokittySpin::baju)
        .field("bg", &hellokittySpin::bg)
        .field("btn", &hellokittySpin::btn)
        .field("particlenya", &hellokittySpin::particlenya)
        .field("aud", &hellokittySpin::aud)
        .field("aS", &hellokittySpin::aS)
        .operation("SpinAct", &hellokittySpin::SpinAct)
        .operation("startAnim", &hellokittySpin::startAnim)
        .operation("startEffect", &hellokittySpin::startEffect);
    r.type<thinkerbellAI>("thinkerbellAI")
        .field("target", &thinkerbellAI::target)
        .field("distance", &thinkerbellAI::distance)
        .field("speed", &thinkerbellAI::speed)
        .field("anim", &thinkerbellAI::anim);
    r.type<animThinkerbel>("animThinkerbel")
        .field("anim", &animThinkerbel::anim)
        .operation("setStatus", &animThinkerbel::setStatus);
    // The field is spelled `Tinkerbell` while the type names say `thinkerbell`. These strings have
    // to stay as they are, because existing content refers to them.
    r.type<resetThinkerbell>("resetThinkerbell").field("Tinkerbell", &resetThinkerbell::Tinkerbell);
}

void registerBehaviourTypes(engine::TypeRegistry& r) {
    registerDinosaurTypes(r);
    registerFollowerTypes(r);
    registerMoodTypes(r);
    registerTapTypes(r);
    registerActionTypes(r);
    registerSpinAndFairyTypes(r);
}

// Takes the builder by value and returns it with the six common fields added, so a caller can
// chain its own fields and operations onto the result. T must have all six members with exactly
// these types.
template <class T> engine::TypeBuilder<T> withWalkerFields(engine::TypeBuilder<T> b) {
    // The members live in the shared base; as members of T they register like T's own.
    engine::Ref<maindata> T::*md = &T::MD;
    // The pointer types are written out because `&T::anim` on an inherited member has the type of
    // the class that declares it, and `auto` would keep that base class instead of T.
    engine::Ref<engine::Animator> T::*anim = &T::anim;
    glm::vec3 T::*start = &T::posStart;
    glm::vec3 T::*rot = &T::posrot;
    float T::*speed = &T::speed;
    float T::*turn = &T::rotateSpeed;
    return b.field("MD", md)
        .field("anim", anim)
        .field("posStart", start)
        .field("posrot", rot)
        .field("speed", speed)
        .field("rotateSpeed", turn);
}

// Registers a walker that adds just the open and close operations to the common fields. T and
// `name` are independent arguments and nothing checks that they agree, so a wrong pairing would
// compile.
template <class T> void registerEggWalker(engine::TypeRegistry& r, const char* name) {
    // Spelling out the type turns a pointer to an inherited method into one for T, and would also
    // pick the version without arguments if the name were overloaded.
    void (T::*open)() = &T::openController;
    void (T::*close)() = &T::closeController;
    withWalkerFields(r.type<T>(name)).operation("openController", open).operation("closeController", close);
}

void registerSteeringTypes(engine::TypeRegistry& r) {
    // trexMove shares the six walker fields but has sound operations in place of opening and
    // closing, so it uses the field template directly and chains the rest.
    withWalkerFields(r.type<trexMove>("trexMove"))
        .field("clips", &trexMove::clips)
        .field("AS", &trexMove::AS)
        .operation("playRoar", &trexMove::playRoar)
        .operation("playWalk", &trexMove::playWalk);
    registerEggWalker<cntrlMovement>(r, "cntrlMovement");
    registerEggWalker<dinoeggcontrol>(r, "dinoeggcontrol");
    registerEggWalker<dinoeggcontrolaxis>(r, "dinoeggcontrolaxis");
    // Lists three of the walker names by hand, since withWalkerFields would also add `anim`,
    // `posStart` and `posrot`.
    r.type<curiousControl>("curiousControl")
        .field("MD", &curiousControl::MD)
        .field("speed", &curiousControl::speed)
        .field("rotateSpeed", &curiousControl::rotateSpeed);
    r.type<BlackWonderController>("BlackWonderController");
    // Overlaps with the walkers in `MD`, `posStart`, `posrot` and `speed`, but registers no `anim`
    // or `rotateSpeed`, so the shared template doesn't fit and the fields are listed here.
    r.type<car48Controller>("car48Controller")
        .field("wheel", &car48Controller::wheel)
        .field("MD", &car48Controller::MD)
        .field("posStart", &car48Controller::posStart)
        .field("posrot", &car48Controller::posrot)
        .field("speed", &car48Controller::speed)
        .field("arah", &car48Controller::arah)
        .field("wc", &car48Controller::wc)
        .field("rigid", &car48Controller::rigid)
        .field("defaultGravity", &car48Controller::defaultGravity);
    r.type<circuit>("circuit").field("grav", &circuit::grav);
    r.type<joystickRepos>("joystickRepos").field("joy", &joystickRepos::joy).field("x", &joystickRepos::x);
}

} // namespace

// Needs just the registry, not a runtime. The state behaviours are registered by the function
// below, so a caller that wants both has to call both.
void registerCharacterTypes(engine::TypeRegistry& r) {
    registerSkinTypes(r);
    registerUtilityTypes(r);
    registerBehaviourTypes(r);
    registerSteeringTypes(r);
}

// Here `cudle` and `jump` are the behaviour classes, not the dinocontroller flags of the same
// names, though those classes are what raise the flags. The teardown callback captures nothing
// because tapAnim::poin is static; such a value outlives the runtime, so without the reset the
// next one would start with old taps.
void registerCharacterBehaviours(engine::Runtime& rt) {
    engine::registerStateBehaviour<mengecil>("mengecil", rt);
    engine::registerStateBehaviour<startSlide>("startSlide", rt);
    engine::registerStateBehaviour<cudle>("cudle", rt);
    engine::registerStateBehaviour<jump>("jump", rt);
    engine::registerStateBehaviour<waitjump>("waitjump", rt);
    // The taps shared by every tapAnim start over with each runtime.
    rt.onTeardown([] { tapAnim::poin = 0; });
}
