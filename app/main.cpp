/*
 * Passes the process arguments to runVorpel and returns its exit code.
 */
#include "app/VorpelApp.h"

int main(int argc, char** argv)
{
    return vorpel::runVorpel(argc, argv);
}
