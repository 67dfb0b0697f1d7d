// The floor of the program's start (scripts/bench-commands): a C++ program linked with the
// same libraries' roots as the program (the C++ standard library and libsqlite3), printing
// one line through a stream, as kelvara --version does. Knows nothing of the program.
#include <sqlite3.h>

#include <iostream>

int main() {
    std::cout << "start floor on SQLite " << sqlite3_libversion() << '\n';
    return std::cout.good() ? 0 : 1;
}
