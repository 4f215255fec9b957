#pragma once

namespace backend::test {

/// A port that was free a moment ago on 127.0.0.1 (for servers that can't be told to pick one).
int freeLoopbackPort();

} // namespace backend::test
