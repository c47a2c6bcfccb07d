#pragma once
// Numbers in the program's conventions: sizes in KB and MB, millimetres in twips, checksums, ranges, points.

#include <QPoint>
#include <QtGlobal>

// (bytes + 512) >> 10 from 1024 on; 1 for 1..1023; 0 for 0.
quint32 BytesToKB(quint32 bytes);
// (bytes + 0x80000) >> 20 from 0x80000 on; 1 for 1..0x7FFFF; 0 for 0.
quint32 BytesToMB(quint32 bytes);
// Millimetres x 56.7, truncated toward zero.
int MmToTwips(double millimetres);
// The bitwise NOT of the sum of the bytes (callers keep its low 16 bits).
int CalcChecksum(const uchar* bytes, int length);
// a * b / c in 64 bits, rounded half away from zero; -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);
// Linear map of value from srcLo..srcHi onto dstLo..dstHi (MulDiv), clamped to dstLo..dstHi;
// 0 when srcLo >= srcHi, dstLo when dstLo >= dstHi.
int MapRange(int srcLo, int srcHi, int dstLo, int dstHi, int value);
// The distance between two points, truncated (INT_MAX when it is larger).
int GetPointDistance(const QPoint& a, const QPoint& b);
// The point 'distance' along the way from 'from' towards 'to' (fixed-point steps of 1/10000).
QPoint MovePointTowards(const QPoint& from, const QPoint& to, int distance);
