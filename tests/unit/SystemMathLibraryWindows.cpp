#include "SystemMathLibrary.h"

// MinGW's tanhf calls the C runtime's double tanh: Microsoft's code on
// Windows, Wine's under Wine, neither the classic float one.
SystemMathLibrary systemMathLibrary()
{
    return { false, "the Windows C runtime" };
}
