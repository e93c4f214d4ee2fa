#pragma once
// GCC 12 reports -Wrestrict for `"text" + std::string` where libstdc++'s inlined copy is fully
// inlined (its own known false positive: the buffers never overlap). These wrap such a statement;
// other compilers see nothing.
#if defined(__GNUC__) && !defined(__clang__)
#define OSKELI_GCC_RESTRICT_OFF _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define OSKELI_GCC_RESTRICT_ON _Pragma("GCC diagnostic pop")
#else
#define OSKELI_GCC_RESTRICT_OFF
#define OSKELI_GCC_RESTRICT_ON
#endif
