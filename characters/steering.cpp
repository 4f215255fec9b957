/*
 * Turns joystick axes into motion for walking models, a rover and a toy car, and sets the physics
 * gravity that some content needs. The walkers share one frame routine, and each supplies a table
 * of axes, states and signs that steers it. Start poses are stored on creation and put back on
 * enabling and disabling, so creation has to come first. Gravity is one setting for the whole
 * physics world, so the components that change it keep the earlier value and return it when
 * disabled.
 */
#include "characters/steering.h"

#include "engine/physics/physics.h"
#include "platform/engine.h"

namespace characters {

maindata* findHub() {
    // A hidden hub object still counts; the shared current hub is used when the object or its
    // component is absent.
    if (auto* o = engine::findIncludingInactive("MainData"))
        if (auto* hub = o->getComponent<maindata>()) return hub;
    return maindata::current.get();
}

void showJoystick(const engine::Ref<maindata>& hub, bool on) {
    if (hub) show(hub->joystick, on);
}

} // namespace characters

// --- walking models ---

engine::Transform* walker::moved() const {
    // A model that moves its parent gets null here when it has none, which is why callers test the
    // result.
    return rules().movesParent ? transform().parent() : &transform();
}

void walker::onCreate() {
    MD = characters::findHub();
    if (auto* t = moved()) {
        // The pose is local, so restoring it puts the model back at the same place on its parent
        // even after the parent has moved.
        posStart = t->localPosition();
        posrot = t->localEulerAngles();
    }
}

void walker::restorePose() {
    if (auto* t = moved()) {
        t->setLocalPosition(posStart);
        t->setLocalEulerAngles(posrot);
    }
}

void walker::onFrame() {
    const Rules& r = rules();
    engine::Transform* t = moved();
    if (!t || !anim) return;
    if (r.skipState && characters::inState(*this, log_, anim, r.skipState)) return;
    const float walkAxis = characters::finiteAxis(*this, log_, r.walkAxis);
    const float turnAxis = characters::finiteAxis(*this, log_, r.turnAxis);
    // The animator is fed before the state test below, because this input is what can bring it
    // into a walking state in the first place.
    anim->setBool("walk", r.walkWhenNegative ? walkAxis < 0 : walkAxis != 0);
    anim->setFloat("speed", walkAxis);
    float direction = 0;
    // The animation decides the direction, not the axis alone. In any other state the frame ends
    // here, so the model neither moves nor turns while it stands.
    if (characters::inState(*this, log_, anim, r.walkState))
        direction = r.walkDirection;
    else if (characters::inState(*this, log_, anim, r.backState))
        direction = -r.walkDirection;
    else
        return;
    // With speed 2, axis 0.5, direction 1 and a 0.02 s frame, the model goes 0.02 units along its
    // own z; the back state gives -0.02.
    t->translate(glm::vec3(0, 0, speed * walkAxis * direction * engine::time().deltaTime()));
    t->rotate(glm::vec3(0, r.turnSign * turnAxis * rotateSpeed, 0));
}

const walker::Rules& trexMove::rules() const {
    static const Rules r{false,
                         nullptr,
                         "Base Layer.tyrannosaurus_walk",
                         "Base Layer.tyrannosaurus_back",
                         "Vertical1",
                         "Horizontal1",
                         1,
                         1,
                         false};
    return r;
}
void trexMove::onEnable() {
    characters::showJoystick(MD, true);
    restorePose();
}
void trexMove::onDisable() {
    characters::showJoystick(MD, false);
    restorePose();
}
void trexMove::playRoar() {
    playClip(0);
}
void trexMove::playWalk() {
    playClip(1);
}
void trexMove::playClip(int i) {
    // A missing source or a clip list that is too short leaves the sound as it was.
    if (!AS || i >= static_cast<int>(clips.size())) return;
    AS->setClip(clips[static_cast<std::size_t>(i)]);
    AS->play();
}

void eggWalker::onEnable() {
    restorePose();
}
void eggWalker::onDisable() {
    // Hiding happens here too, so the joystick does not stay up when the content goes before
    // closeController was called.
    characters::showJoystick(MD, false);
    restorePose();
}
void eggWalker::openController() {
    characters::showJoystick(MD, true);
}
void eggWalker::closeController() {
    characters::showJoystick(MD, false);
}

const walker::Rules& cntrlMovement::rules() const {
    static const Rules r{
        true, "Base Layer.opening", "Base Layer.walk", "Base Layer.back", "Horizontal1", "Vertical1", -1, 1,
        true};
    return r;
}
const walker::Rules& dinoeggcontrol::rules() const {
    static const Rules r{
        true, "Base Layer.opening", "Base Layer.walk", "Base Layer.back", "Vertical", "Horizontal", 1, 1,
        true};
    return r;
}
// Both signs are negative: an axis of -0.5 sets "walk" and, times -1, moves the model forward in
// the walk state.
const walker::Rules& dinoeggcontrolaxis::rules() const {
    static const Rules r{
        true, "Base Layer.opening", "Base Layer.walk", "Base Layer.back", "Vertical1", "Horizontal1", -1, -1,
        true};
    return r;
}

// --- the rover ---

void curiousControl::onCreate() {
    MD = characters::findHub();
}
void curiousControl::resetPose() {
    // The rover's start pose is its parent's origin, so nothing needs storing on creation.
    transform().setLocalPosition(glm::vec3(0));
    transform().setLocalEulerAngles(glm::vec3(0));
}
void curiousControl::onEnable() {
    characters::showJoystick(MD, true);
    resetPose();
}
void curiousControl::onDisable() {
    characters::showJoystick(MD, false);
    resetPose();
}
void curiousControl::onFrame() {
    const float v = characters::finiteAxis(*this, log_, "Vertical1");
    const float h = characters::finiteAxis(*this, log_, "Horizontal1");
    transform().translate(glm::vec3(0, 0, speed * v * engine::time().deltaTime()));
    transform().rotate(glm::vec3(0, h * rotateSpeed, 0));
}

void BlackWonderController::resetBody(bool gravity) {
    auto* body = object().child(0);
    auto* rb = body ? body->getComponent<engine::Rigidbody>() : nullptr;
    if (!rb) return;
    // The body is kinematic while its pose is written, so the simulation does not drive it
    // meanwhile; it is handed back afterwards with the gravity the caller asked for.
    rb->setKinematic(true);
    body->transform().setLocalPosition(glm::vec3(0));
    body->transform().setLocalEulerAngles({-90, 0, -180});
    rb->setKinematic(false);
    rb->setUseGravity(gravity);
}
void BlackWonderController::onEnable() {
    auto hub = maindata::current;
    // Without a hub or its joystick the body is not reset either, both on showing and on hiding.
    if (!hub || !hub->joystick) return;
    characters::showJoystick(hub, true);
    resetBody(true);
}
void BlackWonderController::onDisable() {
    auto hub = maindata::current;
    if (!hub || !hub->joystick) return;
    characters::showJoystick(hub, false);
    resetBody(false);
}

// --- the toy car ---

void car48Controller::onCreate() {
    MD = characters::findHub();
    posStart = transform().localPosition();
    posrot = transform().localEulerAngles();
    // Read before this car first changes gravity; onDisable gives this value back.
    defaultGravity = engine::Physics::gravity();
}
void car48Controller::restorePose() {
    transform().setLocalPosition(posStart);
    transform().setLocalEulerAngles(posrot);
}
void car48Controller::followParent() {
    // A parent whose up is (1, 0, 0) gives a pull of (-9.81, 0, 0), so the car stays pressed to a
    // print standing on its side. Without a parent, gravity is left alone.
    if (auto* parent = transform().parent()) engine::Physics::setGravity(parent->up() * -9.81f);
}
void car48Controller::onEnable() {
    characters::showJoystick(MD, true);
    restorePose();
    followParent(); // before the first step, or the car slides off under the world's own
}
void car48Controller::onFixedStep() {
    // Also before every step: a print that moved since the frame (found, or placed under its
    // target after the car was made) must not pull the car along it for a step.
    followParent();
}
void car48Controller::onDisable() {
    characters::showJoystick(MD, false);
    engine::Physics::setGravity(defaultGravity);
    restorePose();
}
void car48Controller::onFrame() {
    followParent();
    const float torque =
        characters::finiteAxis(*this, log_, "Vertical2") * engine::time().deltaTime() * speed;
    // `arah` is the largest steering angle: at 30, an axis of 0.5 steers 15 degrees.
    const float steer = characters::finiteAxis(*this, log_, "Horizontal1") * arah;
    for (const auto& w : wc)
        if (w) w->setMotorTorque(torque);
    // The motor drives each collider in the list, but only 2 and 3 steer.
    for (int i : {2, 3})
        if (auto w = characters::at(wc, i)) w->setSteerAngle(steer);
    auto poseOf = [&](int i, engine::Ref<engine::Transform> model) {
        auto w = characters::at(wc, i);
        if (!w || !model) return;
        glm::vec3 p;
        glm::quat q;
        // The collider reports position and rotation together, and only the rotation is passed to
        // the model.
        w->getWorldPose(p, q);
        model->setRotation(q);
    };
    poseOf(0, characters::at(wheel, 0));
    poseOf(2, characters::at(wheel, 1));
    poseOf(2, characters::at(wheel, 2));
}

void circuit::onEnable() {
    // Has to be read before pull(), or the circuit's own gravity would be stored as the world's.
    // It is taken afresh at each enabling.
    worldGravity_ = engine::Physics::gravity();
    pull();
}
void circuit::onDisable() {
    // As the toy car does: content shown after it is not pulled along this circuit's forward.
    engine::Physics::setGravity(worldGravity_);
}
void circuit::onFixedStep() {
    pull(); // as the toy car does: the object may have turned since the frame
}
void circuit::onFrame() {
    pull();
}
void circuit::pull() {
    engine::Physics::setGravity(transform().forward() * grav);
}

void joystickRepos::onFrame() {
    if (!joy) return;
    const glm::vec2 centre{static_cast<float>(engine::screenWidth()) / 2,
                           static_cast<float>(engine::screenHeight()) / 2};
    // Normalising makes `x` a true distance whatever the length of the ray's direction. When there
    // is no ray, `joy` stays where it was.
    if (auto ray = engine::Physics::screenPointToRay(centre))
        joy->transform().setPosition(ray->origin + glm::normalize(ray->direction) * x);
}
