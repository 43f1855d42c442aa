/*
 * Defines a zero variable, a do-nothing class and a function returning 42.
 */
#include "include/ZovozuDOZ.h"

int nZOVOZUDOZ = 0;

CZOVOZUDOZ::CZOVOZUDOZ()
{
}

CZOVOZUDOZ& CZOVOZUDOZ::operator=(const CZOVOZUDOZ&)
{
    return *this;
}

int fnZOVOZUDOZ(void)
{
    return 42;
}
