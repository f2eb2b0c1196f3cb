#include "platform/json_parse.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <string>

namespace {

// Passes every event on to the document and fails the parse (the reader
// reports a handler termination) once arrays and objects nest too deep.
struct DepthLimitedHandler {
    rapidjson::Document& doc;
    unsigned depth = 0;

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(int64_t i) { return doc.Int64(i); }
    bool Uint64(uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return doc.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return ++depth <= json_max_depth && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return --depth, doc.EndObject(members); }
    bool StartArray() { return ++depth <= json_max_depth && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return --depth, doc.EndArray(elements); }
};

template <unsigned Flags>
rapidjson::ParseResult parse_with(rapidjson::Document& doc, std::string_view text) {
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document& target) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(bytes);
        DepthLimitedHandler handler{target};
        rapidjson::Reader reader;
        result = reader.Parse<Flags | rapidjson::kParseIterativeFlag>(input, handler);
        return !result.IsError();
    };
    doc.SetNull();
    doc.Populate(generate);
    return result;
}

}  // namespace

rapidjson::ParseResult parse_json(rapidjson::Document& doc, std::string_view text, unsigned syntax) {
    using namespace rapidjson;
    switch (syntax & (json_comments | json_stop_when_done)) {
        case json_comments: return parse_with<kParseCommentsFlag>(doc, text);
        case json_stop_when_done: return parse_with<kParseStopWhenDoneFlag>(doc, text);
        case json_comments | json_stop_when_done:
            return parse_with<kParseCommentsFlag | kParseStopWhenDoneFlag>(doc, text);
        default: return parse_with<kParseDefaultFlags>(doc, text);
    }
}

const char* json_parse_error_text(const rapidjson::ParseResult& result) {
    // The handler above is the only one that ends a parse early.
    static const std::string too_deep = "nested deeper than " + std::to_string(json_max_depth) + " levels";
    if (result.Code() == rapidjson::kParseErrorTermination) return too_deep.c_str();
    return rapidjson::GetParseError_En(result.Code());
}
