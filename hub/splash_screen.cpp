/*
 * Copies marker pictures that are not yet in the persistent data folder, as a coroutine started
 * with the component. It lists the shipped folder, maps each picture to its target path, and reads
 * and writes the missing ones. Errors with single pictures are logged and the loop goes on.
 */
#include "hub/splash_screen.h"

#include "engine/web/web_request.h"
#include "hub/storage_paths.h"
#include "platform/file_system.h"

void SplashScreen::onStart() {
    startTask(ExtractObbDatasets());
}

engine::Task SplashScreen::ExtractObbDatasets() {
    co_await engine::nextFrame();
    const auto& app = engine::application();
    const std::string shipped = app.streamingAssetsPath;
    const std::string source = shipped + "/VestroPlus";
    const std::string target = app.persistentDataPath + "/VestroPlus";
    if (auto made = engine::FileSystem::createFolder(target); !made) engine::Log::write(made.error);

    // Inside a phone package the folder is no plain directory and can't be listed: nothing to do then.
    auto listed = engine::FileSystem::listFiles(source, "*.jpg");
    if (!listed) {
        engine::Log::write("SplashScreen: no marker pictures copied: " + listed.error);
        co_return;
    }
    engine::Log::write(std::to_string(listed->size()) + " => " + source);

    for (const std::string& file : *listed) {
        // Cutting off the shipped prefix keeps the subfolder: with "/app" as prefix,
        // "/app/VestroPlus/a.jpg" becomes the persistent folder plus "/VestroPlus/a.jpg".
        const std::string out = app.persistentDataPath + file.substr(shipped.size());
        // Skipped pictures also skip the frame wait below, so a complete folder is passed over
        // quickly.
        if (engine::FileSystem::exists(out)) continue;
        auto read = engine::WebRequest::get(hub::fileUrl(file));
        co_await read;
        if (read.failed()) {
            engine::Log::write("SplashScreen: could not read " + file + ": " + read.error());
        } else if (auto wrote = engine::FileSystem::writeBytes(out, read.bytes()); !wrote) {
            engine::Log::write(wrote.error);
        }
        co_await engine::endOfFrame();
    }
}
