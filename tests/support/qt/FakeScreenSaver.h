#pragma once
// A ScreenSaver for tests: remembers whether the screen saver is held off and how often the
// program asked, so a test can check that a join releases it on every way out.
#include "platform/ScreenSaver.h"

namespace vorpel::test {

class FakeScreenSaver : public ScreenSaver {
public:
    void inhibit() override;
    void uninhibit() override;

    bool inhibited = false;
    int inhibitCalls = 0;
    int uninhibitCalls = 0;
};

} // namespace vorpel::test
