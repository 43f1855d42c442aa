#ifndef ZOVOZU_TESTS_QP_GROWTH_RULE_H
#define ZOVOZU_TESTS_QP_GROWTH_RULE_H

#include <string>

#include "codec/QPTables.h"

namespace zovozu_test {

// Where the quoted-printable encoder's output capacity ends when it grows by
// 10 bytes before any write that would leave 3 or fewer bytes free (5 or
// fewer before a group of three): the encoder's steps, counted one by one.
inline int CapacityByTheRule(const std::string& text)
{
    int capacity = (int)text.size() + 10;
    int length = 0;
    int column = 0;
    auto write = [&](int bytes) {
        if (length >= capacity - (bytes == 1 ? 3 : 5))
            capacity += 10;
        length += bytes;
        column += bytes;
    };
    for (unsigned char c : text) {
        if (c == '\n')
            column = 0;
        if (column >= 72) {
            write(3);
            column = 0;
        }
        write(kQPLiteralTable[c] == kInvalid ? 3 : 1);
    }
    return capacity;
}

} // namespace zovozu_test

#endif
