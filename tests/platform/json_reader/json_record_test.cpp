/*
 * Checks that JSON text is read straight into plain structs, and that a value of the wrong kind is
 * refused with an error naming its path. Each struct has a describeJson overload, chosen by its
 * RecordTag, that pairs JSON names with members; the reader follows these descriptions down
 * through lists and nested records. A read returns a value and an error together, and after a
 * failure the value is a default record, so the result is tested before its value is used.
 */
#include "platform/json_reader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using engine::jsonField;
using engine::readJson;

// The signed-URL service's answer, field for field.
struct MetaOwner {
    std::string DisplayName;
    std::string ID;
};
struct MetaData {
    std::string Key;
    std::string LastModified;
    std::string ETag;
    // 64 bits wide, since the answer below holds 6442450944. The initialiser matters too: an
    // absent Size leaves this value as it is.
    std::int64_t Size = 0;
    std::string StorageClass;
    MetaOwner Owner;
};
struct Data {
    std::string url;
    MetaData metadata;
};
// The defaults differ from what the answers contain, so a field that was never written can be told
// from one that was read.
struct Response {
    int code = -1;
    bool success = false;
    std::string message = "none";
    std::vector<Data> data;
};

// Must stay in the namespace of its record, where the reader's templates find it through the tag's
// type. The return type is deduced, so the definition also has to come before the first read that
// uses it.
auto describeJson(engine::RecordTag<MetaOwner>) {
    return engine::describeRecord<MetaOwner>(jsonField("DisplayName", &MetaOwner::DisplayName),
                                             jsonField("ID", &MetaOwner::ID));
}
auto describeJson(engine::RecordTag<MetaData>) {
    return engine::describeRecord<MetaData>(
        jsonField("Key", &MetaData::Key), jsonField("LastModified", &MetaData::LastModified),
        jsonField("ETag", &MetaData::ETag), jsonField("Size", &MetaData::Size),
        jsonField("StorageClass", &MetaData::StorageClass), jsonField("Owner", &MetaData::Owner));
}
// metadata is a record itself, so its fields come from MetaData's own description and are not
// repeated here.
auto describeJson(engine::RecordTag<Data>) {
    return engine::describeRecord<Data>(jsonField("url", &Data::url), jsonField("metadata", &Data::metadata));
}
auto describeJson(engine::RecordTag<Response>) {
    return engine::describeRecord<Response>(
        jsonField("code", &Response::code), jsonField("success", &Response::success),
        jsonField("message", &Response::message), jsonField("data", &Response::data));
}

TEST(JsonRecords, TheWholeSignedUrlAnswerIsRead) {
    // "unknown" has no field in Response, and its nested content is passed over without an error.
    auto read = readJson<Response>(R"({
      "code": 200, "success": true, "message": "Success", "unknown": {"ignored": [1, 2]},
      "data": [
        {"url": "http://127.0.0.1:9000/vestro?sig=1",
         "metadata": {"Key": "vestro", "LastModified": "2021-03-15T08:12:45.000Z", "ETag": "\"e1\"",
                      "Size": 6442450944, "StorageClass": "STANDARD",
                      "Owner": {"DisplayName": "store", "ID": "02d6"}}},
        {"url": "http://127.0.0.1:9000/dino?sig=2",
         "metadata": {"Key": "dino", "LastModified": "2021-03-16T00:00:00Z", "ETag": "\"e2\"",
                      "Size": 12, "StorageClass": "COLD", "Owner": {"DisplayName": "", "ID": "x"}}}
      ]})");
    ASSERT_TRUE(read) << read.error;
    const Response& r = read.value;
    EXPECT_EQ(r.code, 200);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, "Success");
    // Stops the test here if the count is wrong, as the lines below index the list.
    ASSERT_EQ(r.data.size(), 2u);
    EXPECT_EQ(r.data[0].url, "http://127.0.0.1:9000/vestro?sig=1");
    EXPECT_EQ(r.data[0].metadata.Key, "vestro");
    EXPECT_EQ(r.data[0].metadata.LastModified, "2021-03-15T08:12:45.000Z");
    // The escaped quotes are part of the string and stay in it.
    EXPECT_EQ(r.data[0].metadata.ETag, "\"e1\"");
    // 6442450944 is 6 * 2^30, above the 32-bit limit of 2147483647, so it would not survive a pass
    // through int.
    EXPECT_EQ(r.data[0].metadata.Size, 6442450944);
    EXPECT_EQ(r.data[0].metadata.StorageClass, "STANDARD");
    EXPECT_EQ(r.data[0].metadata.Owner.DisplayName, "store");
    EXPECT_EQ(r.data[0].metadata.Owner.ID, "02d6");
    EXPECT_EQ(r.data[1].metadata.Key, "dino");
    EXPECT_EQ(r.data[1].metadata.Size, 12);
    EXPECT_EQ(r.data[1].metadata.Owner.ID, "x");
}

// An explicit null counts as absent for a field: message stays "none". The same holds inside list
// elements, where a missing url stays empty and a missing Size stays 0.
TEST(JsonRecords, MissingAndNullFieldsKeepTheirDefaults) {
    auto read =
        readJson<Response>(R"({"success": true, "message": null, "data": [{"metadata": {"Key": "k"}}]})");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value.code, -1);
    EXPECT_TRUE(read.value.success);
    EXPECT_EQ(read.value.message, "none");
    ASSERT_EQ(read.value.data.size(), 1u);
    EXPECT_EQ(read.value.data[0].url, "");
    EXPECT_EQ(read.value.data[0].metadata.Key, "k");
    EXPECT_EQ(read.value.data[0].metadata.Size, 0);

    // No field is required, so even an empty object is a successful read.
    auto empty = readJson<Response>("{}");
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_EQ(empty.value.message, "none");
    EXPECT_TRUE(empty.value.data.empty());
}

// The value decides, not the spelling: 403.0 and 1e3 are whole and give 403 and 1000, while 2.5 is
// refused in the next test.
TEST(JsonRecords, AWholeNumberWrittenWithAFractionIsAnInteger) {
    auto read = readJson<Response>(R"({"code": 403.0, "data": [{"metadata": {"Size": 1e3}}]})");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value.code, 403);
    EXPECT_EQ(read.value.data[0].metadata.Size, 1000);
}

// The path joins members with dots and adds list positions counted from 0, so a bad Size in the
// second element is "data[1].metadata.Size". Nothing is converted between kinds: "200" is no
// integer and 1 is no boolean. The range cases include 9223372036854775808, one above the largest
// 64-bit signed integer.
TEST(JsonRecords, AFaultNamesTheFieldPath) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"code": "200"})", "code: expected an integer, found a string"},
        {R"({"success": 1})", "success: expected a boolean, found an integer"},
        {R"({"message": ["a"]})", "message: expected a string, found an array"},
        {R"({"code": 2.5})", "code: expected an integer, found a number with a fraction"},
        {R"({"code": 3000000000})", "code: 3000000000 is out of range (-2147483648 to 2147483647)"},
        {R"({"data": {}})", "data: expected an array, found an object"},
        {R"({"data": [5]})", "data[0]: expected an object, found an integer"},
        {R"({"data": [{"url": "a"}, {"metadata": {"Size": "12"}}]})",
         "data[1].metadata.Size: expected an integer, found a string"},
        {R"({"data": [{"metadata": {"Owner": {"ID": 7}}}]})",
         "data[0].metadata.Owner.ID: expected a string, found an integer"},
        {R"({"data": [{"metadata": {"Size": 9223372036854775808}}]})",
         "data[0].metadata.Size: 9223372036854775808 is out of range (-9223372036854775808 to "
         "9223372036854775807)"},
        {R"([{"code": 1}])", "top level: expected an object, found an array"},
    };
    for (auto& [json, error] : cases) {
        SCOPED_TRACE(json);
        auto read = readJson<Response>(json);
        EXPECT_EQ(read.error, error);
        EXPECT_EQ(read.value.code, -1) << "a failed read gives the default record";
        // Holds even where an earlier element was good, as in the data[1] case: a failed read
        // hands out no partial list.
        EXPECT_TRUE(read.value.data.empty());
    }
    auto malformed = readJson<Response>(R"({"code": 200,)");
    // rfind from position 0 asks whether the text starts with this prefix. What follows it is left
    // open.
    EXPECT_EQ(malformed.error.rfind("malformed JSON: ", 0), 0u) << malformed.error;
}

// Covers the kinds of field that Response lacks: plain and nested lists, a float, an unsigned
// 16-bit number and an unconverted value.
struct Extra {
    std::vector<std::string> names;
    std::vector<std::vector<int>> grid;
    float ratio = 0;
    std::uint16_t port = 0;
    // Takes its JSON as it stands, whatever the shape, to be looked into later by key and index.
    engine::JsonValue raw;
};
auto describeJson(engine::RecordTag<Extra>) {
    return engine::describeRecord<Extra>(jsonField("names", &Extra::names), jsonField("grid", &Extra::grid),
                                         jsonField("ratio", &Extra::ratio), jsonField("port", &Extra::port),
                                         jsonField("raw", &Extra::raw));
}

// The limits of port are tried from both sides: 65535 fits, while -1 and 65536 must be refused and
// not wrap round to 65535 and 0.
TEST(JsonRecords, ListsNestedListsUnsignedFloatsAndRawValues) {
    auto read = readJson<Extra>(R"({"names": ["english", "العربية"], "grid": [[1, 2], [], [3]],
                                    "ratio": 0.25, "port": 65535, "raw": {"free": ["form", 1]}})");
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.value.names, (std::vector<std::string>{"english", "العربية"}));
    // The empty inner list keeps its place, so the rows after it do not move up.
    EXPECT_EQ(read.value.grid, (std::vector<std::vector<int>>{{1, 2}, {}, {3}}));
    // 0.25 is exact in binary, so plain equality works here.
    EXPECT_EQ(read.value.ratio, 0.25f);
    EXPECT_EQ(read.value.port, 65535);
    EXPECT_EQ(read.value.raw["free"][0].asString(), "form");

    // A null inside a list is an error, unlike a null field, which keeps its default. Nested lists
    // add one index for each level: grid[1][1] is the second item of the second row.
    const std::pair<const char*, const char*> faults[] = {
        {R"({"port": -1})", "port: -1 is out of range (0 to 65535)"},
        {R"({"port": 65536})", "port: 65536 is out of range (0 to 65535)"},
        {R"({"grid": [[1], [2, "x"]]})", "grid[1][1]: expected an integer, found a string"},
        {R"({"names": [null]})", "names[0]: expected a string, found null"},
        {R"({"ratio": "0.5"})", "ratio: expected a number, found a string"},
    };
    for (auto& [json, error] : faults) {
        SCOPED_TRACE(json);
        EXPECT_EQ(readJson<Extra>(json).error, error);
    }
}

} // namespace
