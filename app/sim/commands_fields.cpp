// Fields and operations: calling operations by name, writing and reading configured fields, showing
// and hiding objects, the log.

#include "app/sim/scenario_command.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"

namespace vestro {

namespace {

// Builds the argument list from the third word on and hands it to the operation in script order.
// The first two words are read unchecked, relying on the minimum of 2 in the table below.
void call(ScenarioLine& l) {
    std::vector<engine::Value> args;
    for (std::size_t i = 2; i < l.argCount(); ++i) {
        // A quoted word is a text, unless it names an object ("@Canvas/Main Menu").
        const std::string& word = l.arg(i);
        // Quotes are looked for in the raw word because scriptText gives the text without them. So
        // `"3"` is passed as text, while a bare `3` goes through parseValueText.
        bool quoted = word.size() >= 2 && word.front() == '"';
        std::string w = scriptText(word);
        args.push_back(quoted && (w.empty() || w[0] != '@') ? engine::Value(w)
                                                            : engine::parseValueText(l.runtime(), w));
    }
    engine::callOperation(l.object(l.arg(0)), l.arg(1), args);
}

void set(ScenarioLine& l) {
    std::string field;
    // component() splits TYPE.FIELD: it returns the component and fills `field` with the field's
    // name.
    auto& c = l.component(l.arg(0), l.arg(1), field);
    engine::SceneFile::setField(l.runtime(), c, field, scriptJson(l.argsFrom(2)));
}

void get(ScenarioLine& l) {
    std::string field;
    auto& c = l.component(l.arg(0), l.arg(1), field);
    // The value is written through the field's own type description, so an unknown field has to be
    // caught here before `f` is used.
    const engine::FieldInfo* f = c.typeInfo()->field(field);
    if (!f) throw ScriptError("'" + c.typeName() + "' has no field '" + field + "'");
    engine::Log::write(scriptText(l.arg(0)) + " " + l.arg(1) + " = " + f->write(c).dump());
}

void activate(ScenarioLine& l) {
    l.object(l.arg(0)).setActive(scriptBoolean(l.arg(1)));
}

void echo(ScenarioLine& l) {
    engine::Log::write(scriptText(l.argsFrom(0)));
}

void clearLog(ScenarioLine& l) {
    l.state.log.clear();
}

// The two numbers are the least and greatest count of words after the command's name; -1 means no
// upper limit.
const ScenarioCommand commands[] = {
    {"call", "OBJECT TYPE.OPERATION ARGS...",
     "calls an operation by name; args: `3`, `2.5`, `true`, `\"text\"`, `@Path/To/Object` (or "
     "`\"@Path With/Spaces\"`), `none`",
     2, -1, call},
    {"set", "OBJECT TYPE.FIELD JSON",
     "writes a configured field, in the scene-file form (references by path)", 3, -1, set},
    {"get", "OBJECT TYPE.FIELD", "writes the field's value to the log (`Hub maindata.page = 2`)", 2, 2, get},
    {"activate", "OBJECT true|false", "shows or hides an object", 2, 2, activate},
    {"echo", "TEXT", "writes a line to the log", 0, -1, echo},
    {"clear-log", "", "forgets the log lines seen so far", 0, 0, clearLog},
};

} // namespace

std::span<const ScenarioCommand> fieldCommands() {
    return commands;
}

} // namespace vestro
