#include "core/model/JsonText.h"

namespace sweepora {

namespace {

// The deepest nesting of arrays and objects, outside strings; stops counting past the limit.
bool nestingWithinLimit(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth)
                return false;
        } else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace

std::optional<Json> parseJson(std::string_view text)
{
    if (!nestingWithinLimit(text))
        return std::nullopt;
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJsonObject(std::string_view text)
{
    auto value = parseJson(text);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

const Json* valueAtKeyPath(const Json& root, std::initializer_list<std::string_view> keys)
{
    const Json* node = &root;
    for (auto key : keys) {
        if (!node->is_object())
            return nullptr;
        auto it = node->find(key);
        if (it == node->end())
            return nullptr;
        node = &*it;
    }
    return node;
}

std::optional<std::string> stringAtKeyPath(const Json& root, std::initializer_list<std::string_view> keys)
{
    const Json* value = valueAtKeyPath(root, keys);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

} // namespace sweepora
