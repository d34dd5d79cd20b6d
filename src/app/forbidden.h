// Included ahead of every game source by the build: the game reaches the
// host only through the machine (platform/machine.h), so the C library's
// own ways out of the box are build errors here.
#pragma once

#ifdef __cplusplus
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#endif

#pragma GCC poison fopen freopen getenv system rand srand exit printf puts
#pragma GCC poison fprintf scanf
