// vyn-tool: command-line access to the data files.
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "tools/toolcommon.h"
#include "tools/usage.h"

namespace {

// Handlers receive the full argc and argv, so each one still sees its command name at argv[1].
struct Command {
    std::string_view name;
    int (*run)(int argc, char** argv);
};

// Lookup scans this table in order, so if a name appeared twice the earlier entry would win.
constexpr Command kCommands[] = {
    {"page", vyn::tool::CommandPage},
    {"find", vyn::tool::CommandFind},
    {"search", vyn::tool::CommandSearch},
    {"render", vyn::tool::CommandRender},
    {"build", vyn::tool::CommandBuild},
    {"catalog", vyn::tool::CommandCatalog},
    {"results", vyn::tool::CommandResults},
    {"kwic", vyn::tool::CommandKwic},
    {"goto", vyn::tool::CommandGoto},
    {"char", vyn::tool::CommandChar},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return vyn::tool::Usage("no command given");
    // Help is checked before dispatch, so "--help" anywhere before "--" prints usage even after an
    // unknown command; "-h" counts only as the first argument.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || (i == 1 && std::strcmp(argv[i], "-h") == 0)) {
            std::fputs(vyn::tool::kUsage, stdout);
            return 0;
        }
    }
    // Safe because argc is at least 2 here.
    std::string_view name = argv[1];
    for (const Command& command : kCommands) {
        if (command.name != name) continue;
        // Only allocation failure is caught; any other exception propagates out of main.
        try {
            return command.run(argc, argv);
        } catch (const std::bad_alloc&) {
            std::fputs("vyn-tool: out of memory\n", stderr);
            return 1;
        }
    }
    return vyn::tool::Usage("unknown command " + std::string(name));
}
