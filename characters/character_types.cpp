#include "characters/character_types.h"

#include "characters/animation_utilities.h"
#include "characters/falling_pieces.h"
#include "characters/skin_components.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/type_registry.h"

namespace {

/// The state behaviour of a shrinking state: it only marks the state.
struct mengecil : engine::AnimatorStateBehaviour {};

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
    r.type<texturebrachio>("texturebrachio")
        .field("Ob", &texturebrachio::Ob)
        .field("skel", &texturebrachio::skel)
        .field("Textured", &texturebrachio::Textured);
    r.type<zebraColor>("zebraColor")
        .field("zebraText", &zebraColor::zebraText)
        .field("Speed", &zebraColor::Speed)
        .field("speed2", &zebraColor::speed2);
    r.type<autoFill>("autoFill")
        .field("TouchBoolean", &autoFill::TouchBoolean)
        .field("timing", &autoFill::timing)
        .field("anim", &autoFill::anim)
        .field("particles", &autoFill::particles)
        .field("openingState", &autoFill::openingState)
        .operation("activeObj", &autoFill::activeObj)
        .operation("mattinObj", &autoFill::mattinObj);
}

void registerUtilityTypes(engine::TypeRegistry& r) {
    r.type<activeObject>("activeObject")
        .field("laser", &activeObject::laser)
        .operation("activeObj", &activeObject::activeObj)
        .operation("mattinObj", &activeObject::mattinObj);
    r.type<playAnim>("playAnim")
        .field("laser", &playAnim::laser)
        .operation("activeObj", &playAnim::activeObj)
        .operation("mattinObj", &playAnim::mattinObj);
    r.type<globalActiveObject>("globalActiveObject")
        .field("GO", &globalActiveObject::GO)
        .operation("activeObj", &globalActiveObject::activeObj)
        .operation("mattinObj", &globalActiveObject::mattinObj);
    r.type<activeParticle>("activeParticle")
        .field("obj", &activeParticle::obj)
        .operation("activeobj", &activeParticle::activeobj)
        .operation("deactiveobj", &activeParticle::deactiveobj);
    r.type<showhideparticle>("showhideparticle")
        .field("objpar", &showhideparticle::objpar)
        .operation("showparticle", &showhideparticle::showparticle)
        .operation("hideparticle", &showhideparticle::hideparticle);
    r.type<iron>("iron")
        .field("ParcR", &iron::ParcR)
        .field("ParcL", &iron::ParcL)
        .operation("aktip", &iron::aktip)
        .operation("nonaktip", &iron::nonaktip);
    r.type<annaChangeCloth>("annaChangeCloth")
        .field("mat", &annaChangeCloth::mat)
        .field("text", &annaChangeCloth::text)
        .field("par", &annaChangeCloth::par)
        .operation("changeCloth1", &annaChangeCloth::changeCloth1)
        .operation("changeCloth2", &annaChangeCloth::changeCloth2)
        .operation("playParticle", &annaChangeCloth::playParticle)
        .operation("hiddenPar", &annaChangeCloth::hiddenPar);
    r.type<animatePlay>("animatePlay")
        .field("baloon", &animatePlay::baloon)
        .field("lilin", &animatePlay::lilin)
        .field("numberobj", &animatePlay::numberobj)
        .field("particleobj", &animatePlay::particleobj)
        .operation("onObject", &animatePlay::onObject)
        .operation("offObject", &animatePlay::offObject);
    r.type<gantiAnimasi>("gantiAnimasi")
        .field("astronot", &gantiAnimasi::astronot)
        .field("sprt", &gantiAnimasi::sprt)
        .field("anims", &gantiAnimasi::anims)
        .operation("push", &gantiAnimasi::push)
        .operation("activeObj", &gantiAnimasi::activeObj);
    r.type<effect>("effect")
        .field("particle", &effect::particle)
        .field("leftHand", &effect::leftHand)
        .field("rightHand", &effect::rightHand)
        .operation("roar", &effect::roar)
        .operation("hitt", &effect::hitt)
        .operation("leftEfect", &effect::leftEfect)
        .operation("rightEfect", &effect::rightEfect);
    r.type<playaudioidle>("playaudioidle")
        .field("asc", &playaudioidle::asc)
        .field("ac", &playaudioidle::ac)
        .operation("playaudio", &playaudioidle::playaudio)
        .operation("playaudioloop", &playaudioidle::playaudioloop);
    r.type<playloopAudio>("playloopAudio")
        .operation("playthisaudio", &playloopAudio::playthisaudio)
        .operation("playchildaudio", &playloopAudio::playchildaudio)
        .operation("playparentaudio", &playloopAudio::playparentaudio);
    r.type<blinkingYettiLamp>("blinkingYettiLamp").field("mat", &blinkingYettiLamp::mat);
    r.type<blinkinglight>("blinkinglight")
        .field("light1", &blinkinglight::light1)
        .field("light2", &blinkinglight::light2);
    r.type<tbmengecil>("tbmengecil").operation("resizefcn", &tbmengecil::resizefcn);
    r.type<animate>("animate");
    r.type<boxollide>("boxollide");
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

} // namespace

void registerCharacterTypes(engine::TypeRegistry& r) {
    registerSkinTypes(r);
    registerUtilityTypes(r);
}

void registerCharacterBehaviours(engine::Runtime& rt) {
    engine::registerStateBehaviour<mengecil>("mengecil", rt);
}
