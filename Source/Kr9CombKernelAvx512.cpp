// Built with AVX-512 (F and VL); called only where the CPU has both.
#define KR9_COMBS_ENTRY kr9RunCombsAvx512
#define KR9_TAIL_ENTRY kr9RunTailAvx512
#include "Kr9CombKernelAvxBody.h"
