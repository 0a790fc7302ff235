// Every header pixel_kernels_body.h needs. A build of the kernels includes this
// before it switches the instruction set, so no inline function or template of
// these headers is built for that instruction set and later chosen by the linker
// for other files.
#pragma once

#include <pixman.h>
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "engine/render/pixel_kernels.h"
#include "engine/render/pixel_kernels_paths.h"
