// The kernel tables of each build, defined in pixel_kernels_<path>.cpp. Only the
// builds this compiler targets exist.
#pragma once

#include "engine/render/pixel_kernels.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define VOYAGE_KERNELS_X86 1
#endif
#if defined(__ARM_NEON) && defined(__aarch64__)
#define VOYAGE_KERNELS_NEON 1
#elif defined(__arm__) && (defined(__ARM_NEON) || defined(VOYAGE_NEON_KERNELS_FILE))
// 32-bit ARM: the NEON build is its own file's (-mfpu=neon there only, where the build
// does not assume NEON everywhere), and runs where the processor says it has NEON.
#define VOYAGE_KERNELS_NEON 1
#define VOYAGE_KERNELS_NEON_AT_RUN_TIME 1
#endif

namespace eng::kernels {

extern const PixelKernels kScalar;
#if defined(VOYAGE_KERNELS_X86)
extern const PixelKernels kSse2;
extern const PixelKernels kAvx2;
#endif
#if defined(VOYAGE_KERNELS_NEON)
extern const PixelKernels kNeon;
#endif

}  // namespace eng::kernels
