// A database image of any bytes, as a history removal's copy in memory hands it to the row scan
// and to the free-space scrub: neither reads or writes outside the image, the scrub leaves an
// image it refuses as it was, and from an image it took SQLite reads every table's rows as it
// read them before.
#include "core/sqlite/FreeSpace.h"
#include "core/sqlite/RowScan.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The tables' root pages and the root pages of everything with one (tables and indexes), as
// the schema names them.
struct Schema {
    std::vector<std::uint32_t> tables;
    std::vector<std::uint32_t> roots;
};

// SQLite's statements stop after this many steps of its machine: a damaged image may loop.
int stopLongReads(void* steps)
{
    return ++*static_cast<int*>(steps) > 2000 ? 1 : 0;
}

// Every row of every table as SQLite reads it from the image (its schema into `schema`), or
// nothing where SQLite cannot read it whole.
std::optional<std::string> contents(const std::vector<unsigned char>& image, Schema* schema)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    std::optional<std::string> out;
    if (bytes) {
        std::memcpy(bytes, image.data(), image.size());
        // A memory database reads no write-ahead log: the copy in memory is marked so too.
        bytes[18] = bytes[19] = 1;
    }
    int steps = 0;
    sqlite3_progress_handler(db, 1000, stopLongReads, &steps);
    // The bytes are SQLite's from here, taken or (when it fails) freed.
    if (bytes && sqlite3_deserialize(db, "main", bytes, static_cast<sqlite3_int64>(image.size()),
                                     static_cast<sqlite3_int64>(image.size()),
                                     SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) == SQLITE_OK) {
        out.emplace();
        std::vector<std::string> names;
        sqlite3_stmt* s = nullptr;
        int rc = sqlite3_prepare_v2(db, "SELECT type, name, rootpage FROM main.sqlite_schema", -1, &s, nullptr);
        while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            const sqlite3_int64 root = sqlite3_column_int64(s, 2);
            if (root <= 0 || root > 0xffffffff)
                continue;
            if (schema)
                schema->roots.push_back(static_cast<std::uint32_t>(root));
            if (type && name && std::string_view(type) == "table") {
                names.emplace_back(name);
                if (schema)
                    schema->tables.push_back(static_cast<std::uint32_t>(root));
            }
        }
        sqlite3_finalize(s);
        if (rc != SQLITE_DONE)
            out.reset();
        for (std::size_t t = 0; out && t < names.size(); ++t) {
            std::string quoted = "\"";
            for (const char c : names[t])
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            rc = sqlite3_prepare_v2(db, ("SELECT * FROM main." + quoted + "\"").c_str(), -1, &s, nullptr);
            while (rc == SQLITE_OK && (rc = sqlite3_step(s)) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    const auto* value = static_cast<const char*>(sqlite3_column_blob(s, c));
                    *out += std::to_string(sqlite3_column_type(s, c)) + ":";
                    out->append(value ? value : "", static_cast<std::size_t>(sqlite3_column_bytes(s, c)));
                    *out += '\x1f';
                }
                *out += '\x1e';
            }
            sqlite3_finalize(s);
            if (rc != SQLITE_DONE)
                out.reset();
        }
    }
    sqlite3_close(db);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 512)
        return 0;
    // A whole number of pages where the header names a page size, as the copy always is.
    const std::uint32_t field = (std::uint32_t{data[16]} << 8) | data[17];
    const std::uint32_t pageSize = field == 1 ? 65536 : field;
    if (pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && size >= pageSize)
        size -= size % pageSize;
    // Each image is its own allocation of its exact size, so that a step past it is caught.
    const std::vector<unsigned char> image(data, data + size);

    Schema schema;
    const std::optional<std::string> before = contents(image, &schema);
    std::vector<std::uint32_t> tables = schema.tables;
    if (tables.empty())
        tables = {1, 2};
    if (tables.size() > 4)
        tables.resize(4);

    const sweepora::ValueTest test = [&](const std::string_view* values, std::size_t count, bool* results) {
        for (std::size_t i = 0; i < count; ++i) {
            // A value is read as a C string would be: no NUL inside it.
            if (values[i].find('\0') != std::string_view::npos)
                std::abort();
            results[i] = values[i].find('x') != std::string_view::npos;
        }
    };
    for (const std::uint32_t root : tables)
        for (std::size_t column = 0; column < 4; ++column)
            (void)sweepora::scanRows(image.data(), image.size(), root, column, test, 2);

    std::vector<unsigned char> scrubbed = image;
    if (!sweepora::zeroFreeSpace(scrubbed.data(), scrubbed.size(), schema.roots)) {
        if (scrubbed != image)
            std::abort();  // refused, yet changed
        return 0;
    }
    if (before && contents(scrubbed, nullptr) != before)
        std::abort();  // the scrub changed what SQLite reads
    return 0;
}
