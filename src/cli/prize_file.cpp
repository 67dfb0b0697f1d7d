/*
 * Turns a prize file's text into a checked table or a list of faults, and a table back into JSON.
 * ReadPrizeFile has TreeBuilder gather the parser's events into a tree of JsonValue; a fault there
 * ends the reading with that one error. PrizeReader then walks the tree, fills a PrizeTable and
 * collects faults without stopping at the first. Its last step runs the model's checks on what was
 * filled in, drops those about fields already refused, and gives out the table only when no error
 * is left. The way back to JSON shares none of this state.
 */
#include "cli/prize_file.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "history/decimal_text.h"

namespace kelvara::cli {
namespace {

// A prize file has an object of tiers of caps: deeper nesting is no prize file, and a limit
// keeps a hostile file from building a deep tree.
constexpr std::size_t kMaxDepth = 8;

// The document as written: numbers keep their text, objects every key in order (twice, when
// given twice), so that the reader can refuse what a JSON library would quietly take.
struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    std::string text;               // a number as written, a string's value, "true" or "false"
    bool integer = false;           // a number without a point or an exponent
    std::vector<JsonValue> items;   // an array's items, an object's values
    std::vector<std::string> keys;  // an object's keys, one an item
};

using Json = nlohmann::json;

// Open uses this for containers too, passing only the type: text, items and keys start empty.
JsonValue Leaf(JsonValue::Type type, std::string text = {}, bool integer = false) {
    JsonValue value;
    value.type = type;
    value.text = std::move(text);
    value.integer = integer;
    return value;
}

// A key as a field's name shows it: printable ASCII, at most 40 characters.
std::string FieldName(std::string_view key) {
    std::string name;
    for (unsigned char c : key.substr(0, 40)) {
        name += (c < 0x20 || c >= 0x7f) ? '?' : static_cast<char>(c);
    }
    return key.size() > 40 ? name + "..." : name;
}

// The open containers form a stack, the innermost last. A finished value goes into that container,
// or becomes the root when none is open; a container is itself such a value once it closes. A
// callback that returns false stops the parser, so the first fault ends the building.
class TreeBuilder final : public nlohmann::json_sax<Json> {
  public:
    bool null() override { return Value({}); }
    bool boolean(bool value) override {
        return Value(Leaf(JsonValue::Type::Boolean, value ? "true" : "false"));
    }
    // The parser hands over integers without their text, so it is made again here: -3 becomes
    // "-3". PrizeReader can then read integers and decimals alike from text.
    bool number_integer(number_integer_t value) override {
        return Value(Leaf(JsonValue::Type::Number, std::to_string(value), true));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return Value(Leaf(JsonValue::Type::Number, std::to_string(value), true));
    }
    // The double is ignored, so 0.10 stays "0.10". An integer too large for 64 bits also arrives
    // here: its digits are kept but integer stays false, so WholeNumber refuses it.
    bool number_float(number_float_t, const string_t& text) override {
        return Value(Leaf(JsonValue::Type::Number, text));
    }
    bool string(string_t& value) override { return Value(Leaf(JsonValue::Type::String, value)); }
    // JSON text has no binary values; json_sax declares the method pure virtual, so it must exist.
    bool binary(binary_t&) override { return Value({}); }
    bool start_object(std::size_t) override { return Open(JsonValue::Type::Object); }
    // A key comes before its value, so keys is one longer than items until Value adds the item.
    // Find relies on the two lists matching by index.
    bool key(string_t& key) override {
        m_open.back().keys.push_back(key);
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(JsonValue::Type::Array); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& error) override {
        // "[json.exception.parse_error.101] parse error at line 1, column 9: ..." without the
        // library's tag.
        std::string what = error.what();
        const std::size_t tag = what.find("] ");
        m_error.message = "not JSON: " + (tag == std::string::npos ? what : what.substr(tag + 2));
        // A number past the double's range ("1e309") is the one fault inside a value: name its
        // field.
        if (error.id == kNumberOverflow) m_error.field = OpenPath();
        return false;
    }

    // Empty message when the text was read.
    const FieldError& Error() const { return m_error; }
    // Set when the outermost value is complete. A file holding just null and a builder that read
    // nothing give the same root, so success must be checked first.
    JsonValue& Root() { return m_root; }

  private:
    bool Value(JsonValue value) {
        if (m_open.empty()) {
            m_root = std::move(value);
        } else {
            m_open.back().items.push_back(std::move(value));
        }
        return true;
    }
    bool Open(JsonValue::Type type) {
        // Tested before the push: eight containers may be open and a ninth is refused. A full
        // prize file needs four: the table, tiers, a tier and its shared_cap. The parser does not
        // call parse_error after this false, so the message is set here; field stays empty,
        // meaning the file as a whole.
        if (m_open.size() >= kMaxDepth) {
            m_error.message = "not a prize file: lists and objects nested more than " +
                              std::to_string(kMaxDepth) + " deep";
            return false;
        }
        m_open.push_back(Leaf(type));
        return true;
    }
    bool Close() {
        // Taken off the stack before Value runs, so that Value sees the parent as the innermost
        // container and not the one being closed.
        JsonValue done = std::move(m_open.back());
        m_open.pop_back();
        return Value(std::move(done));
    }

    // The field of the value being read: the open objects' last keys, the open lists' next
    // places.
    std::string OpenPath() const {
        // For {"tiers":[{"amount":1e309 the stack gives "tiers", then "[0]" as the list has no
        // finished item yet, then ".amount": together tiers[0].amount.
        std::string path;
        for (const JsonValue& open : m_open) {
            if (open.type == JsonValue::Type::Array) {
                path += "[" + std::to_string(open.items.size()) + "]";
            } else if (!open.keys.empty()) {
                path += (path.empty() ? "" : ".") + FieldName(open.keys.back());
            }
        }
        return path;
    }

    // nlohmann's out_of_range.406, "number overflow parsing".
    static constexpr int kNumberOverflow = 406;

    std::vector<JsonValue> m_open;
    JsonValue m_root;
    FieldError m_error;
};

// What a value was, for a message that refuses it.
std::string Shown(const JsonValue& value) {
    switch (value.type) {
        case JsonValue::Type::Null:
            return "null";
        case JsonValue::Type::Boolean:
        case JsonValue::Type::Number:
            // A number's text may be very long; FieldName cuts it to 40 characters for the
            // message.
            return FieldName(value.text);
        case JsonValue::Type::String:
            return PrintableExcerpt(value.text);
        case JsonValue::Type::Array:
            return "a list";
        case JsonValue::Type::Object:
            return "an object";
    }
    return {};
}

std::string List(std::initializer_list<std::string_view> names) {
    std::string text;
    std::size_t i = 0;
    for (std::string_view name : names) {
        // The last name is joined with "and", the ones before it with commas: "match, kind,
        // estimate and minimum". A single name stands alone.
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += name;
        ++i;
    }
    return text;
}

// A std::string, so that the messages below can be built onto it with +.
const std::string kAmount(kAmountAccepts);
const std::string kTableFields =
    List({"game", "valid_from", "currency", "ticket_price", "free_ticket_value", "tiers"});

// Reads one tree into one table. Each refused field is recorded twice, as an error and as a
// suppressed path, and reading goes on with a filler in the table. Finish moves the errors out and
// leaves the suppressed paths behind, so each reading needs a new PrizeReader.
class PrizeReader {
  public:
    PrizeFileRead Read(const JsonValue& root) {
        PrizeTable table;
        // No field can be looked up in a list or a bare value, so this one fault is returned and
        // the model's checks do not run.
        if (root.type != JsonValue::Type::Object) {
            PrizeFileRead read;
            read.errors.push_back({"", "a JSON object with the fields " + kTableFields + " (got " +
                                           Shown(root) + ")"});
            return read;
        }
        Fields(root, "",
               {"game", "valid_from", "currency", "ticket_price", "free_ticket_value", "tiers"},
               "a prize table");
        const std::string game = "a name in quotes, 1 to 80 characters";
        // An absent field is faulted inside Required as "missing: ..."; one of the wrong type is
        // faulted here with what was given. Only the type is judged at this point, and the string
        // reaches ValidatePrizeTable through Finish.
        if (const JsonValue* value = Required(root, "", "game", game)) {
            if (value->type == JsonValue::Type::String) {
                table.game = value->text;
            } else {
                Fault("game", game + " (got " + Shown(*value) + ")");
            }
        }
        const std::string date = "a date in quotes written YYYY-MM-DD, such as \"2018-09-24\"";
        if (const JsonValue* value = Required(root, "", "valid_from", date)) {
            // A value that is not a string takes the same way as a text that is no date, so one
            // message serves both.
            const auto parsed =
                value->type == JsonValue::Type::String ? ParseIsoDate(value->text) : std::nullopt;
            if (parsed) {
                table.validFrom = *parsed;
            } else {
                Fault("valid_from", date + " (got " + Shown(*value) + ")");
            }
        }
        const std::string currency =
            "three capital letters in quotes (an ISO 4217 code), such as \"USD\"";
        if (const JsonValue* value = Required(root, "", "currency", currency)) {
            if (value->type == JsonValue::Type::String) {
                table.currency = value->text;
            } else {
                Fault("currency", currency + " (got " + Shown(*value) + ")");
            }
        }
        if (const JsonValue* value = Required(root, "", "ticket_price", kAmount)) {
            if (const auto amount = Amount(*value, "ticket_price")) table.ticketPrice = *amount;
        }
        // Optional, so Find and not Required: when absent, the table keeps its default. An
        // explicit null counts as given and is refused.
        if (const JsonValue* value = Find(root, "free_ticket_value")) {
            const std::string accepts =
                "\"face\" (a free ticket counts at the ticket price) or \"own_ev\" (at the "
                "ticket's own expected value)";
            const auto parsed = value->type == JsonValue::Type::String
                                    ? FreeTicketValueOf(value->text)
                                    : std::nullopt;
            if (parsed) {
                table.freeTicketValue = *parsed;
            } else {
                Fault("free_ticket_value", accepts + " (got " + Shown(*value) + ")");
            }
        }
        const std::string tiers =
            "a list of tiers, such as [{\"match\":5,\"kind\":\"fixed\",\"amount\":25000}]";
        if (const JsonValue* value = Required(root, "", "tiers", tiers)) {
            if (value->type != JsonValue::Type::Array) {
                Fault("tiers", tiers + " (got " + Shown(*value) + ")");
            } else {
                for (std::size_t i = 0; i < value->items.size(); ++i) {
                    // A refused tier is added too. Positions in the table thus stay those in the
                    // file, and the path of a later check names the same tier as the suppressed
                    // paths do.
                    table.tiers.push_back(
                        Tier(value->items[i], "tiers[" + std::to_string(i) + "]"));
                }
            }
        }
        return Finish(table);
    }

  private:
    PrizeTier Tier(const JsonValue& value, const std::string& path) {
        PrizeTier tier;
        // 0 is a real match count, so an unread one is marked by a value outside the range.
        tier.match = -1;
        const std::string kinds = "\"fixed\", \"pari_mutuel\" or \"free_ticket\"";
        if (value.type != JsonValue::Type::Object) {
            Fault(path, "a tier: an object with match and kind (got " + Shown(value) + ")");
            Suppress(path);
            return tier;
        }
        if (const JsonValue* match = Required(value, path, "match", "a whole number from 0 to 5")) {
            // The message gives the limit in digits while the test uses kNumbersPerDraw; they must
            // change together. The same holds for kMaxOverWinners in Cap.
            if (const auto count = WholeNumber(*match, path + ".match", 0, kNumbersPerDraw,
                                               "a whole number from 0 to 5")) {
                tier.match = *count;
            }
        }
        std::optional<TierKind> kind;
        if (const JsonValue* given = Required(value, path, "kind", kinds)) {
            // A kind that is no string and a name TierKindOf does not know both leave kind empty,
            // and share one fault.
            if (given->type == JsonValue::Type::String) kind = TierKindOf(given->text);
            if (!kind) Fault(path + ".kind", kinds + " (got " + Shown(*given) + ")");
        }
        if (!kind) {
            // Without its kind the tier's other fields mean nothing: none is judged.
            Suppress(path);
            return tier;
        }
        tier.kind = *kind;
        switch (*kind) {
            case TierKind::Fixed:
                // The allowed fields depend on the kind, so they are checked only now: a minimum
                // in a fixed tier is faulted as not a field of it.
                Fields(value, path, {"match", "kind", "amount", "shared_cap"}, "a fixed tier");
                if (const JsonValue* amount = Required(value, path, "amount", kAmount)) {
                    if (const auto read = Amount(*amount, path + ".amount")) tier.amount = *read;
                }
                if (const JsonValue* cap = Find(value, "shared_cap")) {
                    tier.cap = Cap(*cap, path + ".shared_cap");
                }
                break;
            case TierKind::PariMutuel:
                Fields(value, path, {"match", "kind", "estimate", "minimum"}, "a pari_mutuel tier");
                if (const JsonValue* estimate = Required(value, path, "estimate", kAmount)) {
                    if (const auto read = Amount(*estimate, path + ".estimate")) {
                        // The estimate is kept in the same member as a fixed tier's amount; the
                        // kind tells which it is, and PrizeTableJson chooses the field's name by
                        // it.
                        tier.amount = *read;
                    }
                }
                if (const JsonValue* minimum = Find(value, "minimum")) {
                    // An amount that cannot be read leaves minimum empty, as if not given, but its
                    // fault keeps the table from being returned.
                    tier.minimum = Amount(*minimum, path + ".minimum");
                }
                break;
            case TierKind::FreeTicket:
                Fields(value, path, {"match", "kind"}, "a free_ticket tier");
                break;
        }
        return tier;
    }

    // Returns nothing only when the value is no object. Otherwise it returns a cap even if a
    // member is unreadable, with 0 or an empty Money in its place.
    std::optional<SharedCap> Cap(const JsonValue& value, const std::string& path) {
        const std::string accepts =
            "an object with over_winners and pool, such as "
            "{\"over_winners\":3,\"pool\":75000}";
        if (value.type != JsonValue::Type::Object) {
            Fault(path, accepts + " (got " + Shown(value) + ")");
            Suppress(path);
            return std::nullopt;
        }
        Fields(value, path, {"over_winners", "pool"}, "a shared cap");
        SharedCap cap;
        // With {"over_winners":0,"pool":75000} the 0 is below the lowest 1, so its own field is
        // faulted and complete turns false. The whole cap is then suppressed, because a check on
        // it would be judging the filler.
        bool complete = true;
        const std::string winners = "a whole number of winners from 1 to 1000000";
        if (const JsonValue* over = Required(value, path, "over_winners", winners)) {
            const auto read =
                WholeNumber(*over, path + ".over_winners", 1, kMaxOverWinners, winners);
            complete = complete && read.has_value();
            cap.overWinners = read.value_or(0);
        } else {
            complete = false;
        }
        if (const JsonValue* pool = Required(value, path, "pool", kAmount)) {
            const auto read = Amount(*pool, path + ".pool");
            complete = complete && read.has_value();
            cap.pool = read.value_or(Money{});
        } else {
            complete = false;
        }
        if (!complete) Suppress(path);
        return cap;
    }

    // Takes 1.00 and "1.00" alike, since both reach ReadMoney as text. A refusal is recorded here
    // under the field's path, so callers only need to skip the empty result.
    std::optional<Money> Amount(const JsonValue& value, const std::string& field) {
        if (value.type != JsonValue::Type::Number && value.type != JsonValue::Type::String) {
            Fault(field, kAmount + " (got " + Shown(value) + ")");
            return std::nullopt;
        }
        const MoneyReading reading = ReadMoney(value.text);
        if (!reading.amount) {
            Fault(field, kAmount + " (got " + Shown(value) + ": " + reading.problem + ")");
        }
        return reading.amount;
    }

    std::optional<int> WholeNumber(const JsonValue& value, const std::string& field, int lowest,
                                   int highest, const std::string& accepts) {
        // 3.0 and 3e0 are numbers but not marked integer, and "3" is a string; all are refused. A
        // negative number is parsed first and then fails the range, with the same message.
        const auto parsed = value.type == JsonValue::Type::Number && value.integer
                                ? ParseDecimal(value.text, Sign::Allowed)
                                : std::nullopt;
        if (!parsed || *parsed < lowest || *parsed > highest) {
            Fault(field, accepts + " (got " + Shown(value) + ")");
            return std::nullopt;
        }
        return parsed;
    }

    // Gives the first of repeated keys; the repeat is faulted in Fields. The pointer goes into the
    // tree, so it holds only while the builder's root lives unchanged.
    const JsonValue* Find(const JsonValue& object, std::string_view key) {
        for (std::size_t i = 0; i < object.keys.size(); ++i) {
            if (object.keys[i] == key) return &object.items[i];
        }
        return nullptr;
    }

    const JsonValue* Required(const JsonValue& object, const std::string& path,
                              std::string_view key, const std::string& accepts) {
        const JsonValue* value = Find(object, key);
        if (value == nullptr) Fault(Join(path, key), "missing: " + accepts);
        return value;
    }

    // Every key of the object is one of `allowed`, and given once.
    void Fields(const JsonValue& object, const std::string& path,
                std::initializer_list<std::string_view> allowed, const std::string& what) {
        // Each key is compared with those before it, so the second "game" is faulted and the first
        // is not. An unknown key is reported as unknown at each place, never as given twice.
        for (std::size_t i = 0; i < object.keys.size(); ++i) {
            const std::string& key = object.keys[i];
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                Fault(Join(path, FieldName(key)),
                      "not a field of " + what + "; its fields are " + List(allowed));
            } else if (std::count(object.keys.begin(), object.keys.begin() + i, key) > 0) {
                Fault(Join(path, key), "given twice; each field once");
            }
        }
    }

    // "tiers[0]" and "amount" give "tiers[0].amount"; at the top level the path is empty and the
    // key stands alone.
    static std::string Join(const std::string& path, std::string_view key) {
        return path.empty() ? std::string(key) : path + "." + std::string(key);
    }

    void Fault(std::string field, std::string message) {
        // The field is copied here because the next line still needs it.
        m_errors.push_back({field, std::move(message)});
        Suppress(std::move(field));
    }

    // The model's checks leave out what the reader already refused, and what lies inside it.
    void Suppress(std::string field) { m_suppressed.push_back(std::move(field)); }

    // "tiers[0]" covers itself and "tiers[0].amount", and "tiers" covers "tiers[2]". The character
    // after the prefix must be a dot or a bracket, so a longer name with the same beginning is not
    // covered.
    bool Suppressed(const std::string& field) const {
        return std::any_of(m_suppressed.begin(), m_suppressed.end(), [&](const std::string& s) {
            return field == s || (field.size() > s.size() && field.compare(0, s.size(), s) == 0 &&
                                  (field[s.size()] == '.' || field[s.size()] == '['));
        });
    }

    // The checks run even after shape faults, so that one reading reports both kinds. Without the
    // filter a missing price could be reported a second time for its filler value.
    PrizeFileRead Finish(PrizeTable& table) {
        for (FieldError& error : ValidatePrizeTable(table)) {
            if (!Suppressed(error.field)) m_errors.push_back(std::move(error));
        }
        PrizeFileRead read;
        if (m_errors.empty()) read.table = std::move(table);
        read.errors = std::move(m_errors);
        return read;
    }

    std::vector<FieldError> m_errors;
    std::vector<std::string> m_suppressed;
};

}  // namespace

// The builder must outlive the reader, which works on references into its tree. The result owns
// its table and errors and needs neither.
PrizeFileRead ReadPrizeFile(std::string_view text) {
    TreeBuilder builder;
    // The parser also refuses text that follows the first complete value.
    const bool parsed = Json::sax_parse(text, &builder);
    if (!parsed || !builder.Error().message.empty()) {
        PrizeFileRead read;
        read.errors.push_back(builder.Error());
        if (read.errors.back().message.empty()) read.errors.back().message = "not JSON";
        return read;
    }
    return PrizeReader().Read(builder.Root());
}

// Uses ordered_json because the plain json type sorts keys by name; here the order of the
// assignments is the order in the file.
nlohmann::ordered_json PrizeTableJson(const PrizeTable& table) {
    nlohmann::ordered_json tiers = nlohmann::ordered_json::array();
    for (const PrizeTier& tier : table.tiers) {
        nlohmann::ordered_json t;
        t["match"] = tier.match;
        t["kind"] = std::string(TierKindName(tier.kind));
        // A free_ticket tier gets neither amount nor estimate, since the reader would refuse both
        // as unknown fields.
        if (tier.kind == TierKind::Fixed) t["amount"] = MoneyText(tier.amount);
        if (tier.kind == TierKind::PariMutuel) {
            t["estimate"] = MoneyText(tier.amount);
            if (tier.minimum) t["minimum"] = MoneyText(*tier.minimum);
        }
        if (tier.cap) {
            // Pairs that each begin with a string become an object in nlohmann's list syntax, not
            // a list of lists.
            t["shared_cap"] = {{"over_winners", tier.cap->overWinners},
                               {"pool", MoneyText(tier.cap->pool)}};
        }
        tiers.push_back(std::move(t));
    }
    nlohmann::ordered_json json;
    json["game"] = table.game;
    json["valid_from"] = DrawIsoDate(table.validFrom);
    json["currency"] = table.currency;
    json["ticket_price"] = MoneyText(table.ticketPrice);
    // Written even when it is the default, so the output does not depend on what a reader assumes.
    json["free_ticket_value"] = std::string(FreeTicketValueName(table.freeTicketValue));
    json["tiers"] = std::move(tiers);
    return json;
}

}  // namespace kelvara::cli
