// The floor of a start of the command line: a program that loads the libraries sweepora loads
// (each one asked for its version, so that the linker keeps it) and does nothing else.
// run_all.sh times it beside `sweepora --help` and checks that both load the same libraries.

#include <leveldb/c.h>
#include <libpsl.h>
#include <lz4.h>
#include <plist/plist.h>
#include <sqlite3.h>
#include <idn2.h>

int main()
{
    plist_t dict = plist_new_dict();
    plist_free(dict);
    const bool loaded = sqlite3_libversion_number() > 0 && LZ4_versionNumber() > 0 && leveldb_major_version() > 0 &&
                        idn2_check_version(nullptr) != nullptr && psl_check_version_number(0) >= 0;
    return loaded ? 0 : 1;
}
