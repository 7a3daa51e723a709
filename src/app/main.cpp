/*
 * Hands the process arguments to run and returns its exit code.
 */
#include "app/run.h"

int main(int argc, char** argv) { return tavrine::run(argc, argv); }
