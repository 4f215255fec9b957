/*
 * Waits a tenth of a second after start, then hides LoadingPanel if set.
 */
#include "content/virtual_data_manager.h"

void VirtualDataManager::onStart() {
    startTask(hidePanel());
}

engine::Task VirtualDataManager::hidePanel() {
    co_await engine::seconds(0.1);
    if (LoadingPanel) LoadingPanel->setActive(false);
}
