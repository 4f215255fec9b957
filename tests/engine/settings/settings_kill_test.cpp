// Stored settings must survive a process that is killed without any chance to close the store.

#include "engine/settings/settings_store.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(SettingsKill, EveryReportedWriteSurvivesSigkill) {
    vestro::testing::TempFolder tmp("settings");
    std::string db = (tmp.path() / "prefs.db").string();

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(KILL_CHILD_PATH, KILL_CHILD_PATH, db.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);

    // Kill it mid-stream, then drain the pipe: every number read was committed before it was printed.
    std::string pending;
    int lastCommitted = -1;
    bool killed = false;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        pending.append(buf, static_cast<size_t>(n));
        size_t eol;
        while ((eol = pending.find('\n')) != std::string::npos) {
            lastCommitted = std::stoi(pending.substr(0, eol));
            pending.erase(0, eol + 1);
        }
        if (!killed && lastCommitted >= 300) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(out[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended on its own with status " << status;
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(lastCommitted, 300);
    // The child never closed the database, so the writes are still in the write-ahead log.
    EXPECT_TRUE(std::filesystem::exists(db + "-wal"));

    engine::SettingsStore store(db);
    ASSERT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getString("version"), "v.2.1.3.2.II_15032021");
    EXPECT_EQ(store.getFloat("volume"), 0.25f);
    for (int i = 0; i <= lastCommitted; ++i)
        ASSERT_EQ(store.getInt("n" + std::to_string(i), -1), i * 7) << "key n" << i;
}

} // namespace
