/*
 * Works out a toolpath's bytes from its point and move counts, and requires that much memory plus
 * the caller's other bytes.
 */
#include "camlib/ToolpathMemory.h"

#include "bv/MemoryNeed.h"
#include "bv/str.h"

double ToolpathBytes(double points, double moves)
{
    return points * kToolpathBytesPerPoint + moves * kToolpathBytesPerMove;
}

void RequireToolpathMemory(const std::wstring& operation, double points, double moves, double otherBytes)
{
    bv::RequireMemory(ToolpathBytes(points, moves) + otherBytes, ToUtf8(operation), "for its toolpath");
}
