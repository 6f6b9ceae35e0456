/*
 * Hands the process's arguments to runProgram and returns its exit status.
 */
#include "host/program/program.h"

int main(int argc, char** argv) {
    return zentrova::runProgram(argc, argv);
}
