#include "core/adult/WordList.h"

#include <plist/plist.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/system/ExecutablePath.h"
#include "core/files/RegularFile.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace sweepora {

namespace {

constexpr const char* kWordListFile = "adultWord.plist";

bool isFile(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::shared_ptr<const WordList> wordListFromPlist(std::string_view data, std::size_t* skippedWildcards)
{
    if (skippedWildcards)
        *skippedWildcards = 0;
    if (data.empty() || data.size() > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    plist_t root = nullptr;
    plist_from_memory(data.data(), static_cast<std::uint32_t>(data.size()), &root);
    if (!root)
        return nullptr;
    // libplist++ 2.2 shows arrays read from data as empty, so the C API reads them.
    std::shared_ptr<WordList> words;
    if (plist_get_node_type(root) == PLIST_ARRAY) {
        words = std::make_shared<WordList>();
        const std::uint32_t size = plist_array_get_size(root);
        words->reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            plist_t entry = plist_array_get_item(root, i);
            if (!entry || plist_get_node_type(entry) != PLIST_STRING)
                continue;
            // plist_get_string_val asserts (and aborts the program) when an XML string holds a
            // raw NUL byte, so the string is read with its length; such a word is skipped.
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(entry, &length);
            if (!text)
                continue;
            const std::string_view word(text, static_cast<std::size_t>(length));
            // An empty word, or one of wildcards only, would match every address and wipe the
            // whole history.
            if (word.empty() || word.find('\0') != std::string_view::npos)
                continue;
            if (word.find_first_not_of("%_") == std::string_view::npos) {
                if (skippedWildcards)
                    ++*skippedWildcards;
                continue;
            }
            words->emplace_back(word);
        }
    }
    plist_free(root);
    return words;
}

std::shared_ptr<const WordList> loadWordList(const std::string& file, SystemLog* log)
{
    // The size is checked before a byte is read.
    const auto data = readRegularFile(file, kMaxWordListBytes);
    if (!data)
        return nullptr;
    std::size_t skipped = 0;
    auto words = wordListFromPlist(*data, &skipped);
    if (skipped > 0 && log)
        log->log("Skipped " + std::to_string(skipped) + " word(s) of the word list made only of \"%\" and \"_\"");
    return words;
}

std::optional<std::string> adultWordListPath()
{
    if (const char* file = std::getenv("SWEEPORA_WORDLIST"); file && *file)
        return std::string(file);
    std::vector<std::string> candidates;
    if (const auto folder = executableFolder(); !folder.empty())
        candidates.push_back(folder + "/resources/" + kWordListFile);
    // Installed: <prefix>/bin/sweepora beside <prefix>/share/sweepora, whatever the prefix.
    if (const auto folder = executableFolder(); !folder.empty())
        candidates.push_back(folder + "/../share/sweepora/" + kWordListFile);
#ifdef SWEEPORA_INSTALL_RESOURCE_DIR
    candidates.push_back(std::string(SWEEPORA_INSTALL_RESOURCE_DIR) + "/" + kWordListFile);
#endif
#ifdef SWEEPORA_RESOURCE_DIR
    candidates.push_back(std::string(SWEEPORA_RESOURCE_DIR) + "/" + kWordListFile);
#endif
    for (const auto& path : candidates)
        if (isFile(path))
            return path;
    return std::nullopt;
}

std::shared_ptr<const WordList> loadAdultWords(SystemLog* log)
{
    const auto path = adultWordListPath();
    return path ? loadWordList(*path, log) : nullptr;
}

} // namespace sweepora
