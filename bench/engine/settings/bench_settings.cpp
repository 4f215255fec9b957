// What a stored setting costs: a committed write, a read, and opening a store that holds many keys.

#include "engine/settings/settings_store.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Holds a uniquely named folder for one benchmark run. Each benchmark declares it before its
// store, so reverse destruction order ends the store first and then removes the folder.
struct TempFolder {
    fs::path path;
    TempFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "vestro-bench-settings-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal here instead of throwing out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void committedSetInt(benchmark::State& state) {
    TempFolder tmp;
    engine::SettingsStore store((tmp.path / "prefs.db").string());
    // Incremented before each write, so no write repeats the stored number.
    int i = 0;
    for (auto _ : state)
        store.setInt("scoreNFL", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(committedSetInt);

void committedSetString(benchmark::State& state) {
    TempFolder tmp;
    engine::SettingsStore store((tmp.path / "prefs.db").string());
    std::string value(static_cast<size_t>(state.range(0)), 'v');
    for (auto _ : state)
        store.setString("generation", value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(committedSetString)->Arg(20)->Arg(4096);

void getString(benchmark::State& state) {
    TempFolder tmp;
    engine::SettingsStore store((tmp.path / "prefs.db").string());
    // Stored before the loop, so the write is untimed and every read looks up an existing key.
    store.setString("language", "english");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.getString("language"));
}
BENCHMARK(getString);

void openWithKeys(benchmark::State& state) {
    TempFolder tmp;
    auto path = (tmp.path / "prefs.db").string();
    {
        engine::SettingsStore store(path);
        for (int i = 0; i < state.range(0); ++i)
            store.setInt("key" + std::to_string(i), i);
    }
    // Each pass times construction, one lookup and the store's destruction.
    for (auto _ : state) {
        engine::SettingsStore store(path);
        benchmark::DoNotOptimize(store.has("key0"));
    }
}
BENCHMARK(openWithKeys)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
