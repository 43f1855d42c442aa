#include "tools/norrik_send/ServiceReply.h"

namespace norrik_send {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text of the first <name>...</name> in `xml`, the five named entities
// resolved and a character reference shown as a space; false when there is
// none, or it holds an entity of another kind.
bool ElementText(const std::string& xml, const std::string& name, std::string& text)
{
    const size_t open = xml.find("<" + name + ">");
    if (open == std::string::npos)
        return false;
    const size_t start = open + name.size() + 2;
    const size_t close = xml.find("</" + name + ">", start);
    if (close == std::string::npos)
        return false;
    text.clear();
    for (size_t at = start; at < close; ++at) {
        if (xml[at] != '&') {
            text += xml[at];
            continue;
        }
        const size_t end = xml.find(';', at);
        if (end == std::string::npos || end > close)
            return false;
        const std::string entity = xml.substr(at + 1, end - at - 1);
        static const char* const kNamed[][2] = {{"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}};
        bool known = false;
        for (const auto& named : kNamed) {
            if (entity == named[0]) {
                text += named[1];
                known = true;
            }
        }
        // A control character by reference (the service writes CR so) is
        // shown as a space: the tool prints one line.
        if (!known && entity.size() > 1 && entity[0] == '#') {
            text += ' ';
            known = true;
        }
        if (!known)
            return false;
        at = end;
    }
    return true;
}

} // namespace

bool IsServiceRefusal(const std::string& reply, std::string& said)
{
    size_t at = 0;
    if (reply.compare(0, 5, "<?xml") == 0) {
        at = reply.find("?>");
        if (at == std::string::npos)
            return false;
        at += 2;
    }
    while (at < reply.size() && IsSpace(reply[at]))
        ++at;
    if (reply.compare(at, 7, "<error>") != 0)
        return false;
    std::string code;
    std::string message;
    if (!ElementText(reply, "code", code) || code.size() != 3 || code[0] < '1' || code[0] > '5' ||
        code.find_first_not_of("0123456789") != std::string::npos || !ElementText(reply, "message", message))
        return false;
    for (char& c : message) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    said = code + " " + message;
    return true;
}

} // namespace norrik_send
