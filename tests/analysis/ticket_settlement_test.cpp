// Settlement: a year of weekly tickets against a history, settled by the table valid at each
// draw's date; a draw corrected after settlement and the correction taken back settle their
// tickets again, and the changes against the kept settlements never lose a ticket or settle
// one twice.
#include "analysis/ticket_settlement.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ticket_draws.h"

namespace kelvara {
namespace {

using test_support::Day;
using test_support::ExampleTable;
using test_support::kFive;
using test_support::kFour;
using test_support::kNone;
using test_support::kThree;
using test_support::kTicketNumbers;
using test_support::kTwo;
using test_support::Numbers;

// The tables: the example from 1996-01-01, and the later one from 1997-03-01.
PrizeTables Tables() {
    return PrizeTables({ExampleTable(Day(1996, 1, 1)), test_support::LaterTable()});
}

// A year of weekly tickets, each on a Friday from 1996-09-06 (six draws a week then): ticket
// id w + 1 for week w. The history ends before the draw of week 50: weeks 50 and 51 wait.
struct YearOfTickets : testing::Test {
    // Works in two passes, because the length of the archive depends on the draw index of week 50,
    // which is known only once the calendar has turned the Fridays into draws.
    void SetUp() override {
        // Serves only to look up dates; the drawn numbers in it are never settled.
        const DrawHistory calendar = DrawHistory::FromArchive(std::vector<DrawRecord>(300, kNone));
        for (int week = 0; week < 52; ++week) {
            const DrawDate friday = DateOfDayNumber(DayNumber(Day(1996, 9, 6)) + 7 * week);
            const auto draw = DrawOnDate(calendar, friday);
            // Stops the setup before the empty result would be dereferenced below.
            ASSERT_TRUE(draw) << DrawIsoDate(friday);
            // One draw a ticket and no cost of its own, so the cost comes from the price in the
            // table.
            tickets.push_back({week + 1, kTicketNumbers, *draw, 1, std::nullopt});
            drawOfWeek.push_back(*draw);
        }
        // The size equals the draw index of week 50, so the last stored draw is the one just
        // before it. An archive one record longer would settle that ticket too.
        std::vector<DrawRecord> archive(static_cast<std::size_t>(drawOfWeek[50]), kNone);
        archive[drawOfWeek[3]] = kTwo;     // a free ticket, 1.00 at face
        archive[drawOfWeek[10]] = kThree;  // 15.00
        archive[drawOfWeek[20]] = kFour;   // 350.00, the first table's last weeks
        archive[drawOfWeek[30]] = kThree;  // 20.00 under the second table
        archive[drawOfWeek[40]] = kFour;   // the estimate 400.00, or what was paid
        archive[drawOfWeek[45]] = kFive;   // the jackpot, capped: counted in full
        history = DrawHistory::FromArchive(std::move(archive));
    }

    // Settles from the present state of the members and keeps nothing, so a test changes a draw,
    // table, ticket or payout and calls it again to see the effect.
    std::vector<Settlement> Settle() const {
        return SettleTickets(tickets, history, tables, payouts);
    }
    // Indexing by week works because each ticket plays one draw and the settlements come in ticket
    // order. Once a ticket is erased, the later weeks move down by one.
    const Settlement& Of(const std::vector<Settlement>& all, int week) const {
        return all[static_cast<std::size_t>(week)];
    }

    // Parallel to drawOfWeek: entry w of both belongs to week w, and the ticket's id is w + 1.
    std::vector<Ticket> tickets;
    std::vector<DrawIndex> drawOfWeek;
    // A placeholder that SetUp replaces before a test body runs.
    DrawHistory history = DrawHistory::FromArchive(std::vector<DrawRecord>(200, kNone));
    PrizeTables tables = Tables();
    std::vector<Payout> payouts;
};

// The stored settlements only, as a store keeps them.
std::vector<Settlement> Kept(const std::vector<Settlement>& all) {
    // Drops the pending settlements, so after SetUp 50 of the 52 remain.
    std::vector<Settlement> kept;
    for (const Settlement& s : all) {
        if (s.Stored()) kept.push_back(s);
    }
    return kept;
}

// What a store does with the changes: one row a ticket and draw.
std::vector<Settlement> Apply(const std::vector<Settlement>& kept,
                              const std::vector<SettlementChange>& changes) {
    // The key needs the draw as well as the ticket, since a ticket for several draws has a row for
    // each.
    std::map<std::pair<TicketId, DrawIndex>, Settlement> rows;
    for (const Settlement& s : kept)
        EXPECT_TRUE(rows.emplace(std::pair{s.ticket, s.draw}, s).second);
    for (const SettlementChange& change : changes) {
        // A removed ticket leaves a change with no settlement after it, so the key then comes from
        // the one before. A change must hold at least one of the two.
        const Settlement& key = change.after ? *change.after : *change.before;
        const std::pair at{key.ticket, key.draw};
        switch (change.kind) {
            case SettlementChangeKind::Settled:
                EXPECT_TRUE(rows.emplace(at, *change.after).second) << "settled twice";
                break;
            case SettlementChangeKind::SettledAgain:
                // The change must start from the row as kept; a difference would mean it was
                // worked out against other settlements. A missing row makes at() throw, which
                // fails the test.
                EXPECT_EQ(rows.at(at), *change.before);
                rows.at(at) = *change.after;
                break;
            case SettlementChangeKind::Unsettled:
                EXPECT_EQ(rows.erase(at), 1u) << "lost";
                break;
        }
    }
    // The map yields rows by ticket and then by draw, the same order as the settlements of these
    // tickets, so callers can compare the two lists directly.
    std::vector<Settlement> out;
    for (auto& [key, s] : rows) out.push_back(s);
    return out;
}

TEST_F(YearOfTickets, SettlesEachDrawByTheTableOfItsDate) {
    const std::vector<Settlement> all = Settle();
    ASSERT_EQ(all.size(), 52u);
    struct Expected {
        int week;
        int matches;
        std::int64_t cents;
        PrizeBasis basis;
        DrawDate table;
    };
    // Week 20 falls on 1997-01-24 and week 30 on 1997-04-04, on either side of the later table's
    // start on 1997-03-01. That is why three matches pay 15.00 in week 10 but 20.00 in week 30.
    const Expected expected[] = {
        {3, 2, 100, PrizeBasis::FreeTicket, Day(1996, 1, 1)},
        {10, 3, 1500, PrizeBasis::Fixed, Day(1996, 1, 1)},
        {20, 4, 35000, PrizeBasis::Fixed, Day(1996, 1, 1)},
        {30, 3, 2000, PrizeBasis::Fixed, Day(1997, 3, 1)},
        {40, 4, 40000, PrizeBasis::Estimate, Day(1997, 3, 1)},
        {45, 5, 2500000, PrizeBasis::Fixed, Day(1997, 3, 1)},
        {0, 0, 0, PrizeBasis::None, Day(1996, 1, 1)},
        {49, 0, 0, PrizeBasis::None, Day(1997, 3, 1)},
    };
    for (const Expected& e : expected) {
        const Settlement& s = Of(all, e.week);
        EXPECT_EQ(s.state, SettlementState::Settled) << e.week;
        EXPECT_EQ(s.ticket, e.week + 1);
        EXPECT_EQ(s.draw, drawOfWeek[e.week]);
        EXPECT_EQ(s.date.weekday, 5) << e.week;  // a Friday
        EXPECT_EQ(s.matches, e.matches) << e.week;
        EXPECT_EQ(s.prize.cents, e.cents) << e.week;
        EXPECT_EQ(s.basis, e.basis) << e.week;
        EXPECT_EQ(*s.table, e.table) << e.week;
        EXPECT_EQ(s.cost, Money::Units(1));
        // Only the jackpot has a cap that other winners could bring into play, so the flag marks
        // week 45 alone among these rows.
        EXPECT_EQ(s.capMayApply, e.week == 45) << e.week;
    }
    // A waiting ticket has no prize yet, but its cost is already known from the table valid on its
    // future draw date.
    for (int week : {50, 51}) {
        EXPECT_EQ(Of(all, week).state, SettlementState::Pending);
        EXPECT_FALSE(Of(all, week).Stored());
        EXPECT_EQ(Of(all, week).prize, Money{});
        EXPECT_EQ(Of(all, week).cost, Money::Units(1));  // the price of the table then
    }
}

TEST_F(YearOfTickets, APaidAmountStandsWhileTheTicketStillWinsThatTier) {
    // Ticket 41 is the one of week 40. The payout names the four matches it was paid for, and that
    // is what decides below whether it still applies; here 412.37 replaces the estimate of 400.00.
    payouts.push_back({41, drawOfWeek[40], 4, Money::Cents(41237)});
    std::vector<Settlement> all = Settle();
    EXPECT_EQ(Of(all, 40).basis, PrizeBasis::Paid);
    EXPECT_EQ(Of(all, 40).prize.cents, 41237);
    EXPECT_FALSE(Of(all, 40).payoutSetAside);
    // The draw corrected to three numbers: the payout no longer applies, and says so.
    history.ReplaceDraw(drawOfWeek[40], kThree);
    all = Settle();
    EXPECT_EQ(Of(all, 40).basis, PrizeBasis::Fixed);
    EXPECT_EQ(Of(all, 40).prize.cents, 2000);
    EXPECT_TRUE(Of(all, 40).payoutSetAside);
    // Corrected to the jackpot, a tier that takes a paid amount too: not the one entered.
    history.ReplaceDraw(drawOfWeek[40], kFive);
    all = Settle();
    EXPECT_EQ(Of(all, 40).basis, PrizeBasis::Fixed);
    EXPECT_EQ(Of(all, 40).prize, Money::Units(25000));
    EXPECT_TRUE(Of(all, 40).capMayApply);
    EXPECT_TRUE(Of(all, 40).payoutSetAside);
}

TEST_F(YearOfTickets, ACorrectedDrawAndItsUndoSettleAgain) {
    const std::vector<Settlement> first = Kept(Settle());
    ASSERT_EQ(first.size(), 50u);
    // Settling again without a change in the data must report nothing, or a store would rewrite
    // its rows on every run.
    EXPECT_TRUE(CompareSettlements(first, Settle()).empty());

    // The jackpot's draw was entered wrongly: it shared three numbers.
    history.ReplaceDraw(drawOfWeek[45], kThree);
    const std::vector<Settlement> corrected = Settle();
    const std::vector<SettlementChange> changes = CompareSettlements(first, corrected);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, SettlementChangeKind::SettledAgain);
    EXPECT_EQ(changes[0].before->prize.cents, 2500000);
    EXPECT_EQ(changes[0].after->prize.cents, 2000);
    EXPECT_EQ(changes[0].after->matches, 3);
    EXPECT_EQ(changes[0].after->drawn, kThree);
    // The single change is enough to bring the kept rows to the full new result, so the other 49
    // settlements need no rewriting.
    EXPECT_EQ(Apply(first, changes), Kept(corrected));

    // The correction taken back: settled again as it was.
    history.ReplaceDraw(drawOfWeek[45], kFive);
    const std::vector<Settlement> undone = Settle();
    const std::vector<SettlementChange> back = CompareSettlements(Kept(corrected), undone);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].kind, SettlementChangeKind::SettledAgain);
    EXPECT_EQ(back[0].after->prize.cents, 2500000);
    EXPECT_EQ(Apply(Kept(corrected), back), Kept(undone));
    // The settlements match in every compared field, so a correction and its undo leave no trace
    // in the kept rows.
    EXPECT_EQ(Kept(undone), first);
}

TEST_F(YearOfTickets, ANewDrawSettlesItsTicketOnce) {
    const std::vector<Settlement> before = Kept(Settle());
    // The history ends just before the draw of week 50, so the appended record becomes exactly
    // that draw. Week 51 goes on waiting and must not appear among the changes.
    history.AppendDraw(kTwo);
    const std::vector<Settlement> after = Settle();
    const std::vector<SettlementChange> changes = CompareSettlements(before, after);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, SettlementChangeKind::Settled);
    // Nothing was kept for this ticket and draw, since a pending settlement is not stored; that
    // makes the change Settled and not SettledAgain.
    EXPECT_FALSE(changes[0].before);
    EXPECT_EQ(changes[0].after->ticket, 51);
    EXPECT_EQ(changes[0].after->basis, PrizeBasis::FreeTicket);
    EXPECT_EQ(Apply(before, changes), Kept(after));
    // Comparing again finds nothing: the ticket is not settled twice.
    EXPECT_TRUE(CompareSettlements(Kept(after), after).empty());
}

TEST_F(YearOfTickets, ADrawTakenBackOrATicketRemovedUnsettles) {
    history.AppendDraw(kTwo);
    const std::vector<Settlement> before = Kept(Settle());
    // The appended draw taken back: its ticket waits again.
    std::vector<DrawRecord> archive = history.DrawArchive();
    // Removes the draw appended above, so the history is again one draw short of week 50.
    archive.pop_back();
    history = DrawHistory::FromArchive(archive);
    const std::vector<Settlement> now = Settle();
    std::vector<SettlementChange> changes = CompareSettlements(before, now);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, SettlementChangeKind::Unsettled);
    // The ticket still exists, so the change carries its pending settlement. For a removed ticket,
    // further down, there is nothing to carry and after is empty.
    EXPECT_EQ(changes[0].after->state, SettlementState::Pending);
    EXPECT_EQ(Apply(before, changes), Kept(now));
    // A ticket removed: its settlement goes with it.
    tickets.erase(tickets.begin() + 10);
    changes = CompareSettlements(Kept(now), Settle());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, SettlementChangeKind::Unsettled);
    // Index 10 held ticket 11, the one with three matches in week 10; its kept row is found by
    // ticket id and not by position.
    EXPECT_EQ(changes[0].before->ticket, 11);
    EXPECT_FALSE(changes[0].after);
}

TEST_F(YearOfTickets, ANewTableOrPriceSettlesAgain) {
    const std::vector<Settlement> before = Kept(Settle());
    // Same prizes as the first table but a price of 2.00, so even the tickets that won nothing
    // settle again, through their cost and table date.
    PrizeTable dearer = ExampleTable(Day(1997, 6, 1));
    dearer.ticketPrice = Money::Units(2);
    ASSERT_FALSE(tables.Set(dearer));
    const std::vector<Settlement> after = Settle();
    const std::vector<SettlementChange> changes = CompareSettlements(before, after);
    // Every settled draw from 1997-06-01 on: its cost and its table changed.
    for (const SettlementChange& change : changes) {
        EXPECT_EQ(change.kind, SettlementChangeKind::SettledAgain);
        EXPECT_FALSE(IsBefore(change.after->date, Day(1997, 6, 1)));
        EXPECT_EQ(change.after->cost, Money::Units(2));
        EXPECT_EQ(*change.after->table, Day(1997, 6, 1));
    }
    // Keeps the loop above from passing on an empty list. Weeks 39 to 49, from 1997-06-06 to
    // 1997-08-15, make 11 changes.
    EXPECT_GT(changes.size(), 5u);
    EXPECT_EQ(Apply(before, changes), Kept(after));
}

TEST(SettleTickets, AMultiDrawTicketSettlesEachDraw) {
    // The stored draws are 0 to 249. A ticket for 12 draws from 240 covers 240 to 251, so its
    // first ten settle and the last two wait.
    std::vector<DrawRecord> archive(250, kNone);
    archive[241] = kFour;
    const DrawHistory history = DrawHistory::FromArchive(archive);
    PrizeTables tables({ExampleTable(Day(1994, 1, 1))});
    // The cost given with a ticket is per draw: each of the twelve settlements below carries the
    // full 0.10.
    const std::vector<Ticket> tickets = {{9, kTicketNumbers, 240, 12, Money::Cents(10)}};
    const std::vector<Settlement> all = SettleTickets(tickets, history, tables, {});
    ASSERT_EQ(all.size(), 12u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].draw, 240 + static_cast<int>(i));
        EXPECT_EQ(all[i].cost, Money::Cents(10));  // its own cost, not the table's price
        EXPECT_EQ(all[i].state, i < 10 ? SettlementState::Settled : SettlementState::Pending);
    }
    // Draw 241 is the ticket's second, so the win shows at index 1 and no other draw of the ticket
    // shares in it.
    EXPECT_EQ(all[1].prize, Money::Units(350));
}

TEST(SettleTickets, WithoutATableTheDrawIsMatchedButNotPriced) {
    std::vector<DrawRecord> archive(200, kNone);
    archive[100] = kThree;
    const DrawHistory history = DrawHistory::FromArchive(archive);
    // The only table starts in 2018, long after draw 100, and a table does not reach back before
    // its date.
    PrizeTables tables({ExampleTable(Day(2018, 9, 24))});
    const std::vector<Settlement> all = SettleTickets(
        std::vector<Ticket>{{1, kTicketNumbers, 100, 1, std::nullopt}}, history, tables, {});
    EXPECT_EQ(all[0].state, SettlementState::NoTable);
    // Unlike a pending settlement this one is kept: the draw is known and matched, and only the
    // cost and table stay empty.
    EXPECT_TRUE(all[0].Stored());
    EXPECT_EQ(all[0].matches, 3);
    EXPECT_FALSE(all[0].cost);
    EXPECT_FALSE(all[0].table);
}

struct TicketCase {
    const char* name;
    Ticket ticket;
    const char* problem;  // a part of it; empty: sound
    // The row's name where GoogleTest shows the row.
    friend void PrintTo(const TicketCase& row, std::ostream* out) { *out << row.name; }
};

class ChecksTicket : public testing::TestWithParam<TicketCase> {};

TEST_P(ChecksTicket, InOneLine) {
    const auto problem = TicketProblem(GetParam().ticket);
    if (std::string(GetParam().problem).empty()) {
        EXPECT_FALSE(problem) << *problem;
    } else {
        ASSERT_TRUE(problem);
        // Looks for a part of the message, so the rest of its wording can change without breaking
        // the row.
        EXPECT_NE(problem->find(GetParam().problem), std::string::npos) << *problem;
    }
}

// Draw indexes start at 0 and end at 27999. Ten draws from 27990 end exactly there and pass, while
// an eleventh would be draw 28000. A cost of zero is accepted, and one cent below it is not.
INSTANTIATE_TEST_SUITE_P(
    Tickets, ChecksTicket,
    testing::Values(
        TicketCase{"Sound", {1, Numbers(1, 2, 3, 4, 5), 0, 1, std::nullopt}, ""},
        TicketCase{"LastDraws", {1, Numbers(1, 2, 3, 4, 5), 27990, 10, Money{}}, ""},
        TicketCase{
            "NumberSix", {1, Numbers(1, 2, 3, 4, 36), 0, 1, std::nullopt}, "five distinct numbers"},
        TicketCase{
            "Twice", {1, Numbers(1, 2, 3, 4, 4), 0, 1, std::nullopt}, "five distinct numbers"},
        TicketCase{"Unsorted", {1, Numbers(5, 2, 3, 4, 1), 0, 1, std::nullopt}, "ascending"},
        TicketCase{"BeforeTheFirst", {1, Numbers(1, 2, 3, 4, 5), -1, 1, std::nullopt}, "before it"},
        TicketCase{"NoDraws", {1, Numbers(1, 2, 3, 4, 5), 0, 0, std::nullopt}, "1 to 28000"},
        TicketCase{
            "TooManyDraws", {1, Numbers(1, 2, 3, 4, 5), 0, 28001, std::nullopt}, "1 to 28000"},
        TicketCase{"PastTheCalendar",
                   {1, Numbers(1, 2, 3, 4, 5), 27990, 11, std::nullopt},
                   "end before draw 28000"},
        TicketCase{
            "NegativeCost", {1, Numbers(1, 2, 3, 4, 5), 0, 1, Money::Cents(-1)}, "a cost is"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CountPlays, EveryDrawOfEveryTicket) {
    const std::vector<Ticket> tickets = {{1, kTicketNumbers, 0, 1, std::nullopt},
                                         {2, kTicketNumbers, 10, 28, std::nullopt}};
    // Counts draws and not tickets: 1 + 28 = 29.
    EXPECT_EQ(CountPlays(tickets), 29);
    EXPECT_EQ(CountPlays({}), 0);
}

TEST(TicketNumbers, FiveDistinctAscending) {
    std::string problem;
    // The input may come in any order and is returned sorted, whereas TicketProblem above rejects
    // a ticket whose numbers are not ascending.
    EXPECT_EQ(TicketNumbers(std::vector{35, 7, 21, 14, 28}, problem), kTicketNumbers);
    EXPECT_FALSE(TicketNumbers(std::vector{1, 2, 3, 4}, problem));
    EXPECT_FALSE(TicketNumbers(std::vector{1, 2, 3, 4, 4}, problem));
    EXPECT_FALSE(TicketNumbers(std::vector{0, 2, 3, 4, 5}, problem));
    EXPECT_FALSE(TicketNumbers(std::vector{1, 2, 3, 4, 300}, problem));
    // The text left by the last refused call, the one with 300.
    EXPECT_EQ(problem, "a ticket holds five distinct numbers from 1 to 35");
}

TEST(DrawOnDate, StoredAndExpectedDraws) {
    const DrawHistory history = DrawHistory::FromArchive(std::vector<DrawRecord>(200, kNone));
    EXPECT_EQ(DrawOnDate(history, Day(1994, 11, 18)), 0);
    EXPECT_EQ(DrawOnDate(history, Day(1994, 11, 22)), 1);  // the Tuesday after
    EXPECT_FALSE(DrawOnDate(history, Day(1994, 11, 19)));  // no draw on a Saturday then
    EXPECT_FALSE(DrawOnDate(history, Day(1994, 11, 17)));  // before the first
    const DrawDate later = DrawCalendar(5000);             // past the stored draws
    // The history holds 200 draws, so this index comes from the calendar: a ticket can be entered
    // for a draw that has not been held.
    EXPECT_EQ(DrawOnDate(history, later), 5000);
    EXPECT_EQ(DrawOnDate(history, DrawCalendar(27999)), 27999);
}

TEST_F(YearOfTickets, PaidAmountsOnlyWherePrizesVary) {
    const std::vector<Settlement> all = Settle();
    // An empty result means the amount is accepted. The tier must be one whose prize can vary,
    // either pari-mutuel or capped.
    EXPECT_FALSE(PayoutProblem(Of(all, 40), tables, Money::Cents(41237)));  // pari-mutuel
    EXPECT_FALSE(PayoutProblem(Of(all, 45), tables, Money::Units(18750)));  // capped, shared
    // A cap can only lower the jackpot, so 18750.00, the share of four winners, passes above while
    // 25001.00 exceeds the full 25000.00.
    EXPECT_NE(PayoutProblem(Of(all, 45), tables, Money::Units(25001))->find("at most"),
              std::string::npos);
    EXPECT_NE(PayoutProblem(Of(all, 10), tables, Money::Units(16))->find("a fixed 15.00"),
              std::string::npos);
    EXPECT_NE(PayoutProblem(Of(all, 3), tables, Money::Units(1))->find("a free ticket"),
              std::string::npos);
    EXPECT_NE(PayoutProblem(Of(all, 0), tables, Money::Units(1))->find("win nothing"),
              std::string::npos);
    EXPECT_NE(PayoutProblem(Of(all, 50), tables, Money::Units(1))->find("not stored yet"),
              std::string::npos);
    // Match 4 does take paid amounts, so it is the negative sum alone that is refused here.
    EXPECT_TRUE(PayoutProblem(Of(all, 40), tables, Money::Cents(-1)));
}

}  // namespace
}  // namespace kelvara
