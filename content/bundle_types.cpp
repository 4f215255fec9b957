#include "content/bundle_types.h"

namespace content {

const std::vector<std::string>& bundleContentTypes() {
    // To let bundles carry a new kind of content (a game's or a character's component), add the
    // name it is registered under to this list, in its group or a new one. Only components that are
    // content belong here: nothing that reaches the network (a video player takes a URL), files,
    // settings or the hub's state, and nothing that calls operations by name (buttons).
    static const std::vector<std::string> types = {
        // looks
        "Renderer", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TextMesh", "ParticleSystem",
        "Light",
        // labels and pictures on the content itself
        "Canvas", "CanvasGroup", "RectMask", "Image", "Text", "GridLayoutGroup",
        // a game's own controls: their code listens to them; a bundle may not wire them to operations
        "Button", "Scrollbar", "ScrollRect",
        // motion and sound
        "Animator", "Animation", "AudioSource",
        // physics
        "Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "WheelCollider",
        "BoxCollider2D", "CircleCollider2D",
        // games and characters: their components go here
        "joystick",
        "GameControlllerRocket", "PlayControlRocket", "rocket", "Mover", "EvasiveManeuver", "WeaponController",
        "DestroyByContact", "DestroyByBoundary", "DestroyByTime",
        "playMario", "selectPlayer", "countDownGame", "marioController", "enemyController", "enviMove", "resetGame",
        "pingpongMovemnt", "spawnInstantiate", "spawnball", "scrolZoom", "PlayOpening", "ThrowSimulation",
        "OpenPlay", "SnowmanMainScript",
        "changTexture", "texturebrachio", "zebraColor", "autoFill", "annaChangeCloth",
        "activeObject", "globalActiveObject", "activeParticle", "showhideparticle", "effect",
        "animate", "animatePlay", "playAnim", "gantiAnimasi", "slowmotion",
        "playaudioidle", "playloopAudio",
        "addWall", "destroyWall", "retak", "boxollide", "iron", "autodestroy",
        "blinkingYettiLamp", "blinkinglight", "tbmengecil",
        "actionAnim", "pilihAnim", "hellokittySpin", "tapAnim", "birdOnTop", "controllerPose", "emoLerp",
        "femaleScript", "dependencyEffect", "babydinoController", "brotherController", "BlackWonderController",
        "thinkerbellAI", "animThinkerbel", "resetThinkerbell",
        "trexMove", "dinocontroller", "controller", "curiousControl", "circuit", "joystickRepos",
        "actionAnim2", "batman2Action", "cntrlMovement", "dinoeggcontrol", "dinoeggcontrolaxis",
        "car48Controller", "pinchZoomSion",
    };
    return types;
}

} // namespace content
