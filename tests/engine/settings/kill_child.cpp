// Writes stored settings until it is killed, reporting each committed write on stdout so the
// parent knows exactly what must survive: "<i>\n" after key "n<i>" was set.
// Usage: settings_kill_child <database>

#include "engine/settings/settings_store.h"

#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    engine::SettingsStore store(argv[1]);
    if (!store.isPersistent()) return 3;
    store.setString("version", "v.2.1.3.2.II_15032021");
    store.setFloat("volume", 0.25f);
    for (int i = 0;; ++i) {
        store.setInt("n" + std::to_string(i), i * 7);
        std::string line = std::to_string(i) + "\n";
        if (write(STDOUT_FILENO, line.data(), line.size()) < 0) return 4;
    }
}
