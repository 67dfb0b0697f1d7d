/* The floor of a command that reads the stored history (scripts/bench-commands): the least a
 * program does to open the history file and step its rows in the order of their indices,
 * reading every column. With "print" it also prints each row, one line of index, date and
 * numbers, through one buffer. Knows nothing of the program: plain C on libsqlite3.
 * Usage: draws_reader FILE [print] */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && strcmp(argv[2], "print") != 0)) {
        fprintf(stderr, "usage: draws_reader FILE [print]\n");
        return 2;
    }
    const int print = argc == 3;
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "draws_reader: %s\n", db != NULL ? sqlite3_errmsg(db) : "no memory");
        return 1;
    }
    sqlite3_stmt* rows = NULL;
    if (sqlite3_prepare_v2(db,
                           "SELECT idx, n1, n2, n3, n4, n5, day FROM draws WHERE idx >= ? "
                           "ORDER BY idx",
                           -1, &rows, NULL) != SQLITE_OK) {
        fprintf(stderr, "draws_reader: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_bind_int(rows, 1, 0);
    static char buffer[1 << 16];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    long long sum = 0;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        int values[6];
        for (int c = 0; c < 6; ++c) values[c] = sqlite3_column_int(rows, c);
        const unsigned char* day = sqlite3_column_text(rows, 6);
        if (print) {
            printf("%d,%s,%d,%d,%d,%d,%d\n", values[0], (const char*)day, values[1], values[2],
                   values[3], values[4], values[5]);
        } else {
            sum += values[0] + values[1] + values[2] + values[3] + values[4] + values[5] +
                   (day != NULL ? day[0] : 0);
        }
    }
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "draws_reader: %s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    /* What was read is used, so that no step can be left out. */
    if (!print && sum == -1) puts("");
    return fflush(stdout) == 0 ? 0 : 1;
}
