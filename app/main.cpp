/** @file main.cpp The process entry: everything runs in the program's start-up. */
#include "mainwindow/ui/program_startup.h"

int main(int argc, char **argv)
{
    return ProgramMain(argc, argv);
}
