// The kernels for SSE2, the x86-64 baseline.
#include "engine/render/pixel_kernels_target.h"

#if defined(VOYAGE_KERNELS_X86)
#include <emmintrin.h>

#define VOYAGE_KERNEL_NS sse2
#define VOYAGE_KERNEL_TABLE kSse2
#define VOYAGE_KERNEL_ISA VOYAGE_ISA_SSE2
#define VOYAGE_VECTOR_BYTES 16
#include "engine/render/pixel_kernels_body.h"
#endif
