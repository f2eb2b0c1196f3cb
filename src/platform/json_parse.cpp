#include "platform/json_parse.h"

#include <iterator>

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include "platform/strings.h"

namespace {

// Passes every event on to `Target` (a document, or a reader's events) and
// fails the parse (the reader reports a handler termination) once arrays and
// objects nest too deep, or when a string's "\u" escapes decode to text that
// is not UTF-8 (half a surrogate pair), which a byte check of the text cannot see.
template <class Target>
struct CheckingHandler {
    Target& target;
    const rapidjson::MemoryStream& bytes;
    unsigned depth = 0;
    bool bad_string = false;
    size_t bad_string_end = 0;

    bool text(const char* s, rapidjson::SizeType n) {
        if (is_valid_utf8({s, n})) return true;
        bad_string = true;
        bad_string_end = bytes.Tell();
        return false;
    }
    bool Null() { return target.Null(); }
    bool Bool(bool b) { return target.Bool(b); }
    bool Int(int i) { return target.Int(i); }
    bool Uint(unsigned u) { return target.Uint(u); }
    bool Int64(int64_t i) { return target.Int64(i); }
    bool Uint64(uint64_t u) { return target.Uint64(u); }
    bool Double(double d) { return target.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return target.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && target.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return text(s, n) && target.Key(s, n, copy); }
    bool StartObject() { return ++depth <= json_max_depth && target.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return --depth, target.EndObject(members); }
    bool StartArray() { return ++depth <= json_max_depth && target.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return --depth, target.EndArray(elements); }
};

// A reader's events in RapidJSON's handler form.
struct EventsTarget {
    JsonEvents& events;
    bool scalar(const rapidjson::Value& value) {
        events.scalar(value);
        return true;
    }
    bool Null() { return scalar(rapidjson::Value()); }
    bool Bool(bool b) { return scalar(rapidjson::Value(b)); }
    bool Int(int i) { return scalar(rapidjson::Value(i)); }
    bool Uint(unsigned u) { return scalar(rapidjson::Value(u)); }
    bool Int64(int64_t i) { return scalar(rapidjson::Value(i)); }
    bool Uint64(uint64_t u) { return scalar(rapidjson::Value(u)); }
    bool Double(double d) { return scalar(rapidjson::Value(d)); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return String(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool) { return scalar(rapidjson::Value(rapidjson::StringRef(s, n))); }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        events.key({s, n});
        return true;
    }
    bool StartObject() {
        events.start_object();
        return true;
    }
    bool EndObject(rapidjson::SizeType) {
        events.end_object();
        return true;
    }
    bool StartArray() {
        events.start_array();
        return true;
    }
    bool EndArray(rapidjson::SizeType) {
        events.end_array();
        return true;
    }
};

template <unsigned Flags, class Target>
rapidjson::ParseResult parse_into(Target& target, std::string_view text) {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
    CheckingHandler<Target> handler{target, bytes};
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<Flags | rapidjson::kParseIterativeFlag>(input, handler);
    if (handler.bad_string) result.Set(rapidjson::kParseErrorStringUnicodeSurrogateInvalid, handler.bad_string_end);
    return result;
}

// One instantiation of the reader for each combination of the syntax flags,
// chosen bit by bit.
template <class Target, unsigned Bit = 0, unsigned Flags = rapidjson::kParseNoFlags>
rapidjson::ParseResult parse_flagged(Target& target, std::string_view text, unsigned syntax) {
    using namespace rapidjson;
    constexpr unsigned reader_flags[] = {kParseCommentsFlag, kParseStopWhenDoneFlag, kParseNumbersAsStringsFlag};
    static_assert(json_comments == 1 << 0 && json_stop_when_done == 1 << 1 && json_numbers_as_text == 1 << 2);
    if constexpr (Bit == std::size(reader_flags))
        return parse_into<Flags>(target, text);
    else if (syntax & (1u << Bit))
        return parse_flagged<Target, Bit + 1, Flags | reader_flags[Bit]>(target, text, syntax);
    else
        return parse_flagged<Target, Bit + 1, Flags>(target, text, syntax);
}

template <class Target>
rapidjson::ParseResult parse_with_syntax(Target& target, std::string_view text, unsigned syntax) {
    using namespace rapidjson;
    // A byte that starts no UTF-8 sequence is refused wherever it stands, in
    // a comment or after the root too: the file is no UTF-8 text.
    if (const size_t bad = invalid_utf8_offset(text); bad != std::string_view::npos)
        return ParseResult(kParseErrorStringInvalidEncoding, bad);
    return parse_flagged(target, text, syntax);
}

}  // namespace

rapidjson::ParseResult parse_json(rapidjson::Document& doc, std::string_view text, unsigned syntax) {
    rapidjson::ParseResult result;
    doc.SetNull();
    auto generate = [&](rapidjson::Document& target) {
        result = parse_with_syntax(target, text, syntax);
        return !result.IsError();
    };
    doc.Populate(generate);
    return result;
}

rapidjson::ParseResult parse_json_events(std::string_view text, JsonEvents& events, unsigned syntax) {
    EventsTarget target{events};
    return parse_with_syntax(target, text, syntax);
}

const char* json_parse_error_text(const rapidjson::ParseResult& result) {
    // The handler above is the only one that ends a parse early.
    static const std::string too_deep = "nested deeper than " + std::to_string(json_max_depth) + " levels";
    if (result.Code() == rapidjson::kParseErrorTermination) return too_deep.c_str();
    if (result.Code() == rapidjson::kParseErrorStringInvalidEncoding) return "not valid UTF-8";
    return rapidjson::GetParseError_En(result.Code());
}

std::string json_parse_problem(const rapidjson::ParseResult& result) {
    return std::string(json_parse_error_text(result)) + " (offset " + std::to_string(result.Offset()) + ")";
}
