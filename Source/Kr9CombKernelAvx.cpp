// Built with AVX; called only where the CPU has it.
#define KR9_COMBS_ENTRY kr9RunCombsAvx
#define KR9_TAIL_ENTRY kr9RunTailAvx
#include "Kr9CombKernelAvxBody.h"
