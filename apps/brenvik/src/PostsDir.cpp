/*
 * Appends to GetExecutableDir's result directly, relying on its trailing separator.
 */
#include "PostsDir.h"

#include "bv/platform/ExecutablePath.h"
#include "bv/str.h"

std::wstring GetPostsDir() { return ToWide(GetExecutableDir() + "Posts/"); }
