/*
 * Checks by a table of URLs that urlForLog() puts "(hidden)" in place of key, credential and
 * signature values and leaves other query values readable.
 */
#include "engine/web/url_for_log.h"

#include <gtest/gtest.h>

namespace {

// A name without "=", as in "?token", has no value to hide and stays unchanged.
TEST(UrlForLog, HidesSecretQueryValuesOnly) {
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"http://h/pentrelip/validip.php?apikey=0123abcd", "http://h/pentrelip/validip.php?apikey=(hidden)"},
        {"http://h/b?X-Amz-Credential=AK%2F1&X-Amz-Date=2021&X-Amz-Signature=ff",
         "http://h/b?X-Amz-Credential=(hidden)&X-Amz-Date=2021&X-Amz-Signature=(hidden)"},
        {"http://h/api/products?limit=10&offset=0&category=&brand=1",
         "http://h/api/products?limit=10&offset=0&category=&brand=1"},
        {"http://h/plain", "http://h/plain"},
        {"http://h/p?token", "http://h/p?token"},
    };
    for (auto& c : cases)
        EXPECT_EQ(engine::urlForLog(c.url), c.shown);
}

} // namespace
