#pragma once
// A Qt-free service that includes Qt: the check must refuse it.
#include <QString>
