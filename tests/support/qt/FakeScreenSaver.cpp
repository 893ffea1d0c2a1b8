/*
 * Counts each call but keeps one flag, so a single uninhibit() clears several inhibits.
 */
#include "tests/support/qt/FakeScreenSaver.h"

namespace vorpel::test {

void FakeScreenSaver::inhibit()
{
    ++inhibitCalls;
    inhibited = true;
}

void FakeScreenSaver::uninhibit()
{
    ++uninhibitCalls;
    inhibited = false;
}

} // namespace vorpel::test
