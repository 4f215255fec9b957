#include "server/response_body.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace backend {
namespace {

// Pieces of a streamed file: big enough for few system calls, small beside a bundle.
constexpr std::size_t kFilePiece = 256 << 10;

struct OpenFile {
    explicit OpenFile(int descriptor) : fd(descriptor) {}
    ~OpenFile() { ::close(fd); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
    std::vector<char> piece = std::vector<char>(kFilePiece);
};

// The whole body of a streamed answer, for shapes that need it in memory (faults and rate limits).
std::string takeBody(httplib::Response& res) {
    if (!res.content_provider_) return std::move(res.body);
    std::string body;
    body.reserve(res.content_length_);
    httplib::DataSink sink;
    sink.write = [&body](const char* data, std::size_t length) {
        body.append(data, length);
        return true;
    };
    sink.is_writable = [] { return true; };
    while (body.size() < res.content_length_ &&
           res.content_provider_(body.size(), res.content_length_ - body.size(), sink)) {
    }
    res.content_provider_ = nullptr;
    res.content_length_ = 0;
    return body;
}

} // namespace

bool streamFile(httplib::Response& res, const std::filesystem::path& file, const char* contentType) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    auto open = std::make_shared<OpenFile>(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    res.status = 200;
    res.set_content_provider(
        static_cast<std::size_t>(info.st_size), contentType,
        [open](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // A file that shrank while it is sent ends the answer short: the client sees a cut body.
            const ssize_t n = ::pread(open->fd, open->piece.data(), std::min(length, open->piece.size()),
                                      static_cast<off_t>(offset));
            return n > 0 && sink.write(open->piece.data(), static_cast<std::size_t>(n));
        });
    return true;
}

std::size_t bodySize(const httplib::Response& res) {
    return res.content_provider_ ? res.content_length_ : res.body.size();
}

void shapeBody(httplib::Response& res, const BodyShape& shape) {
    if (!shape.bytesPerSecond && !shape.cutAfter) return;
    auto body = std::make_shared<std::string>(takeBody(res));
    res.body.clear();
    std::string type = res.get_header_value("Content-Type");
    res.headers.erase("Content-Type");
    std::size_t sendable = std::min(body->size(), shape.cutAfter.value_or(body->size()));
    // Ten slices a second keep a throttled download's progress smooth without busy sleeping.
    std::size_t slice =
        shape.bytesPerSecond ? std::max<std::size_t>(shape.bytesPerSecond / 10, 1) : 64 * 1024;
    std::uint64_t rate = shape.bytesPerSecond;

    res.set_content_provider(
        body->size(), type,
        [body, sendable, slice, rate](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // Returning false with bytes still owed makes the server close the
            // connection: the client sees a body shorter than its Content-Length.
            if (offset >= sendable) return false;
            std::size_t n = std::min({length, sendable - offset, slice});
            if (rate)
                std::this_thread::sleep_for(
                    std::chrono::microseconds(static_cast<std::int64_t>(n * 1000000 / rate)));
            return sink.write(body->data() + offset, n);
        });
}

} // namespace backend
