#include "cli/ScanOutput.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace sweepora::cli {

namespace {

using Json = nlohmann::ordered_json;

// "isChecked": 1 ticked, 0 unticked, -1 mixed.
int checkedValue(CheckState state)
{
    switch (state) {
    case CheckState::Ticked:
        return 1;
    case CheckState::Mixed:
        return -1;
    case CheckState::Unticked:
        break;
    }
    return 0;
}

// An item's keys: "AllList" for an item of files, "Path" (and "RewrittenFiles" when it rewrites
// some) for a history item. "isHeader" is true for an ordinary row and false for a header row,
// and an adult-history item carries none.
Json itemToJson(const ScanItem& item)
{
    const FileItem* files = item.files();
    const HistoryItem* history = item.history();
    Json j = Json::object();
    j["NameText"] = item.name;
    if (files)
        j["AllList"] = files->paths;
    if (item.sizeText)
        j["sizeText"] = *item.sizeText;
    j["isChecked"] = checkedValue(item.check);
    j["isEnabled"] = item.enabled;
    if (!item.isAdultHistory())
        j["isHeader"] = !item.header;
    if (history) {
        j["Path"] = history->database;
        if (!history->rewrittenFiles.empty())
            j["RewrittenFiles"] = history->rewrittenFiles;
    }
    if (item.bytes)
        j["bytes"] = *item.bytes;
    if (item.incomplete)
        j["incomplete"] = true;
    if (item.keptSites)
        j["keptSites"] = *item.keptSites;
    return j;
}

// A category's keys; the promotion row is {"Type": "Scan"} alone, and the Adult History
// category says nothing of "isFromAdware".
Json categoryToJson(const ScanCategory& category)
{
    Json j = Json::object();
    if (category.isPromotionRow()) {
        j["Type"] = "Scan";
        return j;
    }
    j["Name"] = category.name;
    Json list = Json::array();
    for (const auto& item : category.items)
        list.push_back(itemToJson(*item));
    j["List"] = std::move(list);
    if (category.size)
        j["Size"] = *category.size;
    if (category.image)
        j["Img"] = category.image->name;
    j["isChecked"] = checkedValue(category.check);
    j["isEnabled"] = category.enabled;
    if (category.kind != CategoryKind::AdultHistory)
        j["isFromAdware"] = category.grouped();
    if (category.bytes)
        j["bytes"] = *category.bytes;
    return j;
}

const char* tick(CheckState state)
{
    return state == CheckState::Ticked ? "[x]" : state == CheckState::Mixed ? "[-]" : "[ ]";
}

// Length of a valid UTF-8 sequence at s, or 0.
std::size_t utf8Sequence(std::string_view s)
{
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || n > s.size())
        return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) >> 6) != 0x2)
            return 0;
    if (n == 2 && b0 < 0xC2)
        return 0;  // overlong
    return n;
}

} // namespace

std::string categoriesToJson(const CategoryList& categories)
{
    Json list = Json::array();
    for (const auto& category : categories)
        list.push_back(categoryToJson(*category));
    return list.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string printableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text[0]);
        if (c == '\\') {
            out += "\\\\";  // so that an escape in the output can only come from us
            text.remove_prefix(1);
        } else if (c == '\n') {
            out += "\\n";
            text.remove_prefix(1);
        } else if (c == '\t') {
            out += "\\t";
            text.remove_prefix(1);
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            out += code;
            text.remove_prefix(1);
        } else if (const std::size_t n = utf8Sequence(text)) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string categoriesToTable(const CategoryList& categories)
{
    std::string out;
    char line[1024];
    for (const auto& category : categories) {
        if (category->isPromotionRow()) {
            out += "Pestbane — Detects and Removes Adware\n";
            continue;
        }
        std::snprintf(line, sizeof line, "%s %-40s %s\n", tick(category->check),
                      printableText(category->name).c_str(), category->size.value_or("").c_str());
        out += line;
        for (const auto& item : category->items) {
            std::string size = item->sizeText.value_or("");
            if (!item->enabled && size.empty())
                size = "-";
            if (item->incomplete)
                size += " (part could not be read)";
            if (item->keptSites)
                size += " (keeps " + std::to_string(*item->keptSites) + (*item->keptSites == 1 ? " site)" : " sites)");
            std::snprintf(line, sizeof line, "    %s %-40s %s\n", tick(item->check),
                          printableText(item->name).c_str(), size.c_str());
            out += line;
        }
    }
    return out;
}

} // namespace sweepora::cli
