#pragma once
// A rule that climbs out of its folder into a window: the check must refuse it. The includes
// of its own layer, however spelt, pass.
#include "../core/Rule.h"
#include "../forms/JoinWindow.h"
#include "Rule.h"
