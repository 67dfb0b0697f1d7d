// The one argument of a table program is the file it writes: write(out) fills it, and a file
// that could not be written is an error (exit 1), a missing argument a usage error (exit 2).
#pragma once

#include <fstream>
#include <iostream>

namespace kelvara::chance {

template <typename Write>
int WriteTableFile(int argc, char** argv, const char* program, Write write) {
    if (argc != 2) {
        std::cerr << "usage: " << program << " OUTPUT.inc\n";
        return 2;
    }
    std::ofstream out(argv[1]);
    write(out);
    out.close();
    if (!out) {
        std::cerr << program << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace kelvara::chance
