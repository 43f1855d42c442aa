/*
 * The constructor sets nError to 0; the destructor has nothing to release.
 */
#include "codec/QPCodec.h"

CQPCodec::CQPCodec() : nError(0)
{
}

CQPCodec::~CQPCodec()
{
}
