// The kernels for AVX2: four pixels to a vector. Only this file's own functions are
// built for AVX2 (a function attribute, with GCC and with Clang alike, and no
// compiler flag for the file), and the dispatcher calls them only on processors
// that have it.
#include "engine/render/pixel_kernels_target.h"

#if defined(VOYAGE_KERNELS_X86)
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define VOYAGE_KERNEL_NS avx2
#define VOYAGE_KERNEL_TABLE kAvx2
#define VOYAGE_KERNEL_ISA VOYAGE_ISA_AVX2
#define VOYAGE_VECTOR_BYTES 32
#include "engine/render/pixel_kernels_body.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
