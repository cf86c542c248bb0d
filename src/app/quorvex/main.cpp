// The quorvex program: its options, then the CommandLine run in console or windowed mode (program.h).
#include "app/quorvex/program.h"

int main(int argc, char* argv[]) { return qv::app::runProgram(argc, argv); }
