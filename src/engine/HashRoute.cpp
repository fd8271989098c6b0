// SPDX-License-Identifier: MIT
#include "engine/HashRoute.h"

std::size_t HashRouteStart(std::string_view address) {
    const std::size_t hash = address.find('#');
    if (hash == std::string_view::npos) return hash;
    std::string_view route = address.substr(hash + 1);
    if (route.starts_with('!')) route.remove_prefix(1);
    return route.size() > 1 && route.front() == '/' ? hash : std::string_view::npos;
}

std::string_view WithoutHashRoute(std::string_view address) {
    return address.substr(0, HashRouteStart(address));
}
