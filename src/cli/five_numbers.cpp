#include "cli/five_numbers.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "cli/cli_context.h"
#include "cli/usage_errors.h"
#include "history/decimal_text.h"

namespace kelvara::cli {
namespace {

std::string Accepts(NumbersWritten written) {
    return written == NumbersWritten::AsList
               ? "five distinct numbers from 1 to 35, written a,b,c,d,e"
               : "five distinct numbers from 1 to 35";
}

// The items of the words: each word one item, or one word split at its commas.
std::vector<std::string_view> Items(const std::vector<std::string>& words) {
    std::vector<std::string_view> items;
    if (words.size() != 1) {
        items.assign(words.begin(), words.end());
        return items;
    }
    std::string_view text = words.front();
    for (;;) {
        const std::size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

}  // namespace

FiveNumbers ReadFiveNumbers(const std::string& name, const std::vector<std::string>& words,
                            NumbersWritten written) {
    const std::string accepts = Accepts(written);
    const auto refuse = [&](const std::string& what) {
        throw UsageError(name + ": " + what + "; it takes " + accepts);
    };
    const std::vector<std::string_view> items = Items(words);
    std::vector<int> numbers;
    for (std::string_view item : items) {
        // One empty word is an empty value, as for any option; an empty number among others
        // is the same mistake whether the numbers are words or split by commas.
        if (item.empty() && items.size() > 1) refuse("a number is left empty");
        const std::optional<int> number = ParseDecimal(item);
        if (!number) {
            const std::string why = NotAWholeNumber(item, 1, 35, accepts, Sign::Refused);
            throw UsageError(name + ": " + why);
        }
        if (*number < kLowestNumber || *number > kHighestNumber) {
            refuse(std::to_string(*number) + " is outside 1 to 35");
        }
        numbers.push_back(*number);
    }
    if (numbers.size() != kNumbersPerDraw) refuse(std::to_string(numbers.size()) + " given");
    FiveNumbers five{};
    for (std::size_t i = 0; i < five.size(); ++i) {
        if (std::find(numbers.begin(), numbers.begin() + static_cast<long>(i), numbers[i]) !=
            numbers.begin() + static_cast<long>(i)) {
            refuse(std::to_string(numbers[i]) + " is given twice");
        }
        five[i] = static_cast<std::uint8_t>(numbers[i]);
    }
    return five;
}

CLI::Option* AddFiveNumbersArgument(CLI::App* command, std::vector<std::string>& words) {
    // Every word is taken here, so that a count that is not five is refused in the same words
    // as any other mistake.
    return command->add_option("numbers", words, Accepts(NumbersWritten::AsWords))
        ->required()
        ->expected(1, CLI::detail::expected_max_vector_size)
        ->type_name("N");
}

DrawRecord AscendingDraw(const FiveNumbers& numbers) {
    DrawRecord record;
    std::copy(numbers.begin(), numbers.end(), record.numbers.begin());
    std::sort(record.numbers.begin(), record.numbers.end());
    return record;
}

}  // namespace kelvara::cli
