// What the names in a published history file's header say about its columns: a date, the day,
// month or year of a date split over three columns, one of the five numbers of a draw. Knows
// nothing of the values under the names.
#pragma once

#include <string>
#include <string_view>

namespace kelvara {

// Date, Draw Date, DrawDate, draw_date, Datum, Ziehungsdatum, Fecha, Fecha del sorteo, Data,
// Dato, Date du tirage: a name that says its column holds the draws' dates.
bool NamesADate(std::string_view name);

enum class DatePart { None, Day, Month, Year };

// Day, Month, Year and their short forms and names in a few languages (Tag, Monat, Jahr,
// Mes, Año...): a column of a date split over three.
DatePart DatePartOfName(std::string_view name);

// A name of one of a draw's numbers: the word before the number (lowercase, "ball" for
// "Ball 1", "n" for "N1" or "n1", "number" for "Number 1", "" for "#1") and the number; number
// 0 for any other name.
struct BallName {
    std::string word;
    int number = 0;
};

// Ball 1, Ball1, Ball_1, B1, N1, No. 1, Nr 1, Num 1, Number 1, Winning Number 1, #1, Zahl 1,
// Número 1, Bola 1 ... with a number 1 to 9.
BallName BallNameOf(std::string_view name);

}  // namespace kelvara
