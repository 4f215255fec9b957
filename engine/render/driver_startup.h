#pragma once
// Mesa keeps a few one-off allocations from driver start-up until the process ends; they are not ours
// to free. Under the leak checker, allocations made while a DriverStartup lives are not reported.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace engine {

struct DriverStartup {
    DriverStartup() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
    }
    ~DriverStartup() {
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
    DriverStartup(const DriverStartup&) = delete;
    DriverStartup& operator=(const DriverStartup&) = delete;
};

} // namespace engine
