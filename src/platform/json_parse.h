// The one way the program parses JSON text. RapidJSON's recursive parser
// recurses once per nesting level and a file of a few hundred thousand "["
// overflows the stack; here the iterative parser keeps its state on the heap,
// and a document nested deeper than json_max_depth is refused like any other
// malformed text, so that no code that walks a parsed document can recurse
// without a bound either.
#pragma once
#include <string_view>

#include <rapidjson/document.h>

// Far above anything the program writes or reads (a run report nests about
// eight levels, a Tiled map six).
inline constexpr unsigned json_max_depth = 64;

// The syntax a reader accepts beyond strict JSON.
enum JsonSyntax : unsigned {
    json_strict = 0,
    json_comments = 1,      // "//" and "/* */" comments
    json_stop_when_done = 2,  // anything after the root value is ignored
};

// Parses `text` into `doc` (left null on failure). The result converts to
// true on success; json_parse_error_text says why it failed.
rapidjson::ParseResult parse_json(rapidjson::Document& doc, std::string_view text, unsigned syntax = json_strict);
// The reason of a failed parse_json, in English ("Missing a comma ...",
// "nested deeper than 64 levels").
const char* json_parse_error_text(const rapidjson::ParseResult& result);
