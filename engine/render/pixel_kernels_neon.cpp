// The kernels for NEON, the arm64 baseline.
#include "engine/render/pixel_kernels_target.h"

#if defined(VOYAGE_KERNELS_NEON)
#include <arm_neon.h>

#define VOYAGE_KERNEL_NS neon
#define VOYAGE_KERNEL_TABLE kNeon
#define VOYAGE_KERNEL_ISA VOYAGE_ISA_NEON
#define VOYAGE_VECTOR_BYTES 16
#include "engine/render/pixel_kernels_body.h"
#endif
