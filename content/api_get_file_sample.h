#pragma once
// APIGetFileSample: a sample caller of the signed-URL service that posts a fixed request and reads
// the whole answer into the typed records. It documents the list form of "filepath".

#include "content/signed_url_records.h"
#include "platform/engine.h"

#include <string>
#include <vector>

class APIGetFileSample : public engine::Component {
  public:
    /// Posts the sample form to developmentHost + "api/v2/getFileSignedUrl"; logs "Request Error" on a
    /// network or HTTP error, else "Response " + the body, and reads the body into response().
    engine::TaskHandle GetAPIData();
    /// The list form of "filepath": ["a", "b"].
    static std::string FormatingMultipleInput(const std::vector<std::string>& paths);

    const Response& response() const { return _response; }

  private:
    friend struct ContentDescription;
    engine::Task postSample();
    std::string baseAddress() const;

    /// Scene: base address of the development host, ending in "/" (empty: the deployment's service host).
    std::string developmentHost;
    std::vector<std::string> samplePaths{"siren_wagon_frenzy"};
    Response _response;
};
