#pragma once
// A rule that reaches a window through the include path: the check must refuse it.
#include <forms/JoinWindow.h>
