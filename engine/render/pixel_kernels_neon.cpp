// The kernels for NEON: the arm64 baseline; on 32-bit ARM this file alone is built for
// NEON, and the dispatcher chooses it where the processor has NEON.
#include "engine/render/pixel_kernels_target.h"

#if defined(VOYAGE_KERNELS_NEON)
#if !defined(__ARM_NEON)
#error "the NEON kernels need NEON code generation for this file (-mfpu=neon on 32-bit ARM)"
#endif
#include <arm_neon.h>

#define VOYAGE_KERNEL_NS neon
#define VOYAGE_KERNEL_TABLE kNeon
#define VOYAGE_KERNEL_ISA VOYAGE_ISA_NEON
#define VOYAGE_VECTOR_BYTES 16
#include "engine/render/pixel_kernels_body.h"
#endif
