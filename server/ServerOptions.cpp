#include "server/ServerOptions.h"

#include "shared/PortNumber.h"

#include <string_view>

bool ParseServerOptions(int argc, const char* const* argv, ServerOptions& options,
                        std::string& error) {
    for (int index = 1; index < argc; ++index) {
        const std::string_view name = argv[index];
        if (name != "--port") {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (index + 1 >= argc) {
            error = "--port needs a value";
            return false;
        }
        const std::string_view value = argv[++index];
        if (!ParsePortNumber(value, options.port)) {
            error = "bad value for --port: " + std::string(value) + " (a port is 1 to 65535)";
            return false;
        }
    }
    return true;
}
