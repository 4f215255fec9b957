/*
 * Copies the dataset files one after another from the streaming assets to the persistent data
 * folder, then raises an event. isExtractedObb starts the coroutine, which awaits a web request
 * per file and hands the finished request to Save. Listeners should subscribe before the copy is
 * started, as the event is raised once at the end of a run.
 */
#include "hub/obb_extractor.h"

#include "hub/storage_paths.h"
#include "platform/file_system.h"

#include <array>
#include <filesystem>

namespace {
constexpr std::array<const char*, 2> kDatasetFiles = {"VestroPlus.dat", "VestroPlus.xml"};
}

void ObbExtractor::onCreate() {
    instance = this;
}

void ObbExtractor::addOnExtractRunning(const void* owner, ExtractAction action) {
    OnExtractRunning.add(owner, std::move(action));
}

void ObbExtractor::removeOnExtractRunning(const void* owner) {
    OnExtractRunning.remove(owner);
}

void ObbExtractor::isExtractedObb() {
    startTask(ExtractObbDatasets());
}

engine::Task ObbExtractor::ExtractObbDatasets() {
    const auto& app = engine::application();
    for (const char* name : kDatasetFiles) {
        const std::string source = hub::fileUrl(app.streamingAssetsPath + "/Trackset/" + name);
        const std::string target = app.persistentDataPath + "/Trackset/" + name;
        const std::string folder = std::filesystem::path(target).parent_path().string();
        // A folder that can't be made is logged and the loop goes on; the write in Save then
        // reports its own error.
        if (!engine::FileSystem::folderExists(folder)) {
            if (auto made = engine::FileSystem::createFolder(folder); !made) engine::Log::write(made.error);
        }
        auto read = engine::WebRequest::get(source);
        co_await read;
        Save(read, target);
        // Giving up the rest of the frame after a file keeps the copy from holding up the display.
        co_await engine::endOfFrame();
    }
    // Raised even when a file failed, because Save just logs errors. Subscribers therefore learn
    // that the copy has ended, not that it succeeded.
    OnExtractRunning.raise();
}

void ObbExtractor::Save(const engine::WebRequest& w, const std::string& outputPath) {
    if (w.failed()) {
        engine::Log::write("ObbExtractor: could not read " + w.url() + ": " + w.error());
    } else if (auto wrote = engine::FileSystem::writeBytes(outputPath, w.bytes()); !wrote) {
        engine::Log::write(wrote.error);
    } else {
        if (engine::FileSystem::fileExists(outputPath))
            engine::Log::write("File successfully saved at: " + outputPath);
        else
            engine::Log::write("Failure!! - File does not exist at: " + outputPath);
        return;
    }
    // Nothing new was written: an unreadable package file must not wipe a good copy of an earlier start.
    if (engine::FileSystem::fileExists(outputPath))
        engine::Log::write("Kept the earlier copy at: " + outputPath);
    else
        engine::Log::write("Failure!! - File does not exist at: " + outputPath);
}
