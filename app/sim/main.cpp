// vestro-sim: runs scenario scripts headless and reports the first failed line.

#include "app/sim/scenario.h"

#include "engine/core/log.h"

#include <CLI/CLI.hpp>
#include <iostream>

namespace {
// Each script on a fresh host; the exit code: 0 when every script passed.
int runScripts(const std::vector<std::string>& scripts, const std::string& sceneFolder) {
    int failed = 0;
    for (auto& script : scripts) {
        // The host lives for one pass of the loop, so objects and state a script leaves in it are
        // gone before the next script starts.
        vestro::Host host;
        if (!sceneFolder.empty()) host.runtime().setSceneFolder(sceneFolder);
        // The runner keeps a reference to the host, so it is declared after it and destroyed
        // before it.
        vestro::ScenarioRunner runner(host);
        auto r = runner.runFile(script);
        if (r.ok)
            std::cout << "ok   " << script << " (" << r.linesRun << " lines)\n";
        else {
            // The message already starts with the script's path, so the name isn't printed again.
            std::cout << "FAIL " << r.message << "\n";
            ++failed;
        }
    }
    // A failure doesn't keep later scripts from running: three scripts with one failure print "2
    // passed, 1 failed" and give exit code 1.
    std::cout << (scripts.size() - failed) << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"vestro-sim: runs scenario scripts against the app, headless, frame by frame"};
    cli.footer(vestro::scenarioCommandsHelp());
    std::vector<std::string> scripts;
    std::string sceneFolder;
    bool quiet = false;
    bool markdown = false;
    cli.add_option("scripts", scripts, "scenario script files (see docs/scenarios.md)");
    cli.add_option("--scenes", sceneFolder, "folder where scenes are looked up by name");
    cli.add_flag("-q,--quiet", quiet, "don't print the engine log");
    cli.add_flag("--markdown", markdown, "print the command tables of docs/scenarios.md and stop");
    cli.set_version_flag("--version", std::string("vestro-sim ") + VESTRO_VERSION);
    // The macro itself returns from main on a bad option, --help or --version, so nothing below
    // runs then.
    CLI11_PARSE(cli, argc, argv);
    if (markdown) {
        std::cout << vestro::scenarioCommandsMarkdown();
        return 0;
    }
    // Checked after --markdown, which needs no script; 2 tells this case apart from 1, a failed
    // script.
    if (scripts.empty()) {
        std::cerr << "vestro-sim: no script given (--help tells how)\n";
        return 2;
    }
    engine::Log::setStdout(!quiet);
    return runScripts(scripts, sceneFolder);
}
