#pragma once

#include <string>

// The post-processor definitions shipped with the program: the folder "Posts"
// beside the executable, with a trailing "/".
std::wstring GetPostsDir();
