#pragma once
// A service that climbs to a header the tree lacks: judged by the path it spells, refused.
#include "./../platform/Dialogs.h"
