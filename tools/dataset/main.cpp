// vestro-dataset: turns print pictures into the tracking dataset (VestroPlus.dat and VestroPlus.xml)
// and shows what a dataset holds.

#include "tools/dataset/dataset_commands.h"

#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
    CLI::App app{"Builds and inspects image-target tracking datasets"};
    app.require_subcommand(1);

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

    std::filesystem::path inspectFolder;
    auto* inspectCommand = app.add_subcommand("inspect", "List the targets of a dataset");
    inspectCommand->add_option("folder", inspectFolder, "Folder holding VestroPlus.dat")->required();

    CLI11_PARSE(app, argc, argv);
    if (*buildCommand) return vestro_dataset::buildDataset(build);
    return vestro_dataset::inspectDataset(inspectFolder);
}
