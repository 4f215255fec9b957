#include "server/response_body.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace backend {

void shapeBody(httplib::Response& res, const BodyShape& shape) {
    if (!shape.bytesPerSecond && !shape.cutAfter) return;
    auto body = std::make_shared<std::string>(std::move(res.body));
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
