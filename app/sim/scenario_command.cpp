/*
 * Joins the command tables of the group files into one list, and builds from it the name lookup,
 * the usage text in error messages, the --help text and the Markdown tables. Because they share
 * that list, a new table entry shows up in all of them. The second half is what handlers call
 * through ScenarioLine: it turns words into paths, objects and components, throwing a ScriptError
 * when a lookup fails, and steps the runtime.
 */
#include "app/sim/scenario_command.h"

#include <filesystem>

namespace vestro {

namespace fs = std::filesystem;

std::span<const ScenarioCommandGroup> scenarioCommandGroups() {
    // Static, because the returned span points into this array and callers keep using it after the
    // call.
    static const ScenarioCommandGroup groups[] = {
        {"Setting up", "effect", setupCommands()},  {"Frames and input", "effect", inputCommands()},
        {"Tracking", "effect", trackingCommands()}, {"Fields and operations", "effect", fieldCommands()},
        {"Capture", "effect", captureCommands()},   {"Checking", "passes when", checkCommands()},
    };
    return groups;
}

// Searches in group order, so if two commands had the same name the first would win. The pointer
// leads into a group's own table.
const ScenarioCommand* findScenarioCommand(std::string_view name) {
    for (auto& g : scenarioCommandGroups())
        for (auto& c : g.commands)
            if (c.name == name) return &c;
    return nullptr;
}

namespace {

/// The usage's alternatives, each with the command's name in front.
std::vector<std::string> usageForms(const ScenarioCommand& c) {
    std::vector<std::string> forms;
    std::string_view rest = c.usage;
    while (true) {
        // "begin|move ID X Y ; end|cancel ID" is cut into two forms. The blanks around the
        // semicolon are part of the separator, and the last form is the one with no separator
        // after it.
        auto cut = rest.find(" ; ");
        std::string_view form = rest.substr(0, cut);
        forms.push_back(std::string(c.name) + (form.empty() ? "" : " ") + std::string(form));
        if (cut == std::string_view::npos) break;
        rest = rest.substr(cut + 3);
    }
    return forms;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text; otherwise replacing "|" by "\|" would find its
    // own "|" again and never end.
    for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

} // namespace

std::string scenarioUsage(const ScenarioCommand& c) {
    std::string out;
    for (auto& f : usageForms(c))
        out += (out.empty() ? "" : ", ") + f;
    return out;
}

std::string scenarioCommandsHelp() {
    std::string out = "Script commands (docs/scenarios.md tells more):\n";
    for (auto& g : scenarioCommandGroups()) {
        out += "\n" + std::string(g.title) + ":\n";
        for (auto& c : g.commands) {
            // Each form on a line of its own, the effect beside the first.
            std::string effect = replaceAll(std::string(c.effect), "`", "");
            for (auto& form : usageForms(c)) {
                // Pads the form to 40 columns: 12 characters get 28 blanks, and 40 or more get a
                // single one so the effect never touches the form.
                out +=
                    "  " + form + std::string(form.size() < 40 ? 40 - form.size() : 1, ' ') + effect + "\n";
                effect.clear();
            }
        }
    }
    return out;
}

std::string scenarioCommandsMarkdown() {
    std::string out;
    for (auto& g : scenarioCommandGroups()) {
        out += "## " + std::string(g.title) + "\n\n| command | " + std::string(g.heading) + " |\n|---|---|\n";
        for (auto& c : g.commands) {
            std::string forms;
            // An unescaped "|" would end the table cell, even inside backticks. The effect below
            // is Markdown already and goes in unchanged.
            for (auto& f : usageForms(c))
                forms += (forms.empty() ? "`" : ", `") + replaceAll(f, "|", "\\|") + "`";
            out += "| " + forms + " | " + std::string(c.effect) + " |\n";
        }
        out += "\n";
    }
    return out;
}

void ScenarioLine::need(std::size_t n) const {
    if (argCount() < n) throw UsageError("too few arguments");
}

std::string ScenarioLine::path(const std::string& word) const {
    std::string t = scriptText(word);
    // With the folder "scripts", "a.png" becomes "scripts/a.png"; absolute paths, empty texts and
    // runs without a folder keep the text as it is.
    if (t.empty() || fs::path(t).is_absolute() || state.folder.empty()) return t;
    return (fs::path(state.folder) / t).string();
}

engine::SceneObject& ScenarioLine::object(const std::string& word) const {
    std::string name = scriptText(word);
    engine::SceneObject* o = runtime().find(name, true);
    if (!o) throw ScriptError("no object '" + name + "'");
    return *o;
}

engine::Component& ScenarioLine::component(const std::string& objectWord, const std::string& typeDotMember,
                                           std::string& member) const {
    // Splits at the last dot, so the type may contain dots itself: "a.b.c" gives type "a.b" and
    // member "c".
    auto dot = typeDotMember.rfind('.');
    if (dot == std::string::npos) throw ScriptError("write type.field, not '" + typeDotMember + "'");
    std::string type = typeDotMember.substr(0, dot);
    member = typeDotMember.substr(dot + 1);
    auto& o = object(objectWord);
    // The first component that matches wins; those without type information are passed over.
    for (auto& c : o.components())
        if (c->typeInfo() && c->typeInfo()->is(type)) return *c;
    throw ScriptError("no component '" + type + "' on '" + o.path() + "'");
}

void ScenarioLine::step(int n) const {
    // Set again on every call, so a changed state.dt takes effect with the next step.
    runtime().clock().useFixedFrameTime(state.dt);
    for (int i = 0; i < n; ++i) {
        // If the hook throws, this frame and the remaining ones don't run.
        if (state.beforeFrame) state.beforeFrame();
        runtime().frame();
    }
}

} // namespace vestro
