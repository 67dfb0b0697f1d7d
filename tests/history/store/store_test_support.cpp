/*
 * Builds draw databases for tests, changes or reads them behind the store's back, and compares
 * them with what the store gives. The version 1 file is written as plain SQL, while the version 2
 * file is made by the store and then cut back; both go through RunSql. The helpers that take a
 * path share no state but the file itself. A fatal check in a helper ends that helper only, and
 * the calling test runs on, marked as failed.
 */
#include "store_test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "history/builtin_history.h"
#include "history/store/sqlite_draw_store.h"
#include "history/store/ticket_schema.h"
#include "history/store/ticket_store.h"

namespace kelvara::test_support {

DrawHistory LoadOk(const std::filesystem::path& file) {
    SqliteDrawStore store(file);
    HistoryLoad load = store.Load();
    EXPECT_TRUE(load.Ok()) << load.error;
    // The check above does not stop the function, so a failed load still needs a history to
    // return; its own optional may be empty and must not be read.
    return load.Ok() ? std::move(*load.history) : BuiltInHistory();
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void RunSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

void MakeDatabase(const std::filesystem::path& file, const std::vector<DrawRecord>& archive) {
    std::string sql =
        "PRAGMA user_version=1; BEGIN; CREATE TABLE draws(idx INTEGER PRIMARY KEY, "
        "n1 INTEGER NOT NULL, n2 INTEGER NOT NULL, n3 INTEGER NOT NULL, n4 INTEGER NOT NULL, "
        "n5 INTEGER NOT NULL);";
    for (std::size_t d = 0; d < archive.size(); ++d) {
        sql += "INSERT INTO draws VALUES(" + std::to_string(d);
        // The numbers are bytes, yet std::to_string writes them as digits: draw 0 with 1 to 5
        // becomes INSERT INTO draws VALUES(0,1,2,3,4,5);
        for (auto n : archive[d].numbers) sql += "," + std::to_string(n);
        sql += ");";
    }
    // SQLite refuses to switch to WAL inside a transaction, so the switch comes after the commit.
    sql += "COMMIT; PRAGMA journal_mode=WAL;";
    RunSql(file, sql);
}

void MakeVersion2Database(const std::filesystem::path& file,
                          const std::vector<DrawRecord>& archive) {
    SqliteDrawStore store(file);
    ASSERT_TRUE(store.ReplaceHistory(archive).Ok());
    // The ticket tables go and the version number falls in one transaction, so a failure between
    // them cannot leave the two at odds.
    std::string sql = "BEGIN;";
    for (const TicketTableShape& table : kTicketTableShapes) {
        sql += std::string("DROP TABLE ") + table.name + ";";
    }
    sql += "PRAGMA user_version=2; COMMIT;";
    RunSql(file, sql);
}

void MakeDatabaseOfVersion(int version, const std::filesystem::path& file,
                           const std::vector<DrawRecord>& archive) {
    ASSERT_TRUE(version == 1 || version == 2);
    if (version == 1) {
        MakeDatabase(file, archive);
    } else {
        MakeVersion2Database(file, archive);
    }
}

int UserVersionOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int version = -1;
    // Opening read-only does not create a missing file, so its version stays -1.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            version = sqlite3_column_int(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

void ExpectSettledAsTheFileHolds(const std::filesystem::path& file, const std::string& step) {
    SqliteDrawStore store(file);
    std::string error;
    const std::optional<TicketBook> book = ReadTicketBook(store, error);
    ASSERT_TRUE(book && book->history) << step << ": " << error;
    std::vector<Settlement> expected;
    for (const Settlement& s :
         SettleTickets(book->rows.tickets, *book->history, book->rows.tables, book->rows.payouts)) {
        // Settlements that are not stored ones are left out of the expectation; the comparison
        // below also holds the order.
        if (s.Stored()) expected.push_back(s);
    }
    EXPECT_EQ(book->rows.settlements, expected) << step;
}

DrawRecord SeededDraw(unsigned seed) {
    DrawRecord record;
    unsigned state = seed * 2654435761u + 12345u;
    int filled = 0;
    while (filled < kNumbersPerDraw) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the upper half picks the number.
        // Seed 0 starts at 12345, steps to 3554416254, and its upper half 54236 leaves 21 when
        // divided by 35, so the first number is 22.
        const int n = static_cast<int>((state >> 16) % kHighestNumber) + 1;
        // A repeat is drawn again without moving on, so the loop ends only with distinct numbers.
        if (record.Contains(n)) continue;
        record.numbers[filled++] = static_cast<std::uint8_t>(n);
    }
    std::sort(record.numbers.begin(), record.numbers.end());
    return record;
}

}  // namespace kelvara::test_support
