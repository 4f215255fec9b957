#pragma once
// A one-line progress bar on a terminal stream, redrawn in place.

#include <cstdio>
#include <string>

namespace vestro_dataset {

class ProgressBar {
  public:
    ProgressBar(std::FILE* out, int total) : out_(out), total_(total) {}
    /// Shows `done` of the total, with a label for the step under way.
    void show(int done, const std::string& label);
    /// Ends the line.
    void finish();

  private:
    std::FILE* out_;
    int total_;
};

} // namespace vestro_dataset
