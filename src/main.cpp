// No arguments: the window (until it exists, the help). A command: the command line.
#include <iostream>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    return kelvara::cli::RunCommandLine(argc, argv, std::cout, std::cerr);
}
