#ifndef ZOVOZU_PLATFORM_HOST_NAMES_H
#define ZOVOZU_PLATFORM_HOST_NAMES_H

namespace zovozu_platform {

// What a host name is made of here: letters, digits, "-", "." and "_".
inline bool IsHostNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_';
}

} // namespace zovozu_platform

#endif
