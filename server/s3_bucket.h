#pragma once
// A bucket of an S3-compatible object store holding the content bundles. Phones download from the
// store itself through presigned addresses; the store checks the signature and the expiry.

#include "server/sigv4.h"
#include "server/storage.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace backend {

struct S3BucketSetup {
    std::string endpoint; ///< "http(s)://host[:port]/", path-style addressing
    std::string bucket;
    SigV4Key key;         ///< the store's access key id and secret
    std::chrono::milliseconds timeout{2000};
};

class S3Bucket {
  public:
    explicit S3Bucket(S3BucketSetup setup);

    /// An address of the object for `method`, valid for `expirySeconds` from now.
    std::string presignedUrl(const std::string& method, const std::string& key, std::int64_t expirySeconds) const;

    /// The object's size, ETag and modification time (a presigned HEAD); nothing when the store has no
    /// such object. Throws Unavailable when the store can't be reached, refuses or fails.
    std::optional<StoredObject> describe(const std::string& key) const;

  private:
    S3BucketSetup setup_;
};

} // namespace backend
