// vestro-dataset: turns print pictures into the tracking dataset (VestroPlus.dat and VestroPlus.xml),
// shows what a dataset holds, and makes test material (prints, frames with ground truth).

#include "tools/dataset/dataset_commands.h"
#include "tools/dataset/test_set.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

// Each subcommand's options are bound to a struct that the parser fills in, and the matching
// command function then gets that struct. Checks on a single value sit with the option here;
// checks that compare several values, such as the number of names against prints, are left to the
// command functions.
int main(int argc, char** argv) {
    CLI::App app{"Builds and inspects image-target tracking datasets"};
    // Exactly one subcommand has to be given; the dispatch at the end relies on it.
    app.require_subcommand(1);

    // The parser keeps references to these option objects, so they must stay alive, and in place,
    // until parsing is done.
    vestro_dataset::BuildOptions build;
    auto* buildCommand = app.add_subcommand("build", "Build a dataset from print pictures");
    buildCommand->add_option("prints", build.prints, "Print pictures (JPEG, PNG)")
        ->required()
        ->check(CLI::ExistingFile);
    buildCommand->add_option("--name", build.names,
                             "Target name, one per print in the same order (default: file name)");
    buildCommand
        ->add_option("--width-cm", build.widthsCm,
                     "Printed width in centimetres, one for all or one per print")
        ->required();
    buildCommand->add_option("-o,--output", build.output, "Folder to write the dataset into")->required();
    buildCommand->add_flag("--range", build.range,
                           "A brand's whole range, hundreds of prints: keep only the features such a dataset "
                           "searches (a third; a dataset of a few prints finds them less often)");

    std::filesystem::path inspectFolder;
    auto* inspectCommand = app.add_subcommand("inspect", "List the targets of a dataset");
    inspectCommand->add_option("folder", inspectFolder, "Folder holding VestroPlus.dat")->required();

    vestro_dataset::PrintOptions print;
    auto* printCommand = app.add_subcommand("print", "Generate a print picture rich in texture");
    // The shown default is captured from the struct's initial value, so a default changed in
    // PrintOptions also changes the help text. The size has no range check here; makePrintPicture
    // refuses sides under 16 px.
    printCommand->add_option("--seed", print.seed, "Picks the picture")->capture_default_str();
    printCommand->add_option("--width", print.width, "Width in px")->capture_default_str();
    printCommand->add_option("--height", print.height, "Height in px")->capture_default_str();
    printCommand->add_option("-o,--output", print.output, "Picture file to write (.jpg, .png)")->required();

    vestro_dataset::TestSetOptions testSet;
    auto* testSetCommand = app.add_subcommand(
        "testset", "Warp prints into backgrounds under known poses; write frames and truth.csv");
    testSetCommand->add_option("prints", testSet.prints, "Print pictures")
        ->required()
        ->check(CLI::ExistingFile);
    testSetCommand->add_option("--frames", testSet.frames, "Frames to write")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    testSetCommand->add_option("--seed", testSet.seed, "Picks the views")->capture_default_str();
    // The folder is checked only when the option is given. Left out, the path stays empty, which
    // selects generated backgrounds.
    testSetCommand->add_option("--backgrounds", testSet.backgrounds, "Folder of background photographs")
        ->check(CLI::ExistingDirectory);
    // The limit stays below 90 degrees, where a flat print would be seen edge-on and cover no
    // area.
    testSetCommand->add_option("--max-tilt", testSet.maxTiltDeg, "Largest tilt in degrees")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 80.0));
    testSetCommand->add_option("--fov", testSet.fovDeg, "Horizontal field of view of the camera in degrees")
        ->capture_default_str()
        ->check(CLI::Range(10.0, 120.0));
    testSetCommand->add_flag("--calm", testSet.calm, "No motion blur, noise, light change or occlusion");
    // The hard frame writer does not read the calm setting, so the two flags are refused together.
    // The exclusion looks --calm up by name, so that flag has to be registered first.
    testSetCommand
        ->add_flag("--hard", testSet.hard,
                   "Frames like a phone's: uneven light and tint, exposure and gamma, blur, signal-dependent "
                   "noise, JPEG 70-90, prints of 12-70 % of the frame, some partly outside, two prints, "
                   "distractors")
        ->excludes("--calm");
    // Distractor i uses the seed times 1000 plus 50000 plus i. With at most 1000 of them, runs
    // with neighbouring seeds share none of these numbers.
    testSetCommand->add_option("--distractors", testSet.distractors, "Prints that are not targets (--hard)")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000));
    // The pointer is kept so that the three shape options below can depend on this one. As this
    // option itself needs --hard, giving any of them requires both.
    auto* fabric = testSetCommand
                       ->add_option("--fabric", testSet.fabricShare,
                                    "Share of the prints laid on fabric: bent over a cylinder and wrinkled (--hard)")
                       ->capture_default_str()
                       ->check(CLI::Range(0.0, 1.0))
                       ->needs("--hard");
    // Each radius is checked only against its own range here. A minimum of 8 with the default
    // maximum of 6 passes the parser and is refused by makeTestSet with exit code 2.
    testSetCommand->add_option("--min-radius", testSet.minRadiusWidths, "Smallest cylinder radius in print widths")
        ->capture_default_str()
        ->check(CLI::Range(0.5, 100.0))
        ->needs(fabric);
    testSetCommand->add_option("--max-radius", testSet.maxRadiusWidths, "Largest cylinder radius in print widths")
        ->capture_default_str()
        ->check(CLI::Range(0.5, 100.0))
        ->needs(fabric);
    // The depth is relative: 0.015 on a print 20 cm wide is 3 mm, and the upper limit of 0.1 would
    // be 2 cm.
    testSetCommand
        ->add_option("--wrinkle-depth", testSet.wrinkleDepth, "Deepest wrinkle as a share of the print width")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 0.1))
        ->needs(fabric);
    testSetCommand->add_option("-o,--output", testSet.output, "Folder to write the frames into")->required();

    app.set_version_flag("--version", std::string("vestro-dataset ") + VESTRO_VERSION);

    // This macro returns from main by itself on a parse error or a request for help or the
    // version, so the code below runs only with options that passed their checks.
    CLI11_PARSE(app, argc, argv);
    // The commands report what they foresee; anything else from the libraries still ends as a message.
    try {
        // A subcommand tests true when it was the one given. Since one of the four must be,
        // inspect needs no test of its own.
        if (*buildCommand) return vestro_dataset::buildDataset(build);
        if (*printCommand) return vestro_dataset::makePrintPicture(print);
        if (*testSetCommand) return vestro_dataset::makeTestSet(testSet);
        return vestro_dataset::inspectDataset(inspectFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
}
