#pragma once

namespace quorp::platform {

// Whether a file may have changed since the last question. An implementation that cannot tell says yes.
class FileChangeHint {
public:
    virtual ~FileChangeHint() = default;
    virtual bool mayHaveChanged() = 0;
};

} // namespace quorp::platform
