// The kernels one pixel at a time where that is how they are written, and with
// the compiler's own lowering of the generic vectors elsewhere: the build for
// any processor, and what the other builds are compared with.
#include "engine/render/pixel_kernels_target.h"

#define VOYAGE_KERNEL_NS scalar
#define VOYAGE_KERNEL_TABLE kScalar
#define VOYAGE_KERNEL_ISA VOYAGE_ISA_SCALAR
#define VOYAGE_VECTOR_BYTES 16
#include "engine/render/pixel_kernels_body.h"
