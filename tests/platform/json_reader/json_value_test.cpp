/*
 * Checks the loose way of reading JSON, where values are reached by key and index and a conversion
 * that cannot be made gives the caller's fallback. Lookups can be chained without checks, because
 * looking into something absent gives another absent value. Errors come from parsing alone, and
 * then the parsed value is absent too. A value taken out of a document keeps that document alive.
 */
#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine::JsonValue;
using engine::parseJson;

// A raw string, so each \" reaches the parser as a JSON escape. The second data element has only a
// url, and Size is too large for 32 bits.
constexpr const char* signedUrlAnswer = R"({
  "code": 200, "success": true, "message": "OK",
  "data": [
    {"url": "http://127.0.0.1:9000/content/vestro?X-Amz-Signature=abc",
     "metadata": {"Key": "vestro", "LastModified": "2021-03-15T08:12:45.000Z", "ETag": "\"9b2cf535f27731c974343645a3985328\"",
                  "Size": 5000000000, "StorageClass": "STANDARD",
                  "Owner": {"DisplayName": "vestro", "ID": "02d6176db174dc93cb1b899f7c6078f08654445fe8cf1b6ce98d8855f66bdbf4"}}},
    {"url": "second"}
  ]
})";

TEST(JsonValue, KeysAndIndicesReachNestedValues) {
    auto parsed = parseJson(signedUrlAnswer);
    ASSERT_TRUE(parsed) << parsed.error;
    const JsonValue& root = parsed.value;
    EXPECT_EQ(root["data"][0]["url"].asString(), "http://127.0.0.1:9000/content/vestro?X-Amz-Signature=abc");
    EXPECT_EQ(root["data"][0]["metadata"]["LastModified"].asString(), "2021-03-15T08:12:45.000Z");
    // Needs the 64-bit read: 5000000000 is above the largest int, for which asInt gives its
    // fallback.
    EXPECT_EQ(root["data"][0]["metadata"]["Size"].asInt64(), 5000000000);
    EXPECT_EQ(root["data"][0]["metadata"]["Owner"]["DisplayName"].asString(), "vestro");
    EXPECT_EQ(root["data"][1]["url"].asString(), "second");
    EXPECT_EQ(root["code"].asInt(), 200);
    EXPECT_TRUE(root["success"].asBool());
    EXPECT_EQ(root["data"].size(), 2u);
    // For an object size() counts its members, for an array its elements.
    EXPECT_EQ(root.size(), 4u);
    EXPECT_TRUE(root.has("message"));
    EXPECT_FALSE(root.has("Message")) << "keys are case-sensitive";
    // The keys come back sorted, not in the order of the text, where Key stands before ETag.
    EXPECT_EQ(root["data"][0]["metadata"].keys(),
              (std::vector<std::string>{"ETag", "Key", "LastModified", "Owner", "Size", "StorageClass"}));
}

TEST(JsonValue, WhateverIsAbsentReadsAsMissingAndGivesTheFallback) {
    auto root = parseJson(signedUrlAnswer).value;
    // Each way of missing, whether a wrong key, a wrong index or a wrong kind of container, must
    // end in the same Missing value.
    const std::pair<const char*, JsonValue> cases[] = {
        {"absent key", root["nope"]},
        {"index past the end", root["data"][2]},
        {"index into an object", root[0]},
        {"key into an array", root["data"]["url"]},
        {"key into a string", root["message"]["x"]},
        {"a chain below something absent", root["nope"][3]["deeper"][0]},
        {"default value", JsonValue()},
    };
    for (auto& [name, v] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(v.exists());
        EXPECT_EQ(v.type(), engine::JsonType::Missing);
        // The fallbacks here differ from the empty string, zero and false, so an ordinary default
        // would not pass for them.
        EXPECT_EQ(v.asString("fb"), "fb");
        EXPECT_EQ(v.asInt(-1), -1);
        EXPECT_EQ(v.asInt64(-1), -1);
        EXPECT_EQ(v.asFloat(0.5f), 0.5f);
        EXPECT_TRUE(v.asBool(true));
        EXPECT_EQ(v.size(), 0u);
        EXPECT_FALSE(v.has("url"));
        EXPECT_EQ(v.dump(), "");
    }
}

// Fractions are cut towards zero, so -7.9 gives -7. A string converts to a number only if all of
// it is one: "12" gives 12, "12abc" the fallback. A number too large for the type asked for gives
// the fallback as well: 3000000000 fails as int but not as int64. Only true and the string "true"
// read as true; 42 does not.
TEST(JsonValue, ConversionsOfEachKind) {
    struct Case {
        const char* json;
        std::string asString;
        int asInt;
        std::int64_t asInt64;
        float asFloat;
        bool asBool;
    };
    // Fallbacks are "fb", -1, -1, -1 and false, so that a converted value is told from a fallback.
    const Case cases[] = {
        {"42", "42", 42, 42, 42.0f, false},
        {"-7.9", "-7.9", -7, -7, -7.9f, false},
        {"\"12\"", "12", 12, 12, 12.0f, false},
        {"\"2.5\"", "2.5", 2, 2, 2.5f, false},
        {"\"12abc\"", "12abc", -1, -1, -1.0f, false},
        {"\"\"", "", -1, -1, -1.0f, false},
        {"\"true\"", "true", -1, -1, -1.0f, true},
        {"true", "true", -1, -1, -1.0f, true},
        {"null", "fb", -1, -1, -1.0f, false},
        {"[1]", "fb", -1, -1, -1.0f, false},
        {"{\"a\":1}", "fb", -1, -1, -1.0f, false},
        {"3000000000", "3000000000", -1, 3000000000, 3e9f, false},
        {"18446744073709551615", "18446744073709551615", -1, -1, 1.8446744e19f, false},
        {"1e300", "1e+300", -1, -1, static_cast<float>(1e300), false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto parsed = parseJson(c.json);
        ASSERT_TRUE(parsed) << parsed.error;
        const auto& v = parsed.value;
        EXPECT_EQ(v.asString("fb"), c.asString);
        EXPECT_EQ(v.asInt(-1), c.asInt);
        EXPECT_EQ(v.asInt64(-1), c.asInt64);
        // Compares within a few float steps, as values such as -7.9 have no exact binary form.
        EXPECT_FLOAT_EQ(v.asFloat(-1.0f), c.asFloat);
        EXPECT_EQ(v.asBool(false), c.asBool);
    }
}

TEST(JsonValue, MalformedTextGivesAnErrorWithItsPlace) {
    // Empty text is an error too, and so are text after a complete value, single quotes and a byte
    // that is not UTF-8.
    const char* cases[] = {"",        "{",       "{\"code\":}", "[1, 2", "nul", "{\"a\":1} trailing",
                           "{'a':1}", "\"\xff\""};
    for (auto text : cases) {
        SCOPED_TRACE(text);
        auto parsed = parseJson(text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error.rfind("malformed JSON: ", 0), 0u) << parsed.error;
        // Each of these texts is a single line, so the line is 1 and only the column differs.
        EXPECT_NE(parsed.error.find("line 1, column"), std::string::npos) << parsed.error;
        // The parser library's own exception tag must not show in the message.
        EXPECT_EQ(parsed.error.find("json.exception"), std::string::npos) << parsed.error;
        EXPECT_FALSE(parsed.value.exists());
    }
}

TEST(JsonValue, AViewKeepsItsDocumentAlive) {
    // Outlives the root below, which is gone at the closing brace, so the read after it works only
    // if this value holds on to the document.
    JsonValue url;
    {
        auto root = parseJson(signedUrlAnswer).value;
        url = root["data"][0]["url"];
    }
    EXPECT_EQ(url.asString(), "http://127.0.0.1:9000/content/vestro?X-Amz-Signature=abc");
}

} // namespace
