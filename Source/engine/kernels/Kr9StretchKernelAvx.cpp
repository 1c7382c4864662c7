// Built with AVX; called only where the CPU has it.
#define KR9_STRETCH_ENTRY kr9RunStretchAvx
#include "Kr9StretchKernelAvxBody.h"
