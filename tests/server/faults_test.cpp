// Fault rules: reading, matching, wearing off.

#include "server/faults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend {
namespace {

using nlohmann::json;

// Checks fault rules without starting a server: JSON goes through faultFromJson into a FaultRule,
// matches decides which paths it covers, and FaultTable hands out the rule for a request and uses
// it up. The expected strings fix the wording of describe and parts of the error messages, so a
// change there has to be made here too.
TEST(FaultRules, ReadFromJsonAndBack) {
    FaultRule rule =
        faultFromJson(json::parse(R"({"path": "/a", "status": 503, "latency_ms": 20, "cut_after": 0,
                                                   "drop": true, "times": 3, "body": "<p>x</p>"})"),
                      "test");
    EXPECT_EQ(rule.path, "/a");
    EXPECT_EQ(rule.status, 503);
    EXPECT_EQ(rule.latencyMs, 20);
    // Zero is a real cut, before the first byte of the body, and not the same as having no cut:
    // describe still prints it.
    EXPECT_EQ(rule.cutAfter, 0u);
    EXPECT_TRUE(rule.drop);
    EXPECT_EQ(rule.times, 3);
    EXPECT_EQ(rule.body, "<p>x</p>");
    EXPECT_EQ(faultFromJson(faultToJson(rule), "again").describe(), rule.describe());
    // The body is shown by its size: "<p>x</p>" is 8 characters.
    EXPECT_EQ(rule.describe(), "drop status=503 body=8B latency=20ms cut-after=0");
}

TEST(FaultRules, BadRulesAreRefusedByKey) {
    // Each rule is paired with a piece of the message it must cause, so a refusal for some other
    // reason fails the case.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"status": 500})", "\"path\" is missing"},
        {R"({"path": "a", "status": 500})", "\"path\" must be"},
        {R"({"path": "/a"})", "does nothing"},
        {R"({"path": "/a", "status": 600})", "\"status\""},
        {R"({"path": "/a", "latency_ms": -1})", "\"latency_ms\""},
        {R"({"path": "/a", "cut_after": "10"})", "\"cut_after\""},
        {R"({"path": "/a", "drop": "yes"})", "\"drop\""},
        {R"({"path": "/a", "body": 5})", "\"body\""},
        {R"({"path": "/a", "status": 500, "when": 1})", "unknown key \"when\""},
        {R"([1])", "must be an object"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            faultFromJson(json::parse(text), "rule");
            ADD_FAILURE() << text << " accepted";
        } catch (const FaultError& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                << text << ": " << error.what();
        }
    }
}

TEST(FaultRules, ExactPathsAndPrefixes) {
    // "/api/products" is also the beginning of "/api/productsCount", which catches an exact rule
    // compared as a prefix. The starred rule needs its slash but nothing after it.
    FaultRule exact{"/api/products"}, prefix{"/pictures/*"};
    EXPECT_TRUE(exact.matches("/api/products"));
    EXPECT_FALSE(exact.matches("/api/productsCount"));
    EXPECT_FALSE(exact.matches("/api/product"));
    EXPECT_TRUE(prefix.matches("/pictures/a.jpg"));
    EXPECT_TRUE(prefix.matches("/pictures/"));
    EXPECT_FALSE(prefix.matches("/pictures"));
    EXPECT_FALSE(prefix.matches("/bundles/a"));
}

TEST(FaultRules, TableUsesTheFirstMatchAndForgetsWornOutRules) {
    FaultTable table;
    FaultRule once{"/a", 500};
    once.times = 1;
    table.add(once);
    // This rule matches "/a" too, so the first take shows that order decides, and the second that
    // a used-up rule lets the next one through.
    table.add(FaultRule{"/*", 404});
    EXPECT_EQ(table.take("/a")->status, 500);
    EXPECT_EQ(table.take("/a")->status, 404);
    // The used-up rule is removed from the table, not just passed over.
    EXPECT_EQ(table.rules().size(), 1u);
    EXPECT_EQ(table.take("/b")->status, 404);
    table.clear();
    EXPECT_FALSE(table.take("/a"));
}

} // namespace
} // namespace backend
