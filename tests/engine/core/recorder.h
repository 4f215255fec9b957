/*
 * Each hook adds one "name:hook" entry, such as "A:create", in the order of the calls. The journal
 * is never emptied here, so tests clear it themselves. The two data fields give the copying and
 * loading tests something to compare.
 */
#pragma once
// A component that writes every lifecycle call into a shared journal, so tests compare whole sequences.

#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

#include <string>
#include <vector>

namespace testing_support {

// Being inline, the function and its static list are shared by all source files of one test
// program that include this header.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public engine::Component {
  public:
    void note(const char* what) { journal().push_back(name() + ":" + what); }
    void onCreate() override { note("create"); }
    void onEnable() override { note("enable"); }
    void onDisable() override { note("disable"); }
    void onStart() override { note("start"); }
    void onFixedStep() override { note("fixed"); }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note("late"); }
    void onGui() override { note("gui"); }
    void onDestroy() override { note("destroy"); }
    int counter = 0;
    engine::Ref<engine::SceneObject> target;
};

// Must run on a runtime's registry before a scene naming "Recorder" is loaded into it.
inline void registerRecorder(engine::TypeRegistry& r) {
    r.type<Recorder>("Recorder").field("counter", &Recorder::counter).field("target", &Recorder::target);
}

} // namespace testing_support
