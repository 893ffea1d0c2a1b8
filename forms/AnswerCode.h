#pragma once
// The number LastAnswer keeps for the button that answered a message box: the system's own
// dialog result codes, so the field means what it always meant.
#include "platform/Dialogs.h"

namespace vorpel {

inline constexpr int answerCode(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return 1;
    case DialogButton::Cancel:
        return 2;
    case DialogButton::Yes:
        return 6;
    case DialogButton::No:
        return 7;
    case DialogButton::YesToAll:
        return 10;
    }
    return 0;
}

} // namespace vorpel
