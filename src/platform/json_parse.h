// The one way the program parses JSON text. RapidJSON's recursive parser
// recurses once per nesting level and a file of a few hundred thousand "["
// overflows the stack; here the iterative parser keeps its state on the heap,
// and a document nested deeper than json_max_depth is refused like any other
// malformed text, so that no code that walks a parsed document can recurse
// without a bound either. Text that is not UTF-8 (a byte anywhere, or a
// "\u" escape of half a surrogate pair) is refused as malformed too: every
// text a reader takes from a document is UTF-8, and so is every file or page
// it is copied into.
#pragma once
#include <string>
#include <string_view>

#include <rapidjson/document.h>

// Far above anything the program writes or reads (a run report nests about
// eight levels, a Tiled map six).
inline constexpr unsigned json_max_depth = 64;

// The syntax a reader accepts beyond strict JSON.
enum JsonSyntax : unsigned {
    json_strict = 0,
    json_comments = 1,      // "//" and "/* */" comments
    json_stop_when_done = 2,  // anything after the root value is ignored (but must be UTF-8)
    json_numbers_as_text = 4,  // every number is a string of its text as written ("1.0", "1e308"), for messages
};

// Parses `text` into `doc` (left null on failure). The result converts to
// true on success; json_parse_error_text says why it failed.
rapidjson::ParseResult parse_json(rapidjson::Document& doc, std::string_view text, unsigned syntax = json_strict);

// A reader that takes a document event by event instead of whole, for one too
// large to hold as a tree: the events in document order, every value that is
// neither object nor array as the tree would hold it (its string, when it is
// one, lives only for the call).
struct JsonEvents {
    virtual ~JsonEvents() = default;
    virtual void start_object() = 0;
    virtual void key(std::string_view name) = 0;
    virtual void end_object() = 0;
    virtual void start_array() = 0;
    virtual void end_array() = 0;
    virtual void scalar(const rapidjson::Value& value) = 0;
};
// Parses `text` as parse_json does (same syntax, nesting bound and encoding
// check), handing each event to `events` as it is read. A failed parse may
// have handed over part of the document first.
rapidjson::ParseResult parse_json_events(std::string_view text, JsonEvents& events, unsigned syntax = json_strict);

// The reason of a failed parse, in English ("Missing a comma ...",
// "nested deeper than 64 levels", "not valid UTF-8").
const char* json_parse_error_text(const rapidjson::ParseResult& result);
// The reason and where: "<reason> (offset <byte offset>)", for a message
// that names the file in front of it.
std::string json_parse_problem(const rapidjson::ParseResult& result);
