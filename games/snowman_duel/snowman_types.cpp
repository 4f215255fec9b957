/*
 * Describes the snowman duel's two component types to the engine's registry, so scene files can
 * create them, set their fields and bind their operations by name. Each entry pairs a text name
 * with a member pointer. The compiler checks only the pointer, so after renaming a member the text
 * must still match what existing scene files say.
 */
#include "games/snowman_duel/snowman_types.h"

#include "engine/core/type_registry.h"

#include "games/snowman_duel/open_play.h"
#include "games/snowman_duel/snowman_main_script.h"

void registerSnowmanDuelTypes(engine::TypeRegistry& r) {
    r.type<OpenPlay>("OpenPlay")
        .field("GameObjUI", &OpenPlay::GameObjUI)
        .field("CanvasUISnowman", &OpenPlay::CanvasUISnowman)
        .field("GameObj", &OpenPlay::GameObj);
    // The pointers are formed outside the class, so what is listed here has to be public. MD is
    // public but not listed, so this description gives scene files no name for it. The operations
    // include ones with an int parameter, such as activeObj, beside plain ones such as TapTap.
    r.type<SnowmanMainScript>("SnowmanMainScript")
        .field("ButtonFiretmp", &SnowmanMainScript::ButtonFiretmp)
        .field("UIPower", &SnowmanMainScript::UIPower)
        .field("countdown", &SnowmanMainScript::countdown)
        .field("TimeText", &SnowmanMainScript::TimeText)
        .field("power", &SnowmanMainScript::power)
        .field("countdownF", &SnowmanMainScript::countdownF)
        .field("Timeleft", &SnowmanMainScript::Timeleft)
        .field("fighterbool", &SnowmanMainScript::fighterbool)
        .field("mulai", &SnowmanMainScript::mulai)
        .field("datee", &SnowmanMainScript::datee)
        .field("Player", &SnowmanMainScript::Player)
        .field("particles", &SnowmanMainScript::particles)
        .field("intelligence", &SnowmanMainScript::intelligence)
        .field("StartButton", &SnowmanMainScript::StartButton)
        .field("AS", &SnowmanMainScript::AS)
        .field("AC", &SnowmanMainScript::AC)
        .operation("countdownFunc", &SnowmanMainScript::countdownFunc)
        .operation("TapTap", &SnowmanMainScript::TapTap)
        .operation("resetPlay", &SnowmanMainScript::resetPlay)
        .operation("activeObj", &SnowmanMainScript::activeObj)
        .operation("mattinObj", &SnowmanMainScript::mattinObj)
        .operation("Greet", &SnowmanMainScript::Greet);
}
