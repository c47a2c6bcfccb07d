/*
 * Fits text into a record field by reserving the terminator's byte.
 */
#include "photodata.h"

#include "codec.h"

QString FitField(const QString& text, int width)
{
    return Sjis::Truncate(text, width - 1);
}
