/*
 * The constructor sets nError to 0; the destructor has nothing to release.
 */
#include "codec/Base64Codec.h"

CBase64Codec::CBase64Codec() : nError(0)
{
}

CBase64Codec::~CBase64Codec()
{
}
