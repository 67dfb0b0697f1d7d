// What the store tests share: a fresh folder, files as bytes, and SQL run straight on a
// database to make it damaged in a chosen way.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "history/draw_history.h"
#include "support/temp_folder.h"

namespace kelvara::test_support {

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// Runs constant SQL on a database; fails the test on an error.
void RunSql(const std::filesystem::path& file, const std::string& sql);

// A database as the store makes it, holding `archive` (any number of draws, checked or not).
void MakeDatabase(const std::filesystem::path& file, const std::vector<DrawRecord>& archive);
// A file of version 2, as this program wrote it before the ticket tables: the store's own
// history of `archive` (200 to 28000 sound draws, on the schedule's dates) without them.
void MakeVersion2Database(const std::filesystem::path& file,
                          const std::vector<DrawRecord>& archive);
// A file of `version` (1 or 2) holding `archive`.
void MakeDatabaseOfVersion(int version, const std::filesystem::path& file,
                           const std::vector<DrawRecord>& archive);

// The file's PRAGMA user_version, -1 when it cannot be read.
int UserVersionOf(const std::filesystem::path& file);

// The history the store loads from `file`; a load that fails fails the test and gives the
// built-in history.
DrawHistory LoadOk(const std::filesystem::path& file);

// The settlements the file keeps are those its own draws, tables and payouts give now: one for
// each stored draw of each ticket, never two, none for a draw to come. `step` names the test's
// step in a failure.
void ExpectSettledAsTheFileHolds(const std::filesystem::path& file, const std::string& step);

// Five distinct numbers made from `seed`, ascending.
DrawRecord SeededDraw(unsigned seed);

}  // namespace kelvara::test_support
