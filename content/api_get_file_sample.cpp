/*
 * Posts one fixed form to the signed-URL endpoint and keeps the parsed answer for response().
 * GetAPIData starts the coroutine and returns its handle, so the answer is there only once that
 * task has finished.
 */
#include "content/api_get_file_sample.h"

#include "content/signed_url_answer.h"
#include "engine/web/web_request.h"
#include "platform/deployment.h"

namespace {
constexpr std::string_view kEndpoint = "api/v2/getFileSignedUrl";
}

std::string APIGetFileSample::FormatingMultipleInput(const std::vector<std::string>& paths) {
    std::string out = "[";
    // The paths a and b become ["a", "b"] and no paths become []. Names are put in as they are,
    // without escaping.
    for (std::size_t i = 0; i < paths.size(); ++i)
        out += (i ? ", \"" : "\"") + paths[i] + "\"";
    return out + "]";
}

std::string APIGetFileSample::baseAddress() const {
    if (!developmentHost.empty()) return developmentHost;
    const std::string& service = engine::deployment().signedUrlService;
    // Keeps what stands before the endpoint, its slash included, so the endpoint can be appended
    // again. An address without the endpoint gives an empty base, which stops the request.
    std::size_t at = service.find(kEndpoint);
    return at == std::string::npos ? std::string() : service.substr(0, at);
}

engine::TaskHandle APIGetFileSample::GetAPIData() {
    return startTask(postSample());
}

engine::Task APIGetFileSample::postSample() {
    const std::string base = baseAddress();
    if (base.empty()) {
        engine::Log::write("APIGetFileSample: no development host is configured");
        co_return;
    }
    auto request = engine::WebRequest::postForm(base + std::string(kEndpoint),
                                                {{"app", "Vestro"},
                                                 {"version", "V1"},
                                                 {"device", "android"},
                                                 {"filepath", FormatingMultipleInput(samplePaths)}});
    co_await request;
    // Leaves before _response is touched, so an earlier answer survives a failed request.
    if (request.failed()) {
        engine::Log::write("Request Error");
        co_return;
    }
    // Signatures are taken out first, since a signed URL in the log would give access to its file.
    engine::Log::write("Response " + content::hideSignatures(request.text()));
    auto read = engine::readJson<Response>(request.text());
    if (!read) engine::Log::write("APIGetFileSample: " + read.error);
    _response = std::move(read.value);
}
