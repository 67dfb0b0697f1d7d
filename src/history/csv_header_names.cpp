/*
 * Judges a column by its header name alone: whether it holds dates, a day, month or year, or one
 * of a draw's numbers. Date names are cut into words and one matching word is enough, while
 * date-part and ball names must match a table entry as a whole once trimmed. Both ways compare
 * lowercase text, so table entries must be lowercase too. The functions share no state and can be
 * called in any order.
 */
#include "history/csv_header_names.h"

#include <array>
#include <vector>

namespace kelvara {
namespace {

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}

bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}

// Letters and the bytes of other scripts' letters (UTF-8) belong to words.
bool IsWordByte(char c) {
    // The cast matters where char is signed: a UTF-8 byte would be negative there and never reach
    // 0x80.
    return IsUpper(c) || IsLower(c) || static_cast<unsigned char>(c) >= 0x80;
}

// Changes A to Z only, so multi-byte letters keep their bytes.
std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (IsUpper(c)) c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The name's words, lowercase: split at every other character and where a lowercase letter
// meets an uppercase one ("DrawDate" is "draw", "date").
std::vector<std::string> Words(std::string_view name) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < name.size()) {
        while (i < name.size() && !IsWordByte(name[i])) ++i;
        const std::size_t start = i;
        while (i < name.size() && IsWordByte(name[i])) {
            ++i;
            // Tested after the step forward, so each round takes at least one byte and the loop
            // ends. In "DrawDate" it stops at i = 4, and the next round starts on the second "D".
            // "DATE" stays one word.
            if (i < name.size() && IsLower(name[i - 1]) && IsUpper(name[i])) break;
        }
        // Empty only when the name ends in separators, as in "Date ".
        if (i > start) words.push_back(Lowercase(name.substr(start, i - start)));
    }
    return words;
}

// The size test must come first: the subtraction would wrap around for a text shorter than the
// ending.
bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The name whole, lowercase, without blanks and quotes around it.
std::string Whole(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return Lowercase(name);
}

}  // namespace

// Whole words are compared, so "Fecha del sorteo" passes by its first word and "Update" does not
// pass.
bool NamesADate(std::string_view name) {
    // "dátum" is Hungarian, "päivämäärä" Finnish; "drawdate" a name written in one word.
    static constexpr std::array<std::string_view, 10> kDateWords = {
        "date",     "dates",        "datum",
        "fecha",    "data",         "dato",
        "datetime", "d\xC3\xA1tum", "p\xC3\xA4iv\xC3\xA4m\xC3\xA4\xC3\xA4r\xC3\xA4",
        "drawdate"};
    for (const std::string& word : Words(name)) {
        for (std::string_view date : kDateWords) {
            if (word == date) return true;
        }
        // German compounds: Ziehungsdatum, Auslosungsdatum.
        if (EndsWith(word, "datum")) return true;
    }
    return false;
}

// The whole name must match: "Day" is a day column, "Draw Day" is not.
DatePart DatePartOfName(std::string_view name) {
    struct Part {
        std::string_view name;
        DatePart part;
    };
    // Some literals are cut in two because a hex escape takes in every hex digit after it: an "a"
    // or "e" right behind would become part of the escape.
    static constexpr std::array<Part, 27> kParts = {{
        {"day", DatePart::Day},
        {"dd", DatePart::Day},
        {"tag", DatePart::Day},
        {"dia", DatePart::Day},
        {"d\xC3\xAD"
         "a",
         DatePart::Day},
        {"jour", DatePart::Day},
        {"giorno", DatePart::Day},
        {"dag", DatePart::Day},
        {"month", DatePart::Month},
        {"mon", DatePart::Month},
        {"mm", DatePart::Month},
        {"monat", DatePart::Month},
        {"mes", DatePart::Month},
        {"mois", DatePart::Month},
        {"mese", DatePart::Month},
        {"maand", DatePart::Month},
        {"year", DatePart::Year},
        {"yr", DatePart::Year},
        {"yyyy", DatePart::Year},
        {"yy", DatePart::Year},
        {"jahr", DatePart::Year},
        {"a\xC3\xB1o", DatePart::Year},
        {"ano", DatePart::Year},
        {"ann\xC3\xA9"
         "e",
         DatePart::Year},
        {"annee", DatePart::Year},
        {"anno", DatePart::Year},
        {"jaar", DatePart::Year},
    }};
    const std::string whole = Whole(name);
    for (const Part& part : kParts) {
        if (whole == part.name) return part.part;
    }
    return DatePart::None;
}

// Reads the name from its end: the digit, the separators, then the word. "Winning Number 3" gives
// "winning number" and 3. The word goes back with the number so that the caller can group columns
// by word; 6 to 9 are returned as well, and there they rule out a word that counts past five.
BallName BallNameOf(std::string_view name) {
    static constexpr std::array<std::string_view, 20> kBallWords = {"ball",
                                                                    "balls",
                                                                    "b",
                                                                    "n",
                                                                    "no",
                                                                    "nr",
                                                                    "nro",
                                                                    "num",
                                                                    "number",
                                                                    "numbers",
                                                                    "winning number",
                                                                    "winning numbers",
                                                                    "white ball",
                                                                    "wb",
                                                                    "zahl",
                                                                    "nummer",
                                                                    "numero",
                                                                    "n\xC3\xBAmero",
                                                                    "bola",
                                                                    "boule"};
    std::string whole = Whole(name);
    // back() needs a character to look at.
    if (whole.empty()) return {};
    const char last = whole.back();
    // 0 is refused too, since number 0 means no ball.
    if (last < '1' || last > '9') return {};
    whole.pop_back();
    // A second digit makes another number (Ball 10, N12): no ball of a five-number draw.
    if (!whole.empty() && whole.back() >= '0' && whole.back() <= '9') return {};
    const int number = last - '0';
    // Between the word and the number: nothing, a blank, '_', '-', '.', '#' or "No. ".
    bool hash = false;
    // Takes off a run of separators in any mix: "No. 1" loses the blank, then the dot, and leaves
    // "no". Blanks inside the word stay.
    while (!whole.empty() && (whole.back() == ' ' || whole.back() == '_' || whole.back() == '-' ||
                              whole.back() == '.' || whole.back() == '#')) {
        // Remembered because stripping would make "#1" and a bare "1" look the same.
        hash = hash || whole.back() == '#';
        whole.pop_back();
    }
    // Without a word only the "#" makes it a ball's name; "1" or "_1" is none.
    if (whole.empty()) return hash ? BallName{"", number} : BallName{};
    for (std::string_view word : kBallWords) {
        if (whole == word) return {whole, number};
    }
    // An unlisted word, as in "Bonus 1", gives number 0.
    return {};
}

}  // namespace kelvara
