#pragma once
// The start-up check of post-processor variables: how a variable validates its
// format and scale, reads its definition and prints values, how Trim treats
// white space, and that a default definition builds. True when every case
// holds; a case that does not hold throws bv::CTestCaseFailed naming itself.

bool PostSelfCheck();
