/*
 * Hands the command line to runBatchProcess and exits with its result.
 */
#include "batch/BatchRun.h"

int main(int argc, char** argv)
{
    return vorpel::runBatchProcess(argc, argv);
}
