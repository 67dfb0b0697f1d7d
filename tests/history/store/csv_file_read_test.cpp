// A history file read for an import: the bytes and their digest, and a file that another
// program changes between two reads of it refused, whatever the change.
#include "history/store/csv_file_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <thread>

#include "history/store/file_digest.h"
#include "store_test_support.h"

namespace kelvara {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::SeededDraw;
using test_support::WriteBytes;

// The export of `count` seeded draws on the schedule's dates.
std::string History(int count, unsigned seed) {
    // Draw i comes from seed + i, so the same count and seed give the same text again, and another
    // seed gives other draws.
    std::vector<DrawRecord> archive;
    for (int i = 0; i < count; ++i) archive.push_back(SeededDraw(seed + static_cast<unsigned>(i)));
    return WriteHistoryCsv(archive);
}

std::string DigestOf(const std::string& bytes) {
    Sha256 digest;
    digest.Feed(bytes);
    return digest.HexDigest();
}

class CsvFileReadTest : public testing::Test {
  protected:
    test_support::TempFolder m_temp;
    // Set from m_temp, so it must stay declared after it. It is only a path: no file lies there
    // until a test makes one, which the pipe and the missing file rely on.
    fs::path m_file = m_temp / "draws.csv";
};

TEST_F(CsvFileReadTest, AnUnchangedFileGivesItsDrawsAndTheDigestOfItsBytes) {
    const std::string bytes = History(3000, 7);  // more than one piece of the reading
    WriteBytes(m_file, bytes);
    std::vector<std::uint64_t> reads;
    const CsvFileRead read =
        ReadHistoryCsvFile(m_file, {}, {[&](std::uint64_t soFar) { reads.push_back(soFar); }});
    ASSERT_TRUE(read.Ok()) << read.failure;
    ASSERT_TRUE(read.read.Ok()) << read.read.problems.front().what;
    EXPECT_EQ(read.read.draws.size(), 3000u);
    // One line more than the 3000 draws, and that line holds no draw.
    EXPECT_EQ(read.read.lineCount, 3001);
    EXPECT_EQ(read.bytes, bytes.size());
    EXPECT_EQ(read.sha256, DigestOf(bytes));
    // Two calls or more show that the reading went in pieces. The assertion also guards back()
    // below against an empty vector; the last total must be the size of the whole file.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads.back(), bytes.size());
}

struct ChangeCase {
    const char* name;
    int draws;  // 210 fit one read, 3000 take several
    // Done by "another program" after the first read.
    std::function<void(const fs::path& file, const std::string& bytes)> change;
    const char* difference;  // the reason given; nullptr where either of two may show
    // GoogleTest finds this by the argument's type and prints the row's name instead of the
    // struct's raw bytes.
    friend void PrintTo(const ChangeCase& row, std::ostream* os) { *os << row.name; }
};

class ChangedWhileRead : public CsvFileReadTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedWhileRead, IsRefusedWithoutADraw) {
    const ChangeCase& c = GetParam();
    const std::string bytes = History(c.draws, 1);
    WriteBytes(m_file, bytes);
    bool changed = false;
    const CsvFileRead read = ReadHistoryCsvFile(m_file, {}, {[&](std::uint64_t) {
                                                    // The callback may run once for each piece, but the
                                                    // change is made once, after the first. A file of
                                                    // 210 draws is by then read in full, and the change
                                                    // must still be noticed.
                                                    if (changed) return;
                                                    changed = true;
                                                    c.change(m_file, bytes);
                                                }});
    // Had the callback not run, the file would be unchanged and the checks below would say nothing
    // about a change.
    ASSERT_TRUE(changed);
    EXPECT_EQ(read.status, CsvFileStatus::ChangedWhileRead);
    // rfind with position 0 can match at the start alone, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(read.failure.rfind(m_file.string() + ": changed while it was read (", 0), 0u)
        << read.failure;
    if (c.difference != nullptr) {
        EXPECT_NE(read.failure.find(c.difference), std::string::npos) << read.failure;
    }
    EXPECT_NE(read.failure.find("; nothing was changed"), std::string::npos) << read.failure;
    EXPECT_TRUE(read.read.draws.empty());
}

// The same bytes but two of them swapped, written over the file in place.
void SameSizeInPlace(const fs::path& file, const std::string& bytes) {
    std::string other = bytes;
    // The last comma stands before the last number. If the file ended in 12,34 the swap would give
    // 13,24: other numbers, the same size.
    const std::size_t at = other.rfind(',');
    std::swap(other[at - 1], other[at + 1]);
    // Opened without O_TRUNC, so the file stays the same one and at no moment gets shorter;
    // neither identity nor size can show this change.
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
    ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedWhileRead,
    testing::Values(ChangeCase{"RewrittenInPlaceSameSize", 210, SameSizeInPlace, nullptr},
                    ChangeCase{"RewrittenInPlaceHalfWayThrough", 3000,
                               [](const fs::path& file, const std::string&) {
                                   // Row k now comes from seed 500 + k where it came from 1 + k,
                                   // so a reading that simply went on would join two histories.
                                   WriteBytes(file, History(3000, 500));
                               },
                               nullptr},
                    ChangeCase{"Appended", 210,
                               [](const fs::path& file, const std::string&) {
                                   // The temporary stream closes at the end of this statement, so
                                   // the added line is in the file before the reading goes on.
                                   std::ofstream(file, std::ios::binary | std::ios::app)
                                       << "1,2,3,4,5\n";
                               },
                               "its size went from"},
                    ChangeCase{"TruncatedAndWrittenLonger", 210,
                               [](const fs::path& file, const std::string&) {
                                   WriteBytes(file, History(400, 3));
                               },
                               "its size went from"},
                    ChangeCase{"ReplacedByRename", 210,
                               [](const fs::path& file, const std::string& bytes) {
                                   // The new file lies in the same folder, so the rename stays
                                   // within one file system. Bytes and size are equal, while a
                                   // reader's open descriptor still stands for the old file.
                                   const fs::path other = file.string() + ".new";
                                   WriteBytes(other, bytes);
                                   fs::rename(other, file);
                               },
                               "its name now stands for another file"},
                    ChangeCase{"TimeSetBack", 210,
                               [](const fs::path& file, const std::string&) {
                                   // The access time is left alone and the modification time goes
                                   // back to 2001. A check for a later time would miss this: any
                                   // difference has to count.
                                   const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
                                   ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
                               },
                               "it was written to"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CsvFileReadTest, APipeIsReadAsItComes) {
    ASSERT_EQ(::mkfifo(m_file.c_str(), 0600), 0);
    const std::string bytes = History(250, 9);
    // Opening a pipe for writing waits until it is opened for reading, so the writer needs a
    // thread of its own.
    std::thread writer([&] {
        const int fd = ::open(m_file.c_str(), O_WRONLY);
        if (fd < 0) return;
        std::size_t written = 0;
        while (written < bytes.size()) {
            // A write to a pipe may take just part of the bytes, so the loop goes on from what was
            // taken.
            const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
            if (n <= 0) break;
            written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    const CsvFileRead read = ReadHistoryCsvFile(m_file, {});
    // Joined before the first ASSERT: a failing one returns at once, and destroying a thread not
    // yet joined ends the whole process.
    writer.join();
    ASSERT_TRUE(read.Ok()) << read.failure;
    EXPECT_TRUE(read.read.Ok());
    EXPECT_EQ(read.read.draws.size(), 250u);
    EXPECT_EQ(read.sha256, DigestOf(bytes));
}

TEST_F(CsvFileReadTest, AFolderOrNoFileIsNamed) {
    const CsvFileRead folder = ReadHistoryCsvFile(m_temp.Path(), {});
    EXPECT_EQ(folder.status, CsvFileStatus::Folder);
    EXPECT_EQ(folder.failure,
              m_temp.Path().string() + ": is a folder, not a CSV file; nothing was changed");
    const CsvFileRead missing = ReadHistoryCsvFile(m_file, {});
    EXPECT_EQ(missing.status, CsvFileStatus::NotOpened);
    EXPECT_EQ(missing.failure, m_file.string() + ": cannot be read: No such file or directory");
}

}  // namespace
}  // namespace kelvara
