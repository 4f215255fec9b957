#pragma once
// An S3-compatible store for a test: @20minutes/s3rver (tests/server/s3store, installed by
// `./run deps`) under Node on a free loopback port, with a folder of its own and one bucket.
// Its key pair is the package's built-in one, "S3RVER" / "S3RVER".

#include "tests/support/backend_process.h"

#include <string>

namespace backend::test {

class S3TestStore {
  public:
    explicit S3TestStore(const std::string& bucket);
    ~S3TestStore();
    S3TestStore(const S3TestStore&) = delete;
    S3TestStore& operator=(const S3TestStore&) = delete;

    const std::string& skipReason() const { return skipReason_; }
    const std::string& url() const { return url_; } ///< "http://127.0.0.1:PORT/"
    void stop();

    static constexpr const char* accessKeyId = "S3RVER";
    static constexpr const char* secretKey = "S3RVER";

  private:
    TempDir folder_;
    pid_t pid_ = -1;
    std::string url_;
    std::string skipReason_;
};

} // namespace backend::test
