/*
 * Maps the service's JSON answer onto nested plain structs: a Response holds a list of Data, each
 * with its MetaData and that record's owner. The describeJson overloads pair JSON keys with
 * members, and the RecordTag argument selects the overload for a type, so each record type carries
 * its own description.
 */
#pragma once
// The signed-URL service's answer as typed records, for callers that keep the whole answer
// (APIGetFileSample). GetTokenURL picks its two values out with the generic reader instead.

#include "platform/json_reader.h"

#include <cstdint>
#include <string>
#include <vector>

struct MetaOwner {
    std::string DisplayName;
    std::string ID;
};

struct MetaData {
    std::string Key;
    std::string LastModified; ///< ISO 8601, e.g. 2021-03-15T08:12:45.000Z
    std::string ETag;
    // A signed 32-bit count would end at 2147483647 bytes, just under 2 GiB.
    std::int64_t Size = 0; ///< bytes
    std::string StorageClass;
    MetaOwner Owner;
};

struct Data {
    std::string url; ///< the signed download address
    MetaData metadata;
};

// The initial values make an unfilled Response read as not successful, with code 0 and no data.
struct Response {
    int code = 0;
    bool success = false;
    std::string message;
    std::vector<Data> data;
};

// The key is a literal separate from the member pointer: renaming a member leaves the JSON format
// alone, while changing the literal changes the key that is matched. The function is inline so
// that several source files can include this header.
inline auto describeJson(engine::RecordTag<MetaOwner>) {
    return engine::describeRecord<MetaOwner>(engine::jsonField("DisplayName", &MetaOwner::DisplayName),
                                             engine::jsonField("ID", &MetaOwner::ID));
}
inline auto describeJson(engine::RecordTag<MetaData>) {
    return engine::describeRecord<MetaData>(
        engine::jsonField("Key", &MetaData::Key), engine::jsonField("LastModified", &MetaData::LastModified),
        engine::jsonField("ETag", &MetaData::ETag), engine::jsonField("Size", &MetaData::Size),
        engine::jsonField("StorageClass", &MetaData::StorageClass),
        engine::jsonField("Owner", &MetaData::Owner));
}
inline auto describeJson(engine::RecordTag<Data>) {
    return engine::describeRecord<Data>(engine::jsonField("url", &Data::url),
                                        engine::jsonField("metadata", &Data::metadata));
}
inline auto describeJson(engine::RecordTag<Response>) {
    return engine::describeRecord<Response>(
        engine::jsonField("code", &Response::code), engine::jsonField("success", &Response::success),
        engine::jsonField("message", &Response::message), engine::jsonField("data", &Response::data));
}
