/*
 * Enters the program through RunMorvane and returns its exit code.
 */
#include "MorvaneMain.h"

int main(int argc, char **argv)
{
    return RunMorvane(argc, argv);
}
