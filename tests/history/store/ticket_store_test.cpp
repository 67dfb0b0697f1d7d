// The tickets in the stored history: a year of weekly tickets settled through the store's own
// transactions as draws are stored, corrected, taken back and imported, and as prize tables
// and payouts change; after every step the settlements kept are exactly those the file's draws,
// tables and payouts give, one a stored draw of a ticket. The ticket tables' constraints, a
// version 2 file read as it is and upgraded, and refusals that change nothing.
#include "history/store/ticket_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/ticket_draws.h"  // tests/
#include "history/store/sqlite_draw_store.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::Day;
using test_support::ExampleTable;
using test_support::ExpectSettledAsTheFileHolds;
using test_support::kFive;
using test_support::kFour;
using test_support::kNone;
using test_support::kThree;
using test_support::kTicketNumbers;
using test_support::kTwo;
using test_support::LaterTable;
using test_support::LoadOk;
using test_support::ReadBytes;
using test_support::RunSql;
using test_support::TempFolder;

// A year of weekly tickets, each on a Friday from 1996-09-06 (six draws a week then): ticket
// w + 1 for week w, at the table's price. The history ends before the draw of week 50.
class StoredYear : public testing::Test {
  protected:
    // Order matters: draws and prize tables go in before the tickets, so AddTickets itself settles
    // what it can. With 52 weekly tickets and an archive ending just before week 50's draw, 50
    // settle at once and two wait. A later test starts from this state, so a changed week or
    // record here shifts the sums expected further down.
    void SetUp() override {
        // Only the dates of this history matter: DrawOnDate needs a history to turn a Friday into
        // a draw index, and the records themselves are all kNone.
        const DrawHistory calendar = DrawHistory::FromArchive(std::vector<DrawRecord>(300, kNone));
        std::vector<Ticket> tickets;
        for (int week = 0; week < 52; ++week) {
            // Counting in day numbers carries the weeks over month and year ends: week 10 is
            // 1996-09-06 plus 70 days, 1996-11-15, and week 30 is 1997-04-04, past the later
            // table's start on 1997-03-01.
            const DrawDate friday = DateOfDayNumber(DayNumber(Day(1996, 9, 6)) + 7 * week);
            const std::optional<DrawIndex> draw = DrawOnDate(calendar, friday);
            ASSERT_TRUE(draw);
            // The id is left 0 for the store to assign, and the missing cost means the table's
            // price, which the ledger test sees as 1.00 a play.
            tickets.push_back({0, kTicketNumbers, *draw, 1, std::nullopt});
            m_drawOfWeek.push_back(*draw);
        }
        // The size equals week 50's index, so the last stored draw is the one just before it. The
        // assignments below must therefore keep to weeks under 50, or they write past the end.
        m_archive.assign(static_cast<std::size_t>(m_drawOfWeek[50]), kNone);
        m_archive[Week(3)] = kTwo;     // a free ticket, 1.00 at face
        m_archive[Week(10)] = kThree;  // 15.00
        m_archive[Week(20)] = kFour;   // 350.00
        m_archive[Week(30)] = kThree;  // 20.00 under the later table
        m_archive[Week(40)] = kFour;   // the estimate 400.00, or what was paid
        m_archive[Week(45)] = kFive;   // the jackpot, capped: counted in full
        ASSERT_TRUE(m_store.ReplaceHistory(m_archive).Ok());
        ASSERT_TRUE(StorePrizeTable(m_store, ExampleTable(Day(1996, 1, 1))).Ok());
        ASSERT_TRUE(StorePrizeTable(m_store, LaterTable()).Ok());
        TicketsAdded added;
        const StoreOutcome outcome = AddTickets(m_store, tickets, "year.csv", &added);
        ASSERT_TRUE(outcome.Ok()) << outcome.reason;
        // Ids 1 to 52 in the order of the vector are what lets the tests turn week w into ticket w
        // + 1.
        ASSERT_EQ(added.first, 1);
        ASSERT_EQ(added.last, 52);
        // Weeks 0 to 49 have a stored draw; the tickets of weeks 50 and 51 are kept without a
        // settlement.
        ASSERT_EQ(added.settled.settled, 50);
        ExpectSettledAsTheFileHolds(m_file, "the tickets added");
    }

    // The draw index as a vector subscript; valid for m_archive only when the week is under 50.
    std::size_t Week(int week) const { return static_cast<std::size_t>(m_drawOfWeek[week]); }

    // Reads the file again on each call, so a test sees the state after its latest change. A
    // failed read is reported and yields an empty book, which lets the rest of the test run on.
    TicketBook Book() {
        std::string error;
        std::optional<TicketBook> book = ReadTicketBook(m_store, error);
        EXPECT_TRUE(book) << error;
        return book.value_or(TicketBook{});
    }
    // The kept settlement of week `week`'s ticket, and how many times it was settled again.
    std::optional<std::pair<Settlement, int>> Kept(int week) {
        // The settlements and the counts of settling again are parallel vectors, matched by
        // position k. Stopping at the first match is enough because each of the year's tickets is
        // for one draw.
        const TicketBook book = Book();
        for (std::size_t k = 0; k < book.rows.settlements.size(); ++k) {
            if (book.rows.settlements[k].ticket == week + 1) {
                return std::pair{book.rows.settlements[k], book.rows.settledAgain[k]};
            }
        }
        // Nothing kept: the ticket's draw is not stored, or the ticket has been removed.
        return std::nullopt;
    }
    // Keeps the order in which the journal is read, which the tests rely on when they take entry 1
    // as the later of two.
    std::vector<TicketEntry> Journal(TicketEntryKind kind) {
        std::string error;
        const auto entries = ReadTicketJournal(m_store, error);
        EXPECT_TRUE(entries) << error;
        std::vector<TicketEntry> chosen;
        for (const TicketEntry& entry : entries.value_or(std::vector<TicketEntry>{})) {
            if (entry.kind == kind) chosen.push_back(entry);
        }
        return chosen;
    }
    // Goes through the same CommitDraw that appends a draw; what makes it a correction is the
    // index, which must be that of a draw already stored.
    StoreOutcome Correct(int week, const DrawRecord& record, ChangeSource source,
                         std::int64_t undoes = 0) {
        // Loaded afresh, so the history handed over matches the file whatever the test changed
        // before.
        DrawHistory history = LoadOk(m_file);
        return CommitDraw(m_store, history, m_drawOfWeek[week], record, source, std::nullopt,
                          undoes);
    }

    // The order of these members matters: the path is built from the folder and the store from the
    // path. Destruction runs backwards, so the store is gone before its folder.
    TempFolder m_folder;
    fs::path m_file = m_folder / "history.sqlite3";
    SqliteDrawStore m_store{m_file};
    // Holds all 52 weeks, two more than the archive has draws for.
    std::vector<DrawIndex> m_drawOfWeek;
    // The records as first stored, from which the import test builds its shorter history.
    std::vector<DrawRecord> m_archive;
};

// Checks one week for each way a prize comes about, then the totals, then the two tickets still
// waiting as their draws arrive.
TEST_F(StoredYear, EachStoredDrawSettlesByTheTableOfItsDateAndTheRestWait) {
    // The last field is the first day of the prize table that settled the play: weeks up to 25
    // fall before 1997-03-01, later ones after it. Weeks 10 and 30 both match three numbers, yet
    // pay 15.00 and 20.00.
    struct Expected {
        int week;
        int matches;
        std::int64_t cents;
        PrizeBasis basis;
        DrawDate table;
    };
    for (const Expected& e : {Expected{3, 2, 100, PrizeBasis::FreeTicket, Day(1996, 1, 1)},
                              Expected{10, 3, 1500, PrizeBasis::Fixed, Day(1996, 1, 1)},
                              Expected{20, 4, 35000, PrizeBasis::Fixed, Day(1996, 1, 1)},
                              Expected{30, 3, 2000, PrizeBasis::Fixed, Day(1997, 3, 1)},
                              Expected{40, 4, 40000, PrizeBasis::Estimate, Day(1997, 3, 1)},
                              Expected{45, 5, 2500000, PrizeBasis::Fixed, Day(1997, 3, 1)},
                              Expected{49, 0, 0, PrizeBasis::None, Day(1997, 3, 1)}}) {
        const auto kept = Kept(e.week);
        ASSERT_TRUE(kept) << e.week;
        EXPECT_EQ(kept->first.draw, m_drawOfWeek[e.week]);
        EXPECT_EQ(kept->first.matches, e.matches) << e.week;
        EXPECT_EQ(kept->first.prize.cents, e.cents) << e.week;
        EXPECT_EQ(kept->first.basis, e.basis) << e.week;
        EXPECT_EQ(kept->first.table, e.table) << e.week;
        // Week 45 alone reaches the capped prize; the mark says a cap may lower it, while the
        // amount stays the full 25000.00.
        EXPECT_EQ(kept->first.capMayApply, e.week == 45) << e.week;
        EXPECT_EQ(kept->second, 0) << e.week;
    }
    EXPECT_FALSE(Kept(50));
    EXPECT_FALSE(Kept(51));
    const StoredLedger ledger = LedgerOfBook(Book(), {});
    ASSERT_TRUE(ledger.result.ledger);
    EXPECT_EQ(ledger.result.ledger->plays, 50);
    // Waiting plays are counted apart and add nothing to the spending, which is 50 plays at 1.00.
    EXPECT_EQ(ledger.result.ledger->pendingPlays, 2);
    EXPECT_EQ(MoneyText(ledger.result.ledger->spent), "50.00");
    // The six wins add up: 1.00 + 15.00 + 350.00 + 20.00 + 400.00 + 25000.00. The free ticket is
    // counted at its face value.
    EXPECT_EQ(MoneyText(ledger.result.ledger->won), "25786.00");
    EXPECT_EQ(ledger.settledAgain, 0);
    // The ledger's own read, which takes only what it shows, gives the same figures.
    std::string error;
    const std::optional<StoredLedger> read = ReadStoredLedger(m_store, {}, error);
    ASSERT_TRUE(read && read->result.ledger) << error;
    EXPECT_EQ(read->result.ledger->plays, 50);
    EXPECT_EQ(read->result.ledger->pendingPlays, 2);
    EXPECT_EQ(read->result.ledger->won, ledger.result.ledger->won);
    EXPECT_EQ(read->result.ledger->expected, ledger.result.ledger->expected);
    EXPECT_EQ(read->ticketCount, 52);

    // The draws of weeks 50 and 51 stored: each ticket settles once, the normal course, which
    // the journal does not list.
    DrawHistory history = LoadOk(m_file);
    // Appends up to and including week 51's draw, relying on CommitDraw to lengthen the history it
    // is given. Only that last draw matches four numbers; week 50 and the draws between win
    // nothing.
    while (history.DrawCount() <= m_drawOfWeek[51]) {
        const DrawRecord next = history.DrawCount() == m_drawOfWeek[51] ? kFour : kNone;
        ASSERT_TRUE(CommitDraw(m_store, history, history.DrawCount(), next).Ok());
    }
    // A play that wins nothing still keeps a settlement, which is what tells it from one that
    // waits.
    ASSERT_TRUE(Kept(50));
    EXPECT_EQ(Kept(51)->first.basis, PrizeBasis::Estimate);
    EXPECT_TRUE(Journal(TicketEntryKind::SettledAgain).empty());
    ExpectSettledAsTheFileHolds(m_file, "the last draws stored");
}

// Week 45 goes from five matches to three and back. Each way adds one to the ticket's count and
// one entry to the journal, so the undo ends at the old prize but with a count of 2.
TEST_F(StoredYear, ACorrectedDrawAndItsUndoSettleAgainAndAreJournalled) {
    ASSERT_TRUE(Correct(45, kThree, ChangeSource::CommandLine).Ok());
    const auto corrected = Kept(45);
    // Three matches under the table from 1997-03-01 pay 20.00 instead of the 25000.00 jackpot.
    EXPECT_EQ(corrected->first.prize.cents, 2000);
    EXPECT_EQ(corrected->first.matches, 3);
    EXPECT_EQ(corrected->first.drawn, kThree);
    EXPECT_EQ(corrected->second, 1);
    ExpectSettledAsTheFileHolds(m_file, "the correction");
    std::vector<TicketEntry> again = Journal(TicketEntryKind::SettledAgain);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].ticket, 46);
    EXPECT_EQ(again[0].draw, m_drawOfWeek[45]);
    // The entry's text must still tell the prize that the correction replaced, since the
    // settlement itself now holds only the new one.
    EXPECT_NE(again[0].detail.find("25000.00"), std::string::npos) << again[0].detail;
    std::string error;
    const auto corrections = m_store.Corrections(error);
    ASSERT_TRUE(corrections) << error;
    ASSERT_EQ(corrections->back().kind, JournalKind::Correction);
    EXPECT_EQ(again[0].afterCorrection, corrections->back().id) << "logged after its correction";
    EXPECT_EQ(LedgerOfBook(Book(), {}).settledAgain, 1);

    // Taken back: settled again as it was, journalled once more.
    const UndoOutcome undo = m_store.UndoNewestChange();
    ASSERT_TRUE(undo.outcome.Ok()) << undo.outcome.reason;
    EXPECT_EQ(undo.undone.index, m_drawOfWeek[45]);
    // The undo brings back the draw, and the prize follows from settling by it; the count goes on
    // to 2 and is not set back.
    EXPECT_EQ(Kept(45)->first.prize.cents, 2500000);
    EXPECT_EQ(Kept(45)->second, 2);
    again = Journal(TicketEntryKind::SettledAgain);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1].source, ChangeSource::Undo);
    ExpectSettledAsTheFileHolds(m_file, "the undo");
}

TEST_F(StoredYear, AnImportSettlesEveryTicketAgainAndTakesBackThoseOfDrawsNoLongerThere) {
    // Ends just before week 48's draw, so the settled tickets 49 and 50 lose their draws, while
    // week 10 changes from three matches to four.
    std::vector<DrawRecord> shorter(m_archive.begin(), m_archive.begin() + Week(48));
    shorter[Week(10)] = kFour;
    ASSERT_TRUE(m_store.ReplaceHistory(shorter).Ok());
    // From 15.00 to 350.00, still by the table from 1996-01-01.
    EXPECT_EQ(Kept(10)->first.prize.cents, 35000);
    EXPECT_FALSE(Kept(48));
    EXPECT_FALSE(Kept(49));
    // Of the tickets whose draws remain, only week 10's came out differently, and only it is
    // journalled.
    ASSERT_EQ(Journal(TicketEntryKind::SettledAgain).size(), 1u);
    const std::vector<TicketEntry> unsettled = Journal(TicketEntryKind::Unsettled);
    // Tickets 51 and 52 are not listed: they had no settlement to take back.
    ASSERT_EQ(unsettled.size(), 2u);
    EXPECT_EQ(unsettled[0].ticket, 49);
    EXPECT_EQ(unsettled[1].ticket, 50);
    ExpectSettledAsTheFileHolds(m_file, "the import");
}

TEST_F(StoredYear, ATableBetweenTwoSettlesItsDrawsAgainAndTheEarlierStaysBeforeIt) {
    PrizeTable middle = ExampleTable(Day(1996, 11, 1));
    // This tier is the one for three matches, as week 10's prize of 1700 cents shows below. An
    // amount found in neither of the other tables tells which table was used.
    middle.tiers[2].amount = Money::Units(17);
    PrizeTableStored stored;
    ASSERT_TRUE(StorePrizeTable(m_store, middle, &stored).Ok());
    // A new start date adds a table between its neighbours, and the outcome names both of them;
    // nothing is replaced.
    EXPECT_FALSE(stored.replaced);
    EXPECT_EQ(stored.earlierFrom, Day(1996, 1, 1));
    EXPECT_EQ(stored.nextFrom, Day(1997, 3, 1));
    // Week 10 (1996-11-15) wins match 3 under the middle table; week 3 stays under the first.
    EXPECT_EQ(Kept(10)->first.prize.cents, 1700);
    EXPECT_EQ(Kept(10)->first.table, Day(1996, 11, 1));
    EXPECT_EQ(Kept(3)->first.table, Day(1996, 1, 1));
    EXPECT_EQ(Kept(30)->first.prize.cents, 2000);
    // Every play from 1996-11-01 to the later table's date names another table now.
    EXPECT_EQ(stored.settled.settledAgain,
              static_cast<std::int64_t>(Journal(TicketEntryKind::SettledAgain).size()));
    // Weeks 8 to 25 are the eighteen Fridays from 1996-11-01 to 1997-02-28, and only weeks 10 and
    // 20 among them win. More than ten can be reached only if losing plays, whose table changes
    // too, are settled again as well.
    EXPECT_GT(stored.settled.settledAgain, 10);
    ExpectSettledAsTheFileHolds(m_file, "the middle table");
}

// Follows ticket 41, of week 40, through a payout, its removal and its return. Another ticket is
// added in between, so the restore has to work although the removal is no longer the newest change
// to the tickets.
TEST_F(StoredYear, ARemovedTicketComesBackWithItsIdAndPayouts) {
    PayoutRecorded paid;
    // No draw is named; the ticket has just one. The paid 412.37 takes the place of the estimated
    // 400.00.
    const StoreOutcome payout = RecordPayout(m_store, 41, std::nullopt, Money::Cents(41237), &paid);
    ASSERT_TRUE(payout.Ok()) << payout.reason;
    EXPECT_EQ(paid.before.basis, PrizeBasis::Estimate);
    EXPECT_EQ(paid.after.basis, PrizeBasis::Paid);
    EXPECT_EQ(Kept(40)->first.prize.cents, 41237);
    ExpectSettledAsTheFileHolds(m_file, "the payout");

    Ticket removed;
    ASSERT_TRUE(RemoveTicket(m_store, 41, &removed).Ok());
    EXPECT_EQ(removed.firstDraw, m_drawOfWeek[40]);
    EXPECT_FALSE(Kept(40));
    // The payout leaves with its ticket, so none stays behind for a ticket that is not there.
    EXPECT_TRUE(Book().rows.payouts.empty());
    ExpectSettledAsTheFileHolds(m_file, "the removal");
    // A ticket added meanwhile takes a new id, never the removed one's.
    TicketsAdded added;
    ASSERT_TRUE(
        AddTickets(m_store, {{0, kTicketNumbers, 10, 1, Money::Cents(10)}}, {}, &added).Ok());
    // One past the highest id given so far. Had the new ticket taken 41, the removed one could not
    // come back under its own id.
    EXPECT_EQ(added.first, 53);

    std::string error;
    const std::optional<TicketEntry> removal = NewestUndoableRemoval(m_store, error);
    ASSERT_TRUE(removal) << error;
    EXPECT_EQ(removal->ticket, 41);
    ASSERT_EQ(removal->kept.size(), 1u);
    ASSERT_TRUE(RestoreTicket(m_store, *removal).Ok());
    const auto back = Kept(40);
    ASSERT_TRUE(back);
    // Basis Paid shows that the payout came back too; without it the play would settle at the
    // estimate of 400.00.
    EXPECT_EQ(back->first.basis, PrizeBasis::Paid);
    EXPECT_EQ(back->first.prize.cents, 41237);
    ExpectSettledAsTheFileHolds(m_file, "the restore");
    // Taken back once: the same removal is not undone twice.
    EXPECT_EQ(RestoreTicket(m_store, *removal).status, StoreStatus::Changed);
    EXPECT_FALSE(NewestUndoableRemoval(m_store, error)) << error;
}

// A refusal names its reason and leaves the file as it was.
struct RefusalCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // A plain function pointer: the lambdas below convert to it only because they capture nothing,
    // and so must reach the file through the store they are given.
    StoreOutcome (*change)(SqliteDrawStore& store);
    // Only a part of the message, searched for anywhere in it.
    const char* reason;
    // Lets GoogleTest print the case by its name instead of as raw bytes.
    friend void PrintTo(const RefusalCase& row, std::ostream* out) { *out << row.name; }
};

// Each case gets a freshly built year, so no case sees what another did.
class StoredYearRefuses : public StoredYear, public testing::WithParamInterface<RefusalCase> {};

TEST_P(StoredYearRefuses, AndChangesNothing) {
    // Taken after SetUp has written the whole year, so the comparison at the end covers just the
    // refused change.
    const std::string before = ReadBytes(m_file);
    const StoreOutcome outcome = GetParam().change(m_store);
    EXPECT_EQ(outcome.status, StoreStatus::Refused) << outcome.reason;
    EXPECT_NE(outcome.reason.find(GetParam().reason), std::string::npos) << outcome.reason;
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // message begin with the file's path.
    EXPECT_EQ(outcome.reason.rfind(m_file.string() + ": ", 0), 0u) << outcome.reason;
    // Compares bytes rather than rows, so a change written and then taken back by a second write
    // would show as well.
    EXPECT_EQ(ReadBytes(m_file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StoredYearRefuses,
    testing::Values(
        RefusalCase{"MorePlaysThanAHistoryKeeps",
                    [](SqliteDrawStore& store) {
                        // 40 tickets of 27999 draws make 1119960 plays. Each ticket alone stays
                        // below the million, so the limit has to be applied to their sum.
                        std::vector<Ticket> many(40, {0, kTicketNumbers, 0, 27999, std::nullopt});
                        return AddTickets(store, many, {});
                    },
                    "at most 1000000"},
        RefusalCase{"ATableOfAnotherCurrency",
                    [](SqliteDrawStore& store) {
                        PrizeTable euros = ExampleTable(Day(1999, 1, 1));
                        // The date is free and the rest is the example table, so the currency is
                        // what sets this one apart from the tables stored.
                        euros.currency = "EUR";
                        return StorePrizeTable(store, euros);
                    },
                    "currency"},
        RefusalCase{"RemovingATicketThatIsNot",
                    [](SqliteDrawStore& store) { return RemoveTicket(store, 99); },
                    "there is no ticket 99"},
        RefusalCase{"APayoutOfAFixedPrize",
                    [](SqliteDrawStore& store) {
                        // Ticket 11 is week 10's, with three matches at a fixed 15.00, for which
                        // no other amount can have been paid.
                        return RecordPayout(store, 11, std::nullopt, Money::Units(14));
                    },
                    "only a pari-mutuel prize or a capped one"},
        RefusalCase{"APayoutOfADrawToCome",
                    [](SqliteDrawStore& store) {
                        // Ticket 52 is week 51's, one of the two whose draw SetUp leaves out.
                        return RecordPayout(store, 52, std::nullopt, Money::Units(14));
                    },
                    "is not stored yet"},
        RefusalCase{
            "APayoutOfADrawNotTheTickets",
            [](SqliteDrawStore& store) { return RecordPayout(store, 41, 3, Money::Units(14)); },
            "ticket 41 is not for draw 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every connection opened meanwhile refuses to write settlements, as SQLite lets a program
// refuse a statement: a draw whose tickets cannot settle is not stored either.
class SettlementsRefused {
  public:
    // The registration holds for the whole process but acts only on connections opened after it.
    // The test's store is built earlier, so the refusal takes effect only if the store opens a
    // connection for its change while this object lives.
    SettlementsRefused() { EXPECT_EQ(sqlite3_auto_extension(Entry()), SQLITE_OK); }
    // Without this, connections opened by later tests in the same process would be refused too. It
    // must name the same entry point that was registered.
    ~SettlementsRefused() { sqlite3_cancel_auto_extension(Entry()); }
    // A copy would cancel the registration when destroyed, while the first object still counts on
    // it.
    SettlementsRefused(const SettlementsRefused&) = delete;
    SettlementsRefused& operator=(const SettlementsRefused&) = delete;

  private:
    // SQLite asks this while it prepares a statement, and SQLITE_DENY makes the preparation fail.
    // For inserts and updates the first text argument is the table's name; for other actions it
    // may be null, hence the check. Deleting settlements and writing other tables stay allowed.
    static int Refuse(void*, int action, const char* table, const char*, const char*, const char*) {
        const bool settlements = table != nullptr && std::string(table) == "settlements";
        return (action == SQLITE_INSERT || action == SQLITE_UPDATE) && settlements ? SQLITE_DENY
                                                                                   : SQLITE_OK;
    }
    // Runs for each new connection. Its result is passed on, so if the authorizer cannot be set,
    // the opening fails instead of giving a connection that refuses nothing.
    static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
        return sqlite3_set_authorizer(db, Refuse, nullptr);
    }
    // SQLite takes entry points as functions without arguments but calls them with the three that
    // Install declares, so the cast is part of its interface.
    static void (*Entry())() { return reinterpret_cast<void (*)()>(&Install); }
};

// Storing a draw and settling its tickets must succeed or fail as one. With the settlements
// refused, neither the file, the history in memory nor the journal may show the draw.
TEST_F(StoredYear, ADrawWhoseTicketsCannotSettleIsNotStored) {
    DrawHistory history = LoadOk(m_file);
    {
        // The inner block ends the refusal before the checks that follow it.
        const SettlementsRefused refused;
        // Week 50's draw is the next one: its ticket settles with it, or neither is stored.
        while (history.DrawCount() < m_drawOfWeek[50]) {
            ASSERT_TRUE(CommitDraw(m_store, history, history.DrawCount(), kNone).Ok());
        }
        // CommitDraw works on the history it is given, so a copy is needed to tell whether a
        // failure left a trace in it.
        const DrawHistory withoutIt = history;
        const StoreOutcome outcome = CommitDraw(m_store, history, history.DrawCount(), kFive);
        // Failed rather than Refused: the draw itself is acceptable, and it is the writing that
        // did not succeed.
        EXPECT_EQ(outcome.status, StoreStatus::Failed);
        EXPECT_NE(outcome.reason.find("cannot settle the tickets of draw " +
                                      std::to_string(m_drawOfWeek[50])),
                  std::string::npos)
            << outcome.reason;
        EXPECT_EQ(history, withoutIt) << "the history in memory is left as it was";
        EXPECT_EQ(LoadOk(m_file), withoutIt);
        // A correction of a settled draw is refused the same way.
        EXPECT_EQ(Correct(45, kThree, ChangeSource::CommandLine).status, StoreStatus::Failed);
    }
    EXPECT_EQ(Kept(45)->first.prize.cents, 2500000);
    std::string error;
    const auto journal = m_store.Corrections(error);
    ASSERT_TRUE(journal) << error;
    // Looks only for corrections, since the journal may hold entries of other kinds.
    EXPECT_TRUE(std::none_of(journal->begin(), journal->end(), [](const CorrectionEntry& entry) {
        return entry.kind == JournalKind::Correction;
    })) << "the correction is not journalled";
    ExpectSettledAsTheFileHolds(m_file, "after the refusals");
}

// Rows written past this program's checks: the file itself refuses each.
struct ConstraintCase {
    // Serves as the test's name, under the same limits as in RefusalCase.
    const char* name;
    const char* sql;
    friend void PrintTo(const ConstraintCase& row, std::ostream* out) { *out << row.name; }
};

// The full year is needed beneath each case, as several statements update rows that SetUp stored.
class TicketConstraint : public StoredYear, public testing::WithParamInterface<ConstraintCase> {};

TEST_P(TicketConstraint, TheFileRefusesARowThisProgramWouldNotWrite) {
    sqlite3* db = nullptr;
    // A connection of its own, past the store, so nothing but the file's schema stands between the
    // statement and the rows.
    ASSERT_EQ(sqlite3_open(m_file.c_str(), &db), SQLITE_OK);
    // SQLITE_CONSTRAINT is the general code; SQLite gives the finer ones only to connections that
    // ask for them.
    EXPECT_EQ(sqlite3_exec(db, GetParam().sql, nullptr, nullptr, nullptr), SQLITE_CONSTRAINT)
        << GetParam().sql;
    sqlite3_close(db);
    // A statement that breaks a constraint is undone as a whole, so the year's settlements must
    // still agree with its draws.
    ExpectSettledAsTheFileHolds(m_file, GetParam().name);
}

// The ticket rows use id 99, clear of the year's 1 to 52, so a taken id is not what refuses them.
// The updates must find a row: one that matches nothing breaks no constraint and would return
// SQLITE_OK, failing the test.
INSTANTIATE_TEST_SUITE_P(
    Rows, TicketConstraint,
    testing::Values(
        ConstraintCase{"TicketNumberOutside",
                       "INSERT INTO tickets VALUES (99, 1, 2, 3, 4, 36, 0, "
                       "1, NULL)"},
        ConstraintCase{"TicketNumbersNotAscending",
                       "INSERT INTO tickets VALUES (99, 2, 1, 3, 4, 5, 0, 1, NULL)"},
        ConstraintCase{"TicketPastTheCalendar",
                       "INSERT INTO tickets VALUES (99, 1, 2, 3, 4, 5, 27990, 11, NULL)"},
        ConstraintCase{"TicketOfNoDraws",
                       "INSERT INTO tickets VALUES (99, 1, 2, 3, 4, 5, 0, 0, "
                       "NULL)"},
        ConstraintCase{"NegativeCost", "INSERT INTO tickets VALUES (99, 1, 2, 3, 4, 5, 0, 1, -5)"},
        ConstraintCase{"CostPastTheLargestAmount",
                       "INSERT INTO tickets VALUES (99, 1, 2, 3, 4, 5, 0, 1, 1000000000000)"},
        ConstraintCase{"PayoutOfMatchSix", "INSERT INTO payouts VALUES (0, 1, 6, 100)"},
        ConstraintCase{"SettlementOfAnotherState",
                       "UPDATE settlements SET state = 'won' WHERE ticket = 1"},
        ConstraintCase{"SettlementWithoutItsTable",
                       "UPDATE settlements SET table_from = NULL WHERE ticket = 1"},
        ConstraintCase{"TierOfAnotherKind",
                       "UPDATE prize_tiers SET kind = 'lottery' WHERE match = 5"},
        ConstraintCase{"CapWithoutPool",
                       "UPDATE prize_tiers SET cap_pool = NULL WHERE cap_pool IS NOT NULL"},
        ConstraintCase{"LowerCaseCurrency", "UPDATE prize_tables SET currency = 'usd'"},
        ConstraintCase{"JournalEntryOfAnotherKind",
                       "INSERT INTO ticket_journal(after_correction, at, kind, source, detail) "
                       "VALUES (0, 'now', 'ticket won', 'command line', '')"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading must cope with a file that has no ticket tables without touching it; only a change
// upgrades it, and a copy of the old file is kept beside it.
TEST(TicketStoreVersion, AVersion2FileIsReadAsItIsAndUpgradedByItsFirstTicket) {
    TempFolder folder;
    const fs::path file = folder / "history.sqlite3";
    std::vector<DrawRecord> archive(300, kNone);
    // The one winning draw, which the ticket added below is for.
    archive[10] = kFive;
    test_support::MakeVersion2Database(file, archive);
    const std::string before = ReadBytes(file);

    SqliteDrawStore store(file);
    std::string error;
    const std::optional<TicketBook> book = ReadTicketBook(store, error);
    ASSERT_TRUE(book) << error;
    EXPECT_FALSE(book->history) << "a file without the ticket tables has no tickets";
    EXPECT_TRUE(book->rows.tickets.empty());
    const std::optional<StoredLedger> ledger = ReadStoredLedger(store, {}, error);
    ASSERT_TRUE(ledger && ledger->result.ledger) << error;
    EXPECT_EQ(ledger->result.ledger->plays, 0);
    EXPECT_TRUE(ReadTicketJournal(store, error)->empty());
    // Equal bytes show that opening the store and all three reads wrote nothing, not even a new
    // version number.
    EXPECT_EQ(ReadBytes(file), before) << "reading changed the file";
    EXPECT_EQ(test_support::UserVersionOf(file), 2);

    // Stored before the ticket, so that the ticket has a table to settle by when it is added. This
    // is also the first change made to the file.
    ASSERT_TRUE(StorePrizeTable(store, ExampleTable(Day(1994, 11, 18))).Ok());
    ASSERT_TRUE(AddTickets(store, {{0, kTicketNumbers, 10, 1, std::nullopt}}, {}).Ok());
    EXPECT_EQ(test_support::UserVersionOf(file), kStoreSchemaVersion);
    // The copy beside it is the version 2 file as it was, taken before the first change.
    EXPECT_EQ(test_support::UserVersionOf(store.UpgradeBackupFile(2)), 2);
    // The draws must be the same on both sides of the upgrade, in the copy and in the file itself.
    EXPECT_EQ(LoadOk(store.UpgradeBackupFile(2)).DrawArchive(), archive);
    EXPECT_EQ(LoadOk(file).DrawArchive(), archive);
    ExpectSettledAsTheFileHolds(file, "the upgrade");
    // A second store on the same file, so the result comes from what was written and not from
    // anything the first one holds.
    SqliteDrawStore after(file);
    // Five matches at draw 10 give 25000.00, settled as the ticket was added because its draw was
    // already stored.
    EXPECT_EQ(ReadTicketBook(after, error)->rows.settlements.at(0).prize.cents, 2500000);
}

}  // namespace
}  // namespace kelvara
