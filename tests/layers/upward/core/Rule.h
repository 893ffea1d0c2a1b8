#pragma once
// A rule that reaches up into a window: the check must refuse it.
#include "forms/JoinWindow.h"
