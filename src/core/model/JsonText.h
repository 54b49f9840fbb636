#pragma once
// Parsing the browsers' JSON files: outside input, so nesting is bounded before the parser
// sees the text and nothing throws past this point.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace sweepora {

using Json = nlohmann::ordered_json;

// The largest browser file that is read at all.
inline constexpr std::uint64_t kMaxJsonFileBytes = 64ull << 20;
// Deeper nesting than this is not a browser's file; it is refused before parsing.
inline constexpr int kMaxJsonDepth = 256;

// The parsed value, or nothing when the text is not valid JSON or nests too deeply.
[[nodiscard]] std::optional<Json> parseJson(std::string_view text);
// As parseJson, but only a top-level object counts.
[[nodiscard]] std::optional<Json> parseJsonObject(std::string_view text);

// The value at a key path of nested objects ("profile", "info_cache"), or null when a step is
// missing or not an object.
[[nodiscard]] const Json* valueAtKeyPath(const Json& root, std::initializer_list<std::string_view> keys);
// The text at a key path, when the value there is a string.
[[nodiscard]] std::optional<std::string> stringAtKeyPath(const Json& root,
                                                         std::initializer_list<std::string_view> keys);

} // namespace sweepora
