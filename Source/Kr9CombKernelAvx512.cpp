// Built with AVX-512 (F and VL); called only where the CPU has both.
#define KR9_STRETCH_ENTRY kr9RunStretchAvx512
#include "Kr9CombKernelAvxBody.h"
