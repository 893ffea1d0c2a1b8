#include "app/VorpelApp.h"

#include <QApplication>

namespace vorpel {

int runVorpel(int argc, char** argv)
{
    QApplication app(argc, argv);
    return 0;
}

} // namespace vorpel
