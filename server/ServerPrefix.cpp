#include "server/ServerPrefix.h"

#include <array>
#include <string_view>

namespace {

constexpr const char *kServiceManager = "service_mgr";

// The protocols written as URLs; all but xnet name a server after "//".
constexpr std::array<std::string_view, 4> kProtocolsWithServer = {"inet", "inet4", "inet6", "wnet"};
constexpr std::string_view kLocalProtocol = "xnet";

// The length of "<protocol>://" when the name begins with a protocol of `protocols`, else 0.
template<typename Protocols>
size_t protocolLength(const std::string &name, const Protocols &protocols)
{
    for (std::string_view protocol : protocols)
        if (name.starts_with(protocol) && name.compare(protocol.size(), 3, "://") == 0)
            return protocol.size() + 3;
    return 0;
}

// "inet://srv01/path": the server runs to the next "/"; without a server ("inet:///path") the
// prefix is the protocol alone.
std::string urlPrefix(const std::string &name, size_t protocol)
{
    const size_t slash = name.find('/', protocol);
    if (slash == std::string::npos || slash == protocol)
        return name.substr(0, protocol);
    return name.substr(0, slash + 1);
}

// "[address]:path" or "[address]/port:path".
std::string bracketPrefix(const std::string &name)
{
    const size_t close = name.find(']');
    const size_t colon = close == std::string::npos ? close : name.find(':', close + 1);
    if (colon == std::string::npos || colon + 1 >= name.size())
        return {};
    return name.substr(0, colon + 1);
}

// "srv01/3051": a server and its port, neither empty nor holding a separator.
bool isServerWithPort(std::string_view server)
{
    const size_t slash = server.find('/');
    return slash != std::string_view::npos && slash > 0 && slash + 1 < server.size()
           && server.find_first_of("/\\", slash + 1) == std::string_view::npos
           && server.substr(0, slash).find('\\') == std::string_view::npos;
}

} // namespace

std::string ServerPrefixOf(const std::string &name)
{
    if (const size_t protocol = protocolLength(name, kProtocolsWithServer))
        return urlPrefix(name, protocol);
    if (const size_t protocol = protocolLength(name, std::array {kLocalProtocol}))
        return name.substr(0, protocol);
    if (name.starts_with('['))
        return bracketPrefix(name);
    const size_t colon = name.find(':');
    if (colon == std::string::npos || colon == 0)
        return {};
    const bool secondColon = name.find(':', colon + 1) != std::string::npos;
    // A Linux server's path follows the colon directly: "host:/path".
    const bool hostAndPath = colon > 1 && colon + 1 < name.size() && name[colon + 1] == '/';
    const bool withPort = isServerWithPort(std::string_view(name).substr(0, colon));
    if (!secondColon && !hostAndPath && !withPort)
        return {};
    return name.substr(0, colon + 1);
}

std::string ServiceManagerName(const std::string &server)
{
    if (server.empty() || server.back() == ':' || server.back() == '/')
        return server + kServiceManager;
    return server + ":" + kServiceManager;
}

std::string ServerHostOf(const std::string &serverPrefix)
{
    std::string_view host = serverPrefix;
    if (const size_t protocol = host.find("://"); protocol != std::string_view::npos)
        host.remove_prefix(protocol + 3);
    if (host.starts_with('[')) {
        const size_t close = host.find(']');
        return std::string(host.substr(1, close == std::string_view::npos ? close : close - 1));
    }
    return std::string(host.substr(0, host.find_first_of("/:")));
}

std::string ServerPortOf(const std::string &serverPrefix)
{
    std::string_view server = serverPrefix;
    const size_t protocol = server.find("://");
    // "inet://srv01:3051/": the port follows a colon and ends at the slash; "srv01/3051:": it
    // follows the slash and ends at the colon.
    const char before = protocol == std::string_view::npos ? '/' : ':';
    const char after = protocol == std::string_view::npos ? ':' : '/';
    if (protocol != std::string_view::npos)
        server.remove_prefix(protocol + 3);
    if (server.starts_with('[')) {
        const size_t close = server.find(']');
        server.remove_prefix(close == std::string_view::npos ? server.size() : close + 1);
    }
    const size_t start = server.find(before);
    if (start == std::string_view::npos)
        return {};
    const size_t end = server.find(after, start + 1);
    if (end == std::string_view::npos)
        return {};
    return std::string(server.substr(start + 1, end - start - 1));
}
